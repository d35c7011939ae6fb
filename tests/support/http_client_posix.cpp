/*
 * Talks to a server on IPv4 loopback through POSIX sockets, one exchange per connection. SendRaw
 * writes a request, gathers bytes until the server closes or the deadline passes, and only then
 * splits headers from body; Request just builds the text for it. EventStreamClient sends its
 * request in the constructor, then a thread of its own parses the stream into events_, which
 * Events and WaitFor read under mutex_. The destructor joins that thread before closing the socket
 * it polls.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "support/http_client.h"

namespace testing_support {

namespace {

int Connect(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

bool SendAll(int s, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the peer into an error return; SIGPIPE would end the whole test process.
    const ssize_t n = ::send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

HttpReply SendRaw(int port, const std::string& request, int timeoutMs) {
  HttpReply reply;
  const int s = Connect(port);
  if (s < 0) return reply;
  std::string received;
  if (SendAll(s, request)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
      // Recomputed each round, so timeoutMs bounds the whole answer and not each wait for more
      // bytes.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{s, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(s);
  const std::size_t end = received.find("\r\n\r\n");
  // An answer cut short by the deadline still counts once its headers are complete; otherwise
  // status stays 0.
  if (received.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return reply;
  // The code follows the nine characters of "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives 404.
  reply.status = std::atoi(received.c_str() + 9);
  reply.headers = received.substr(0, end);
  reply.body = received.substr(end + 4);
  return reply;
}

HttpReply Request(int port, const std::string& method, const std::string& target,
                  const std::string& extraHeaders) {
  // SendRaw reads until the server closes, so without "Connection: close" a kept-alive connection
  // would last until the timeout.
  return SendRaw(port, method + " " + target +
                           " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                           "\r\nConnection: close\r\n" + extraHeaders + "\r\n");
}

EventStreamClient::EventStreamClient(int port) {
  socket_ = Connect(port);
  if (socket_ < 0) return;
  if (!SendAll(socket_, "GET /api/events HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                            "\r\nAccept: text/event-stream\r\n\r\n")) {
    return;
  }
  // Set before the thread starts, because Run clears it when the stream ends and a later store
  // here would undo that.
  connected_ = true;
  thread_ = std::thread([this] { Run(); });
}

EventStreamClient::~EventStreamClient() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) ::close(socket_);
}

void EventStreamClient::Run() {
  std::string pending;
  bool headersDone = false;
  Event event;
  char buffer[4096];
  while (!stop_) {
    pollfd p{socket_, POLLIN, 0};
    // The short wait lets the loop notice stop_ within about 50 ms, even on a silent stream, so
    // the destructor's join returns soon.
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    if (!headersDone) {
      const std::size_t end = pending.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      pending.erase(0, end + 4);
      headersDone = true;
    }
    // Chunked: the chunk-size lines are told apart by holding hex digits only, and never
    // start with "event:" or "data:".
    for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("event: ", 0) == 0) {
        event.name = line.substr(7);
      } else if (line.rfind("data: ", 0) == 0) {
        event.data = line.substr(6);
      } else if (line.empty() && !event.name.empty()) {
        // A blank line completes an event only if a name was seen; the one that ends a chunk comes
        // after the reset below and adds nothing.
        event.arrived = std::chrono::steady_clock::now();
        const std::lock_guard lock(mutex_);
        events_.push_back(event);
        event = {};
        changed_.notify_all();
      }
    }
  }
  connected_ = false;
  changed_.notify_all();
}

std::vector<EventStreamClient::Event> EventStreamClient::Events() {
  const std::lock_guard lock(mutex_);
  return events_;
}

int EventStreamClient::WaitFor(const std::string& text, std::size_t from, int timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (std::size_t i = from; i < events_.size(); ++i) {
      if (events_[i].data.find(text) != std::string::npos) return static_cast<int>(i);
    }
    if (!connected_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      // Looks once more, since an event may have arrived between the last scan and the timeout or
      // disconnect.
      for (std::size_t i = from; i < events_.size(); ++i) {
        if (events_[i].data.find(text) != std::string::npos) return static_cast<int>(i);
      }
      return -1;
    }
  }
}

}  // namespace testing_support
