#!/usr/bin/env bash
# The event latency of the web server: from the frame's Publish to an event-stream
# client's arrival, with a state changed 30 times a second, as a running match's frames
# do. One minute alone, then one minute with 10 more streams attached (curl -N) in the
# same run: the median, the 99th percentile and the worst of each.
#   scripts/measure/web_event_latency.sh BUILD-DIR [SECONDS]
set -euo pipefail

build_dir=$(cd "${1:?usage: $0 BUILD-DIR [SECONDS]}" && pwd)
seconds=${2:-60}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
curl_pids=()
cleanup() {
  local pid
  for pid in "${curl_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck disable=SC2046
c++ -std=c++20 -O2 -Wall -Wextra -I"$source_dir" "$source_dir/scripts/measure/web_event_latency_probe.cpp" \
  "$build_dir/libquillmoor_web.a" $(pkg-config --libs libmicrohttpd) -lpthread -o "$scratch/probe"

port=$((20000 + $$ % 30000))
echo "alone:"
"$scratch/probe" "$port" "$seconds"

echo "with 10 more event streams:"
(cd "$scratch" && exec ./probe "$port" "$seconds") >"$scratch/with-streams.txt" 2>&1 &
probe_pid=$!
for _ in $(seq 50); do
  grep -q '^listening on port' "$scratch/with-streams.txt" && break
  sleep 0.1
done
port=$(sed -n 's/^listening on port //p' "$scratch/with-streams.txt")
for i in 1 2 3 4 5 6 7 8 9 10; do
  curl -sS -N "http://127.0.0.1:$port/api/events" >/dev/null 2>&1 &
  curl_pids+=($!)
done
wait "$probe_pid"
cat "$scratch/with-streams.txt"
