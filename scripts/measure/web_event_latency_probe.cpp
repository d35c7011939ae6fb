// The web server's event latency, for scripts/measure/web_event_latency.sh: the real
// server (web::Start) with a publisher that changes the state 30 times a second, as
// the frame does, and an event-stream client on a thread of its own. Each state carries
// the steady clock's time of its publishing in red's name; the client takes the time
// each event arrives. Prints the count, the median, the 99th percentile and the worst
// latency in microseconds, and how many states the client never saw (a state replaced
// before the stream sent it is not sent: the newest one is).
//   web_event_latency_probe PORT SECONDS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "web/web_server.h"

namespace {

using Clock = std::chrono::steady_clock;

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PORT SECONDS\n", argv[0]);
    return 2;
  }
  web::ServerOptions options;
  options.port = std::atoi(argv[1]);
  options.pin = "123456";
  options.webFolder = "/nonexistent/";
  if (!web::Start(options)) {
    std::fprintf(stderr, "no server: %s\n", web::LastError().c_str());
    return 1;
  }
  const int port = web::Port();
  std::printf("listening on port %d\n", port);
  std::fflush(stdout);
  const auto seconds = std::chrono::seconds(std::atoi(argv[2]));

  std::atomic<bool> done{false};
  std::vector<long long> latencies;
  std::thread client([&] {
    const int fd = Connect(port);
    if (fd < 0) return;
    const std::string request =
        "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    if (send(fd, request.data(), request.size(), 0) < 0) return;
    std::string pending;
    char buffer[8192];
    timeval wait{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    while (!done) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n == 0) break;
      if (n < 0) continue;
      const long long arrived = NowNs();
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t line;
      while ((line = pending.find('\n')) != std::string::npos) {
        const std::string text = pending.substr(0, line);
        pending.erase(0, line + 1);
        const std::size_t at = text.find("\"red\":{\"name\":\"t");
        if (at == std::string::npos) continue;
        latencies.push_back(arrived - std::atoll(text.c_str() + at + 16));
      }
    }
    close(fd);
  });

  web::MatchState state;
  state.screen = "timer";
  state.phase = "running";
  long long published = 0;
  auto next = Clock::now();
  const auto end = next + seconds;
  while (Clock::now() < end) {
    next += std::chrono::microseconds(33333);
    std::this_thread::sleep_until(next);
    state.red.name = "t" + std::to_string(NowNs());
    web::Publish(state);
    ++published;
  }
  done = true;
  client.join();
  web::Stop();

  if (latencies.empty()) {
    std::fprintf(stderr, "no events arrived\n");
    return 1;
  }
  // The first event is the state at the connection, older than its arrival.
  latencies.erase(latencies.begin());
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies[std::min(latencies.size() - 1,
                              static_cast<std::size_t>(q * latencies.size()))] /
           1000.0;
  };
  std::printf(
      "published %lld states in %lld s, %zu events received (%lld never sent: replaced first)\n"
      "latency, publish to arrival: median %.0f us, p99 %.0f us, worst %.0f us, best %.0f us\n",
      published, static_cast<long long>(seconds.count()), latencies.size(),
      published - static_cast<long long>(latencies.size()), at(0.5), at(0.99),
      latencies.back() / 1000.0, latencies.front() / 1000.0);
  return 0;
}
