// What the web interface adds to a frame of the running match: its commands taken and
// its state handed over, with no server, with the server and nobody watching, and with
// event streams attached (drained by a thread, as browsers read them). The new-second
// frame is the one whose state goes out to every stream. Compare with the same frame
// without the web interface (BM_MatchFrameNewSecond) and with BM_ClearAndPresent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/match_run.h"
#include "web/web_server.h"

namespace {

using bench_support::MatchRun;
using bench_support::UseRecording;

// Event streams held open on the server and read as fast as it sends.
class Streams {
 public:
  Streams(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (s >= 0) ::close(s);
        continue;
      }
      const std::string request =
          "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
      if (::send(s, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        ::close(s);
        continue;
      }
      sockets_.push_back({s, POLLIN, 0});
    }
    reader_ = std::thread([this] {
      char buffer[8192];
      while (!stop_) {
        if (::poll(sockets_.data(), sockets_.size(), 20) <= 0) continue;
        for (pollfd& p : sockets_) {
          if ((p.revents & POLLIN) == 0) continue;
          const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
          if (n > 0) bytes_ += static_cast<std::size_t>(n);
        }
      }
    });
  }
  ~Streams() {
    stop_ = true;
    reader_.join();
    for (const pollfd& p : sockets_) ::close(p.fd);
  }
  std::size_t open() const { return sockets_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  std::vector<pollfd> sockets_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> bytes_{0};
  std::thread reader_;
};

// Arg 0: -1 no server (the bridge still runs), 0 the server with no stream, N streams.
void BM_WebMatchFrameNewSecond(benchmark::State& state) {
  kit::detail::SetDrawRecording(true);
  const int streams = static_cast<int>(state.range(0));
  MatchRun run;
  if (run.error() != nullptr) {
    state.SkipWithError(run.error());
    return;
  }
  if (streams >= 0) {
    web::ServerOptions options;
    options.port = 28470;
    options.pin = "000000";
    if (!web::Start(options)) {
      state.SkipWithError("the web server did not start");
      return;
    }
  }
  {
    Streams attached(web::Port(), streams > 0 ? streams : 0);
    if (streams > 0 && attached.open() != static_cast<std::size_t>(streams)) {
      state.SkipWithError("not every event stream connected");
    }
    constexpr std::int32_t kFirstLeftMs = 170'500;
    int k = 0;
    for (auto _ : state) {
      run.SetRemaining(kFirstLeftMs - 1000 * (k++ % 120));
      run.Frame(true);
    }
    state.SetLabel(streams < 0 ? "no server" : std::to_string(streams) + " streams");
  }
  web::Stop();
}
BENCHMARK(BM_WebMatchFrameNewSecond)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(10)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
