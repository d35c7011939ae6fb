# Shared by the web interface's desktop tests: the real program's server reached with
# curl, from this computer and from a second host in a network namespace. Source it
# after x_session.sh and screens.sh ($out and `fail` are the caller's); it defines:
#   write_network_ini DIR LAN PIN  the run copy's Network.ini: the local network on or
#                                  off, a port of this test's own (a taken one: the
#                                  program moves on) and the PIN
#   web_port                       waits for the address line in $out/program.log and
#                                  prints the port
#   request NAME METHOD URL [curl options...]
#                                  sets status to the answer's (000: no answer) and
#                                  curl_rc to curl's exit status, and keeps headers and
#                                  body as $out/answers/NAME.*. $via runs curl
#                                  elsewhere (e.g. "$on_second_host").
#   second_host                    a network namespace joined to this computer by a veth
#                                  pair: here_ip (this computer's side), there_ip and
#                                  there_ip2 (two addresses of the second host), and
#                                  $on_second_host, the prefix that runs a command
#                                  there; exits 77 when the machine cannot make one
#   remove_second_host             (the EXIT trap calls it)
#   vm_kb PID FIELD                VmRSS or VmHWM of a process in kB

write_network_ini() {  # write_network_ini DIR LAN PIN
  printf 'lan = %s\nport = %d\npin = %s\n' "$2" $((20000 + $$ % 30000)) "$3" >"$1/Network.ini"
}

web_port() {
  local line
  line=$(wait_for 30 grep -m1 -o 'audience display at http://127\.0\.0\.1:[0-9]*/' \
    "$out/program.log") || fail "no audience display address on the output"
  line=${line##*:}
  echo "${line%/}"
}

via=""
curl_rc=0
status=""
request() {  # request NAME METHOD URL [curl options...]
  local name=$1 method=$2 url=$3
  shift 3
  mkdir -p "$out/answers"
  curl_rc=0
  # shellcheck disable=SC2086
  status=$($via curl -sS --path-as-is --max-time 10 -X "$method" -D "$out/answers/$name.head" \
    -o "$out/answers/$name.body" -w '%{http_code}' "$@" "$url" 2>"$out/answers/$name.err") ||
    curl_rc=$?
}

# The second host is a process sleeping in a network namespace of its own (unshare),
# joined with nsenter: no named namespace, so nothing is mounted under /run/netns, which
# also works inside a chroot (the Debian 13 stage's root) and leaves no mount behind.
ns_pid=""
host_if=""
peer_if=""
on_second_host=""
second_host() {
  local n=$(($$ % 200 + 20))
  host_if="qmh$$"
  peer_if="qmp$$"
  here_ip="10.213.$n.1"
  there_ip="10.213.$n.2"
  there_ip2="10.213.$n.3"
  if ! ip link add "$host_if" type veth peer name "$peer_if" 2>"$out/netns.err"; then
    host_if=""
    echo "web: SKIPPED: no network namespace can be made here (CAP_NET_ADMIN?): $(cat "$out/netns.err")" >&2
    exit 77
  fi
  unshare --net -- sleep 3600 &
  ns_pid=$!
  local own_net
  own_net=$(readlink /proc/self/ns/net)
  wait_for 10 bash -c "[ \"\$(readlink /proc/$ns_pid/ns/net)\" != '$own_net' ] && echo ready" \
    >/dev/null || fail "the second host's namespace was not made"
  on_second_host="nsenter --net=/proc/$ns_pid/ns/net --"
  ip link set "$peer_if" netns "$ns_pid" || fail "no veth pair"
  ip addr add "$here_ip/24" dev "$host_if"
  ip link set "$host_if" up
  $on_second_host ip addr add "$there_ip/24" dev "$peer_if"
  $on_second_host ip addr add "$there_ip2/24" dev "$peer_if"
  $on_second_host ip link set "$peer_if" up
  $on_second_host ip link set lo up
  # The pair takes a moment to come up.
  wait_for 10 second_host_link_up >/dev/null || fail "the second host's link did not come up"
}
second_host_link_up() { $on_second_host ip link show "$peer_if" | grep -o LOWER_UP; }
remove_second_host() {
  [ -n "$host_if" ] && ip link del "$host_if" 2>/dev/null
  [ -n "$ns_pid" ] && kill "$ns_pid" 2>/dev/null
  host_if="" ns_pid="" on_second_host=""
  return 0
}

vm_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
