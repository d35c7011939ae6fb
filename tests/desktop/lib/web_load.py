"""Bad and heavy clients for the web server's load test (tests/desktop/web_load.sh), over
raw sockets where no ordinary client would send such things:
  web_load.py PORT PID malformed|slowloris|connections|streams
Each prints what it saw, one line per finding, and exits 1 when the server did not
hold: an answer of success to a malformed request, a connection left hanging, a stream
beyond the limit let in."""
import selectors
import socket
import sys
import threading
import time

import os

PORT = int(sys.argv[1])
PID = sys.argv[2]
HOST = b"Host: 127.0.0.1:%d\r\n" % PORT
failures = []


def fail(text):
    failures.append(text)
    print("FAILED: " + text)


def connect(source="127.0.0.1", timeout=5.0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.bind((source, 0))
    s.connect(("127.0.0.1", PORT))
    return s


def answer_of(s, deadline):
    """The answer's status (0: closed without one; None: nothing by the deadline) and
    the seconds it took."""
    start = time.monotonic()
    data = b""
    while b"\r\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            return None, time.monotonic() - start
        s.settimeout(left)
        try:
            chunk = s.recv(4096)
        except socket.timeout:
            return None, time.monotonic() - start
        except OSError:
            return 0, time.monotonic() - start
        if not chunk:
            break
        data += chunk
    line = data.split(b"\r\n", 1)[0].split()
    if len(line) >= 2 and line[0].startswith(b"HTTP/") and line[1].isdigit():
        return int(line[1]), time.monotonic() - start
    return 0, time.monotonic() - start


def open_fds():
    return len(os.listdir("/proc/%s/fd" % PID))


def malformed():
    # What HTTP lets a server take: folded header lines, lines ended by LF alone, and a
    # request line split on other whitespace than a space (RFC 9112, 3: libmicrohttpd 1.0
    # takes a tab there, 0.9 refuses it).
    tolerated = [
        b"GET /api/state HTTP/1.1\r\n" + HOST + b" folded continuation\r\n\r\n",
        b"GET /api/state HTTP/1.1\n" + HOST.replace(b"\r\n", b"\n") + b"\n",
        b"GET /api/state\tHTTP/1.1\r\n" + HOST + b"\r\n",
    ]
    cases = [
        b"GARBAGE\r\n\r\n",
        b"GET\r\n\r\n",
        b"GET / HTTP/9.9\r\n" + HOST + b"\r\n",
        b"GET /api/state HTTP/1.1 extra\r\n" + HOST + b"\r\n",
        b"\x00\x01\x02\xff\xfe\x80\r\n\r\n",
        b"GET /api/state HTTP/1.1\r\n" + HOST + b"no colon in this header\r\n\r\n",
        b"GET /api/state HTTP/1.1\r\n" + HOST + b"Content-Length: -1\r\n\r\n",
        b"GET /api/state HTTP/1.1\r\n" + HOST + b"Content-Length: 99999999999999999999999\r\n\r\n",
        b"POST /api/command/toggle HTTP/1.1\r\n" + HOST + b"Transfer-Encoding: chunked\r\n\r\nzz\r\n\r\n",
        b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\n" + HOST + b"\r\n",
        b"GET /api/state HTTP/1.1\r\nHost: [::1\r\n\r\n",
        b"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:99999999\r\n\r\n",
        b"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: attacker.example\r\n\r\n",
        b"DELETE /api/state HTTP/1.1\r\n" + HOST + b"\r\n",
        b"GET /api/command/toggle HTTP/1.1\r\n" + HOST + b"\r\n",
        b"POST /api/command/score?team=red&delta=1000 HTTP/1.1\r\n" + HOST + b"\r\n",
    ] + tolerated
    for n, request in enumerate(cases, 1):
        s = connect()
        try:
            s.sendall(request)
        except OSError:
            pass
        status, took = answer_of(s, time.monotonic() + 12)
        s.close()
        print("malformed #%d: %s after %.2f s" % (n, status, took))
        if status is None:
            fail("malformed #%d left hanging" % n)
        elif 200 <= status < 300 and request not in tolerated:
            fail("malformed #%d answered %d: %r" % (n, status, request[:60]))


def slowloris():
    """Headers a byte a second, and a client that sends nothing: both cut off."""
    results = {}

    def slow(name, first, trickle):
        s = connect()
        start = time.monotonic()
        try:
            s.sendall(first)
            while time.monotonic() - start < 40:
                if trickle:
                    s.sendall(b"a")
                # The server's ending shows as an answer, the end of the stream or a
                # failed send.
                s.settimeout(1.0)
                try:
                    s.recv(4096)
                    break
                except socket.timeout:
                    continue
        except OSError:
            pass
        results[name] = time.monotonic() - start
        s.close()

    threads = [
        threading.Thread(target=slow, args=("a byte a second",
                                            b"GET /api/state HTTP/1.1\r\n" + HOST + b"X-Slow: ", True)),
        threading.Thread(target=slow, args=("silent", b"", False)),
    ]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name, took in sorted(results.items()):
        print("slowloris %s: cut off after %.1f s" % (name, took))
        if took > 13:
            fail("slowloris %s held %.1f s (the idle limit is 10 s)" % (name, took))


def connections(total=500, addresses=10, limit=128):
    """`total` connections at once from `addresses` loopback addresses: the server holds
    at most `limit` (its open files show it), the rest wait in the system's queue or are
    closed; then each asks for the state, and every one is answered or closed in time."""
    base = open_fds()
    sockets = []
    for i in range(total):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind(("127.0.0.%d" % (2 + i % addresses), 0))
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", PORT))
        sockets.append(s)
    peak = base
    start = time.monotonic()
    while time.monotonic() - start < 2:
        peak = max(peak, open_fds())
        time.sleep(0.05)
    request = b"GET /api/state HTTP/1.1\r\n" + HOST + b"Connection: close\r\n\r\n"
    selector = selectors.DefaultSelector()
    state = {}
    for s in sockets:
        try:
            s.send(request)
            state[s] = "sent"
            selector.register(s, selectors.EVENT_READ)
        except OSError:
            state[s] = "closed"
    data = {s: b"" for s in sockets}
    last = 0.0
    start = time.monotonic()
    deadline = start + 25
    while "sent" in state.values() and time.monotonic() < deadline:
        for key, _ in selector.select(timeout=0.2):
            s = key.fileobj
            try:
                chunk = s.recv(65536)
            except OSError:
                chunk = b""
            data[s] += chunk
            if chunk and b'"sequence"' not in data[s]:
                continue
            state[s] = "answered" if chunk else "closed"
            last = time.monotonic() - start
            selector.unregister(s)
        peak = max(peak, open_fds())
    counts = {v: list(state.values()).count(v) for v in ("answered", "closed", "sent")}
    print("connections: %d at once from %d addresses: %d answered, %d closed, %d hanging "
          "after 25 s; the last ended after %.2f s; the server's open files %d before, "
          "at most %d" % (total, addresses, counts["answered"], counts["closed"],
                          counts["sent"], last, base, peak))
    if counts["sent"]:
        fail("%d connections left hanging" % counts["sent"])
    if counts["answered"] == 0:
        fail("no connection answered")
    # A few more than the limit: the library may hold a connection it is closing.
    if peak > base + limit + 4:
        fail("the server held %d connections, more than %d" % (peak - base, limit))
    for s in sockets:
        s.close()


def streams(total=100, addresses=5, limit=64):
    sockets = []
    statuses = []
    for i in range(total):
        s = connect("127.0.0.%d" % (2 + i % addresses))
        s.sendall(b"GET /api/events HTTP/1.1\r\n" + HOST + b"\r\n")
        sockets.append(s)
    for s in sockets:
        status, _ = answer_of(s, time.monotonic() + 10)
        statuses.append(status)
    opened = statuses.count(200)
    refused = statuses.count(503)
    print("streams: %d at once: %d opened, %d refused with 503, others %s" % (
        total, opened, refused, sorted(set(statuses) - {200, 503})))
    if opened != limit or refused != total - limit:
        fail("expected %d streams opened and %d refused with 503" % (limit, total - limit))
    for s in sockets:
        s.close()


{"malformed": malformed, "slowloris": slowloris, "connections": connections,
 "streams": streams}[sys.argv[3]]()
sys.exit(1 if failures else 0)
