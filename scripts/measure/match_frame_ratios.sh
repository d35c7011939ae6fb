#!/usr/bin/env bash
# The timer screen's frame costs against the bare frame (clear + present), measured in
# one run of the benchmark program, repetitions interleaved at random so that a busy
# spell of a shared machine spreads over all of them: medians and their ratios.
#   scripts/measure/match_frame_ratios.sh BUILD-DIR [REPETITIONS] [FILTER]
# BUILD-DIR is a build with benchmarks on and the data_pack target built. FILTER is a
# regular expression over benchmark names (the timer frames by default); the bare frame
# is always measured with them.
set -euo pipefail

build_dir=$(cd "${1:?usage: $0 BUILD-DIR [REPETITIONS] [FILTER]}" && pwd)
repetitions=${2:-10}
filter=${3:-BM_MatchFrame.*|BM_CountdownFrame.*}
bench="$build_dir/tests/quillmoor_bench"
[ -x "$bench" ] || { echo "no $bench: build the quillmoor_bench target" >&2; exit 1; }

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_filter="^(BM_ClearAndPresent|$filter)\$" \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_format=json >"$json"

python3 - "$json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
medians = {}
for b in report["benchmarks"]:
    if b.get("aggregate_name") == "median":
        # in microseconds, whatever unit a benchmark reports in
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
        medians[b["run_name"]] = (b["real_time"] * scale, b["cpu_time"] * scale)
bare = medians.get("BM_ClearAndPresent")
if not bare:
    sys.exit("no bare frame in the results")
print("medians of %s repetitions, microseconds per frame, and ratios to the bare frame;"
      % report["benchmarks"][0].get("repetitions", "?"))
print("wall time counts the spells in which a busy machine gives the benchmark no core,"
      " CPU time does not")
print("%-30s %10s %7s %10s %7s" % ("", "wall", "ratio", "CPU", "ratio"))
for name, (real, cpu) in sorted(medians.items(), key=lambda kv: kv[1][1]):
    print("%-30s %10.1f %6.2fx %10.1f %6.2fx" % (name, real, real / bare[0], cpu, cpu / bare[1]))
PY
