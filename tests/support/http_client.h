// A plain HTTP/1.1 client over loopback for the tests of the web interface: one request
// a connection, and an event stream read line by line on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct HttpReply {
  int status = 0;  // 0: no answer (refused, closed, timed out)
  std::string headers;
  std::string body;
};

// Sends `request` as it stands (the caller writes the request line and headers) to
// 127.0.0.1:port and reads the answer until the server closes the connection.
HttpReply SendRaw(int port, const std::string& request, int timeoutMs = 5000);
// A request with the usual headers; `extraHeaders` lines end in "\r\n".
HttpReply Request(int port, const std::string& method, const std::string& target,
                  const std::string& extraHeaders = "");

// Reads /api/events into a list of (event name, data) pairs as they arrive.
class EventStreamClient {
 public:
  explicit EventStreamClient(int port);
  ~EventStreamClient();
  EventStreamClient(const EventStreamClient&) = delete;
  EventStreamClient& operator=(const EventStreamClient&) = delete;

  struct Event {
    std::string name;
    std::string data;
    std::chrono::steady_clock::time_point arrived;
  };
  std::vector<Event> Events();
  // Waits until an event whose data contains `text` has arrived after event number
  // `from`; its index, or -1 after the timeout.
  int WaitFor(const std::string& text, std::size_t from, int timeoutMs);
  bool Connected() const { return connected_; }

 private:
  void Run();

  int socket_ = -1;
  std::atomic<bool> connected_{false};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  std::thread thread_;
};

}  // namespace testing_support
