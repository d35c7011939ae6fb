// The routes and the server's life: libmicrohttpd with one polling thread of its own
// for every connection (event streams parked while they have nothing to send), and one
// publishing thread that turns the frame's states into events, sends heartbeats and
// answers commands the frame did not take in time.
#include "web/web_server.h"

#include <microhttpd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "web/connection_cut.h"
#include "web/event_hub.h"
#include "web/host_check.h"
#include "web/host_identity.h"
#include "web/pin_guard.h"
#include "web/web_files.h"

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

// The library reads its options from a C variadic list, which converts nothing, so these three
// must stay unsigned int and kConnectionMemory a size_t.
constexpr unsigned kMaxConnections = 128;
constexpr unsigned kMaxConnectionsPerAddress = 48;
constexpr unsigned kIdleTimeoutSeconds = 10;
// A request's line and headers must have come within this of the connection's start (or
// of the previous request's end): the idle timeout alone lets a client that sends a byte
// a second hold its connection for ever.
constexpr auto kHeadersWithin = std::chrono::seconds(10);
// Headers and the request line must fit in this (a larger request is refused by the
// library with 431 or 414).
constexpr std::size_t kConnectionMemory = 16 * 1024;
// Checked twice: against the announced Content-Length in Route and against the bytes that really
// come in OnRequest. 1024 bytes pass, 1025 do not.
constexpr std::size_t kMaxBodyBytes = 1024;
constexpr auto kHeartbeatEvery = std::chrono::seconds(5);
// RunPublisher learns of a new deadline when its current wait ends, up to a second later, so a
// value below one second could be overshot.
constexpr auto kCommandWaitsAtMost = std::chrono::seconds(2);
// The first port counts as a try: starting from 8000, the last one tried is 8100.
constexpr int kPortsTried = 101;
constexpr auto kStreamsEndWithin = std::chrono::milliseconds(500);

// There is no script-src, so scripts fall under default-src 'self': an inline script in a page
// would not run, while an inline style is applied.
const char* const kPageSecurity =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "object-src 'none'; base-uri 'none'; form-action 'self'";

// What a request carries between the library's calls for it.
struct Request {
  enum class Kind { kPlain, kCommand } kind = Kind::kPlain;
  std::uint64_t commandId = 0;
  // Set together with outcome under the server's mutex_, before the connection is resumed. The
  // library's thread reads both after the resume, without the lock.
  bool answered = false;
  CommandOutcome outcome;
  std::size_t bodyBytes = 0;
};

// A suspended connection and the request its answer is written to. Whoever takes one out of
// waiters_ must fill in the outcome and resume the connection, or the client hangs.
struct Waiter {
  MHD_Connection* connection = nullptr;
  Request* request = nullptr;
  Clock::time_point deadline;
};

// Life runs from construction through one successful Listen to destruction. The library's
// callbacks get this object as a bare pointer, so it cannot be copied and must outlive the daemon.
class Server {
 public:
  explicit Server(const ServerOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Listen(std::string& error);
  int port() const { return port_; }
  bool lan() const { return options_.lan; }

  void Publish(const MatchState& state);
  std::vector<PendingCommand> TakeCommands();
  void Answer(std::uint64_t id, const CommandOutcome& outcome);
  std::size_t Waiting() {
    const std::lock_guard lock(mutex_);
    return waiters_.size();
  }

 private:
  static MHD_Result OnRequest(void* self, MHD_Connection* connection, const char* url,
                              const char* method, const char* version, const char* upload,
                              size_t* uploadSize, void** context);
  static void OnCompleted(void* self, MHD_Connection* connection, void** context,
                          MHD_RequestTerminationCode code);
  static void OnConnection(void* self, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode code);
  void CutSlowHeaders(Clock::time_point now);
  static ssize_t ReadStream(void* stream, uint64_t position, char* buffer, size_t max);
  static void FreeStream(void* stream);

  MHD_Result Route(MHD_Connection* connection, const std::string& path, const std::string& method,
                   Request& request);
  MHD_Result Command(MHD_Connection* connection, const std::string& name, Request& request);
  MHD_Result OpenStream(MHD_Connection* connection);
  MHD_Result SendMatches(MHD_Connection* connection);
  void RunPublisher();

  ServerOptions options_;
  int port_ = 0;
  MHD_Daemon* daemon_ = nullptr;
  // Filled in the constructor and left alone after it, as is allowedHosts_, so the library's
  // thread reads both without a lock.
  WebFiles files_;
  // Checked only in Command, which runs on the library's single thread, so no lock of this class
  // guards it.
  PinGuard pins_;
  EventHub hub_;
  std::vector<std::string> allowedHosts_;

  // The connections waiting for a request's headers, and since when. An entry leaves
  // before the library closes its socket, under this lock, so a socket cut is never
  // one that a later connection was given.
  struct Arrival {
    MHD_socket socket;
    Clock::time_point since;
  };
  // May be taken while mutex_ is held, as RunPublisher does through CutSlowHeaders. Taking mutex_
  // while holding this one could deadlock.
  std::mutex arrivingMutex_;
  std::map<MHD_Connection*, Arrival> arriving_;

  // The frame's side: the last state handed over and the commands waiting.
  std::mutex mutex_;
  std::condition_variable wake_;
  MatchState latest_;     // as of the last frame, for /api/state
  MatchState published_;  // as last sent to the event streams
  // A flag and not a queue: several changes before the publisher wakes go out as one event with
  // the newest state.
  bool stateChanged_ = false;
  // Counts the states given to the hub, not the frames: it grows only when RunPublisher sends a
  // change.
  std::uint64_t sequence_ = 0;
  std::uint64_t nextCommandId_ = 1;
  // A command enters pending_ and waiters_ together under one id. TakeCommands empties this side,
  // while the waiter stays until it is answered or its deadline passes.
  std::deque<PendingCommand> pending_;
  std::map<std::uint64_t, Waiter> waiters_;
  bool stopping_ = false;
  std::thread publisher_;
};

// What the library passes back to ReadStream and FreeStream. Each event stream's response has one,
// and FreeStream deletes it.
struct StreamContext {
  Server* server;
  EventHub* hub;
  EventHub::Stream* stream;
};

MHD_Result Send(MHD_Connection* connection, unsigned status, std::string body,
                const char* contentType, bool page = false) {
  // The body is a local string that is gone before the library has sent it, so the response must
  // take a copy.
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", contentType);
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  MHD_add_response_header(response, "Cache-Control", page ? "no-cache" : "no-store");
  if (page) MHD_add_response_header(response, "Content-Security-Policy", kPageSecurity);
  const MHD_Result result = MHD_queue_response(connection, status, response);
  // This gives up our own reference. A queued response is kept alive by the library until it is
  // sent, and one that failed to queue is freed here.
  MHD_destroy_response(response);
  return result;
}

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

MHD_Result SendError(MHD_Connection* connection, unsigned status, std::string_view message) {
  return Send(connection, status, "{\"ok\":false,\"error\":" + JsonText(message) + "}\n",
              "application/json; charset=utf-8");
}

// The library decodes "%00" into a zero byte, which would cut a path short
// ("/web/index.html%00.png" naming index.html): a text holding one is left undecoded,
// and then names nothing.
size_t UnescapeWithoutZeros(void*, MHD_Connection*, char* text) {
  // c[2] is read only when c[1] is '0', so the test does not run past the end. "%2500" passes and
  // decodes to the three characters "%00", not to a zero byte.
  for (const char* c = text; (c = std::strchr(c, '%')) != nullptr; ++c) {
    if (c[1] == '0' && c[2] == '0') return std::strlen(text);
  }
  return MHD_http_unescape(text);
}

// Counts the Host headers (named in any case) into *count.
MHD_Result CountHost(void* count, MHD_ValueKind, const char* key, const char*) {
  const std::string_view name = key != nullptr ? key : "";
  const bool host =
      name.size() == 4 && std::equal(name.begin(), name.end(), "host", [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
      });
  // The answer stays MHD_YES even after a match: MHD_NO would end the walk, and a second Host
  // header would go uncounted.
  if (host) ++*static_cast<int*>(count);
  return MHD_YES;
}

MHD_Result SendFile(MHD_Connection* connection, const WebFile& file, bool isFont) {
  // The bytes are sent straight from files_ without a copy. That holds because the map does not
  // change after construction and the destructor stops the daemon before the members go.
  MHD_Response* response = MHD_create_response_from_buffer(
      file.bytes.size(), const_cast<char*>(file.bytes.data()), MHD_RESPMEM_PERSISTENT);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", file.contentType.c_str());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  // A browser may use a font for a day (86400 seconds) without asking again, so a replaced font
  // can go unnoticed that long. Other files are checked with the server on each use.
  MHD_add_response_header(response, "Cache-Control", isFont ? "max-age=86400" : "no-cache");
  MHD_add_response_header(response, "Content-Security-Policy", kPageSecurity);
  const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return result;
}

Server::Server(const ServerOptions& options)
    : options_(options),
      pins_(options.pin),
      hub_([](void* c) { MHD_suspend_connection(static_cast<MHD_Connection*>(c)); },
           [](void* c) { MHD_resume_connection(static_cast<MHD_Connection*>(c)); }) {
  std::string folder = options.webFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  files_.LoadFolder(folder);
  // These two paths are relative to the working directory, not to webFolder. Loaded after the
  // folder, they replace files there that have the same names.
  files_.LoadAs("font/7barP.ttf", "clock.ttf");
  files_.LoadAs("font/bokutachi.otf", "text.otf");
  allowedHosts_ = LocalIpv4Addresses();
  const std::string name = LocalHostName();
  if (!name.empty()) {
    allowedHosts_.push_back(name);
    allowedHosts_.push_back(name + ".local");
  }
  // The default state counts as number 1, so the first change published goes out as 2. No other
  // thread exists yet, so no lock is needed.
  sequence_ = 1;
  hub_.SetState(StateJson(latest_, sequence_), sequence_);
}

bool Server::Listen(std::string& error) {
  // A port out of range, such as 0 or 70000, gives way to kDefaultPort instead of failing.
  const int first = options_.port >= 1 && options_.port <= 65535 ? options_.port : kDefaultPort;
  for (int i = 0; i < kPortsTried && first + i <= 65535; ++i) {
    const int port = first + i;
    std::string address = Ipv4ListenAddress(options_.lan, port);
    // A null daemon, whatever the cause, moves on to the next port. Callbacks can run before this
    // call returns, so they must not rely on daemon_ or port_.
    daemon_ = MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, static_cast<uint16_t>(port),
        nullptr, nullptr, &Server::OnRequest, this, MHD_OPTION_SOCK_ADDR, address.data(),
        MHD_OPTION_CONNECTION_LIMIT, kMaxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        kMaxConnectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, kIdleTimeoutSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED,
        &Server::OnCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, &Server::OnConnection, this,
        MHD_OPTION_UNESCAPE_CALLBACK, &UnescapeWithoutZeros, nullptr, MHD_OPTION_END);
    if (daemon_ != nullptr) {
      port_ = port;
      // Started only once a daemon runs, so a failed Listen leaves no thread to join.
      publisher_ = std::thread([this] { RunPublisher(); });
      return true;
    }
  }
  // The upper end is clipped as the loop is: from 65500 the message names 65535, not 65600.
  error = "no free port from " + std::to_string(first) + " to " +
          std::to_string(std::min(65535, first + kPortsTried - 1));
  return false;
}

// The order matters: parked commands are answered, the publisher is joined so that it no longer
// calls the hub, the streams are ended, and the daemon stops last because it sends all of these
// endings.
Server::~Server() {
  {
    const std::lock_guard lock(mutex_);
    // Command tests this under the same lock before it parks a connection, so none can be added
    // after the loop below.
    stopping_ = true;
    // Parked commands are woken with an answer, so that none is left suspended when
    // the library stops (it must not stop with suspended connections).
    for (auto& [id, waiter] : waiters_) {
      waiter.request->answered = true;
      waiter.request->outcome = {503, "the program is ending"};
      MHD_resume_connection(waiter.connection);
    }
    waiters_.clear();
    pending_.clear();
  }
  wake_.notify_all();
  // Not joinable when Listen failed or was never called.
  if (publisher_.joinable()) publisher_.join();
  hub_.EndAll();
  // The streams send their last chunk before the connections close, so that a page sees
  // the stream end rather than break off; a client that reads nothing is not waited for.
  const auto until = Clock::now() + kStreamsEndWithin;
  while (hub_.StreamCount() > 0 && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

// Called with the frame's state. The frame does no more than compare and copy here; building the
// JSON and feeding the streams are left to the publisher.
void Server::Publish(const MatchState& state) {
  {
    const std::lock_guard lock(mutex_);
    if (state == latest_) return;
    latest_ = state;
    // Compared with what was last sent, not with the previous frame, so small steps that each look
    // alike still go out once their sum shows.
    if (ShowsTheSame(state, published_)) return;
    published_ = state;
    stateChanged_ = true;
  }
  wake_.notify_one();
}

// Hands each command over once, in order of arrival. Their connections stay suspended, so each one
// taken should be given to Answer under its id.
std::vector<PendingCommand> Server::TakeCommands() {
  const std::lock_guard lock(mutex_);
  std::vector<PendingCommand> taken(pending_.begin(), pending_.end());
  pending_.clear();
  return taken;
}

void Server::Answer(std::uint64_t id, const CommandOutcome& outcome) {
  const std::lock_guard lock(mutex_);
  const auto found = waiters_.find(id);
  // The deadline has passed or the command was answered before: the client has its reply, and this
  // one is dropped.
  if (found == waiters_.end()) return;
  found->second.request->answered = true;
  found->second.request->outcome = outcome;
  // Resumed only after the outcome is written, since the library's thread may read it at once.
  MHD_resume_connection(found->second.connection);
  waiters_.erase(found);
}

// Holds mutex_ except while it waits and during the hub calls. Each round cuts slow connections,
// expires commands, sends a changed state and then a heartbeat if one is due.
void Server::RunPublisher() {
  auto nextHeartbeat = Clock::now() + kHeartbeatEvery;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Once a second at least, for the connections slow with their headers.
    auto until = std::min(nextHeartbeat, Clock::now() + std::chrono::seconds(1));
    // A command parked during the wait is not in this minimum yet. Its deadline is two seconds off
    // and the wait lasts one at most, so the next round still sees it in time.
    for (const auto& [id, waiter] : waiters_) until = std::min(until, waiter.deadline);
    wake_.wait_until(lock, until, [this] { return stopping_ || stateChanged_; });
    if (stopping_) break;
    const auto now = Clock::now();
    CutSlowHeaders(now);
    for (auto it = waiters_.begin(); it != waiters_.end();) {
      if (now < it->second.deadline) {
        ++it;
        continue;
      }
      // Not taken in time (a dialog holds the operator's screen): it is withdrawn, so
      // that it does not happen later after all.
      const std::uint64_t id = it->first;
      std::erase_if(pending_, [id](const PendingCommand& c) { return c.id == id; });
      it->second.request->answered = true;
      it->second.request->outcome = {503, "the timer is busy (a dialog is open): try again"};
      MHD_resume_connection(it->second.connection);
      it = waiters_.erase(it);
    }
    if (stateChanged_) {
      // Cleared before the lock is let go: a Publish during the hub call sets it again, and the
      // next round sends that state too.
      stateChanged_ = false;
      const MatchState state = published_;
      const std::uint64_t sequence = ++sequence_;
      // The hub works on a copy without mutex_, so the frame and new commands are not held up
      // while the JSON is built and passed on.
      lock.unlock();
      hub_.SetState(StateJson(state, sequence), sequence);
      lock.lock();
    }
    if (now >= nextHeartbeat) {
      // Counted from now and not from the missed time, so a delay does not lead to a burst of
      // heartbeats.
      nextHeartbeat = now + kHeartbeatEvery;
      lock.unlock();
      hub_.Heartbeat();
      lock.lock();
    }
  }
}

MHD_Result Server::OnRequest(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char*, size_t* uploadSize,
                             void** context) {
  auto* server = static_cast<Server*>(self);
  auto* request = static_cast<Request*>(*context);
  // The library calls this several times per request: first with the headers alone, when the
  // context is still null, then for any body, then once more at its end. Only the first call goes
  // to Route.
  if (request == nullptr) {
    {
      const std::lock_guard lock(server->arrivingMutex_);
      // The headers are complete, so CutSlowHeaders must no longer touch this connection, however
      // long its answer or stream takes.
      server->arriving_.erase(connection);
    }
    request = new Request;
    *context = request;
    return server->Route(connection, url, method, *request);
  }
  // A body is read and thrown away: no route takes one.
  if (*uploadSize != 0) {
    // The sum runs over all the calls: pieces of 1000 and 100 bytes make 1100, and MHD_NO then
    // closes the connection. Setting *uploadSize to zero tells the library the piece was used up.
    request->bodyBytes += *uploadSize;
    *uploadSize = 0;
    return request->bodyBytes > kMaxBodyBytes ? MHD_NO : MHD_YES;
  }
  // Reached for a command once its connection has been resumed, by Answer, by its deadline or by
  // the destructor.
  if (request->kind == Request::Kind::kCommand && request->answered) {
    const CommandOutcome& outcome = request->outcome;
    if (outcome.status == 200) {
      return Send(connection, 200, "{\"ok\":true,\"message\":" + JsonText(outcome.message) + "}\n",
                  "application/json; charset=utf-8");
    }
    return SendError(connection, static_cast<unsigned>(outcome.status), outcome.message);
  }
  return MHD_YES;
}

void Server::OnCompleted(void* self, MHD_Connection* connection, void** context,
                         MHD_RequestTerminationCode code) {
  // Comes before the test of the code, because the request has to be freed however it ended.
  delete static_cast<Request*>(*context);
  *context = nullptr;
  if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK) return;
  // Kept alive: the next request's headers are timed afresh.
  auto* server = static_cast<Server*>(self);
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (info == nullptr) return;
  const std::lock_guard lock(server->arrivingMutex_);
  server->arriving_[connection] = {info->connect_fd, Clock::now()};
}

void Server::OnConnection(void* self, MHD_Connection* connection, void**,
                          MHD_ConnectionNotificationCode code) {
  auto* server = static_cast<Server*>(self);
  // A new connection is timed from here. On closing, its entry goes if it still has one; erasing a
  // missing key does nothing.
  const std::lock_guard lock(server->arrivingMutex_);
  if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    server->arriving_.erase(connection);
    return;
  }
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (info != nullptr) server->arriving_[connection] = {info->connect_fd, Clock::now()};
}

void Server::CutSlowHeaders(Clock::time_point now) {
  const std::lock_guard lock(arrivingMutex_);
  for (auto it = arriving_.begin(); it != arriving_.end();) {
    // The publisher comes by about once a second, so a connection is cut some 10 to 11 seconds
    // after its time began.
    if (now - it->second.since < kHeadersWithin) {
      ++it;
      continue;
    }
    CutConnection(it->second.socket);
    it = arriving_.erase(it);
  }
}

// Runs once per request and either queues a response or leaves the connection suspended. The Host
// and body checks stand before every route, so a command cannot get past them.
MHD_Result Server::Route(MHD_Connection* connection, const std::string& path,
                         const std::string& method, Request& request) {
  // Two Host headers: which one a proxy in between went by is anyone's guess.
  int hosts = 0;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &CountHost, &hosts);
  if (hosts > 1) return SendError(connection, 400, "more than one Host header");
  const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host");
  // HTTP/1.0 may leave it out; a browser never does.
  if (host != nullptr && !HostAllowed(host, allowedHosts_)) {
    return SendError(connection, 421, "this server answers to its own addresses only");
  }
  const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
  // A body of no announced length (chunked) could only be measured after a command had
  // been carried out.
  const bool chunked =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding") != nullptr;
  if (chunked || (length != nullptr && std::strtoull(length, nullptr, 10) > kMaxBodyBytes)) {
    return SendError(connection, 413, "no route takes a body");
  }

  const bool read = method == "GET" || method == "HEAD";
  static constexpr std::string_view kCommandPrefix = "/api/command/";
  if (path.starts_with(kCommandPrefix)) {
    if (method != "POST") return SendError(connection, 405, "commands are sent with POST");
    return Command(connection, path.substr(kCommandPrefix.size()), request);
  }
  if (!read) return SendError(connection, 405, "only GET and HEAD here");

  if (path == "/api/state") {
    std::string json;
    {
      // latest_ and sequence_ are copied under one lock, but the sending is done outside it.
      // latest_ can be ahead of the state the streams last got.
      const std::lock_guard lock(mutex_);
      json = StateJson(latest_, sequence_);
    }
    return Send(connection, 200, json + "\n", "application/json; charset=utf-8");
  }
  if (path == "/api/events") return OpenStream(connection);
  if (path == "/matches.csv") return SendMatches(connection);

  std::string name;
  if (path == "/") {
    name = "index.html";
  } else if (path == "/overlay") {
    name = "overlay.html";
  } else if (path == "/remote") {
    name = "remote.html";
  } else if (path == "/results") {
    name = "results.html";
  } else if (path.starts_with("/web/")) {
    // Drops "/web/": "/web/a.css" gives "a.css". "/web/x/a.css" gives "x/a.css", whose slash
    // SafeName refuses, and the emptied name ends in the 404 below.
    name = path.substr(5);
    if (!WebFiles::SafeName(name)) name.clear();
  }
  const WebFile* file = name.empty() ? nullptr : files_.Find(name);
  if (file == nullptr) {
    return Send(connection, 404, "Not found\n", "text/plain; charset=utf-8");
  }
  return SendFile(connection, *file, name.ends_with(".ttf") || name.ends_with(".otf"));
}

// Checks the PIN, parses, then parks the connection until the frame answers. As the PIN comes
// first, an unknown command with a wrong PIN gets 401 and not 404.
MHD_Result Server::Command(MHD_Connection* connection, const std::string& name, Request& request) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  const std::string address = AddressText(info != nullptr ? info->client_addr : nullptr);
  const char* header = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Quillmoor-Pin");
  const char* query = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "pin");
  // The header wins over the query argument, even when the header is empty.
  const std::string given = header != nullptr ? header : (query != nullptr ? query : "");
  switch (pins_.Check(address, given, Clock::now())) {
    case PinGuard::Verdict::kShutOut:
      return SendError(connection, 429, "too many wrong PINs: wait a minute");
    case PinGuard::Verdict::kWrong:
      return SendError(connection, 401,
                       given.empty() ? "the PIN is missing (X-Quillmoor-Pin)" : "wrong PIN");
    case PinGuard::Verdict::kAccepted:
      break;
  }

  // The library has split the query into arguments; ours is put back together from
  // the ones commands read, so that one parser decides.
  std::string queryText;
  // Each byte of a value is escaped, so an '&' or '=' in it cannot be taken for a separator:
  // team=red and delta=-5 become "team=%72%65%64&delta=%2D%35".
  for (const char* key : {"team", "delta"}) {
    const char* value = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, key);
    if (value == nullptr) continue;
    if (!queryText.empty()) queryText += '&';
    queryText += key;
    queryText += '=';
    for (const char* c = value; *c != '\0'; ++c) {
      char escaped[4];
      // Without the cast a byte above 127 could be negative and print as eight hex digits; the
      // buffer holds just '%', two digits and the closing zero.
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(*c));
      queryText += escaped;
    }
  }
  const ParsedCommand parsed = ParseCommand(name, queryText);
  if (!parsed.command) {
    return SendError(connection, static_cast<unsigned>(parsed.status), parsed.error);
  }

  request.kind = Request::Kind::kCommand;
  // Held to the end of the function, so neither Answer nor the publisher can resume the connection
  // before it has been suspended.
  const std::lock_guard lock(mutex_);
  if (stopping_) return SendError(connection, 503, "the program is ending");
  request.commandId = nextCommandId_++;
  pending_.push_back({request.commandId, *parsed.command});
  // The pointer to the request stays good while it waits: OnCompleted frees it, and the library
  // does not complete a suspended connection.
  waiters_[request.commandId] = {connection, &request, Clock::now() + kCommandWaitsAtMost};
  MHD_suspend_connection(connection);
  wake_.notify_one();
  return MHD_YES;
}

MHD_Result Server::SendMatches(MHD_Connection* connection) {
  std::string csv;
  // An unset callback and one that returns false both give the 404. It runs on the library's only
  // thread, so a slow read delays every connection.
  if (!options_.readMatches || !options_.readMatches(csv)) {
    return Send(connection, 404, "No match is on record yet.\n", "text/plain; charset=utf-8");
  }
  MHD_Response* response =
      MHD_create_response_from_buffer(csv.size(), csv.data(), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", "text/csv; charset=utf-8");
  MHD_add_response_header(response, "Content-Disposition", "inline; filename=\"Matches.csv\"");
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return result;
}

// The connection serves as the hub's handle: it comes back through the suspend and resume
// callbacks set in the constructor.
MHD_Result Server::OpenStream(MHD_Connection* connection) {
  EventHub::Stream* stream = hub_.Open(connection);
  if (stream == nullptr) return SendError(connection, 503, "too many event streams open");
  auto* context = new StreamContext{this, &hub_, stream};
  // With the size unknown, the body goes on until ReadStream reports the end. From here the
  // response owns the context and calls FreeStream when it is destroyed.
  MHD_Response* response = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, 4096, &Server::ReadStream, context, &Server::FreeStream);
  if (response == nullptr) {
    // No response took over the context, so the stream is closed and freed by hand.
    FreeStream(context);
    return MHD_NO;
  }
  MHD_add_response_header(response, "Content-Type", "text/event-stream; charset=utf-8");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return result;
}

ssize_t Server::ReadStream(void* stream, uint64_t, char* buffer, size_t max) {
  auto* context = static_cast<StreamContext*>(stream);
  std::size_t produced = 0;
  switch (context->hub->Read(*context->stream, buffer, max, produced)) {
    case EventHub::ReadResult::kBytes:
      return static_cast<ssize_t>(produced);
    case EventHub::ReadResult::kParked:
      // Zero means nothing for now, not the end: the library keeps the response open and asks
      // again later.
      return 0;
    case EventHub::ReadResult::kEnded:
      break;
  }
  return MHD_CONTENT_READER_END_OF_STREAM;
}

// Closes the stream before its context is deleted. This is also how the hub learns that a client
// has gone away.
void Server::FreeStream(void* stream) {
  auto* context = static_cast<StreamContext*>(stream);
  context->hub->Close(context->stream);
  delete context;
}

// The program-wide server, like the kit's own state: started and stopped from the
// frame's thread only.
std::mutex serverMutex;
// Guarded by serverMutex, as lastError is. No method of Server takes that mutex, so calling them
// while holding it cannot lock in a circle.
std::unique_ptr<Server> server;
std::string lastError;

}  // namespace

bool Start(const ServerOptions& options) {
  // The old server must be gone first, or it would still hold its port and the new one would move
  // to the next. If the start then fails, no server is running.
  Stop();
  auto candidate = std::make_unique<Server>(options);
  std::string error;
  if (!candidate->Listen(error)) {
    const std::lock_guard lock(serverMutex);
    lastError = error;
    return false;
  }
  const std::lock_guard lock(serverMutex);
  server = std::move(candidate);
  lastError.clear();
  return true;
}

void Stop() {
  std::unique_ptr<Server> old;
  {
    const std::lock_guard lock(serverMutex);
    // Only the pointer moves under the lock. The destructor runs when the function returns, so its
    // wait for the streams does not block other callers of serverMutex.
    old = std::move(server);
  }
}

bool IsRunning() {
  const std::lock_guard lock(serverMutex);
  return server != nullptr;
}

int Port() {
  const std::lock_guard lock(serverMutex);
  return server != nullptr ? server->port() : 0;
}

bool LanOn() {
  const std::lock_guard lock(serverMutex);
  return server != nullptr && server->lan();
}

std::string LastError() {
  const std::lock_guard lock(serverMutex);
  return lastError;
}

std::vector<std::string> HostAddresses() { return LocalIpv4Addresses(); }

void Publish(const MatchState& state) {
  const std::lock_guard lock(serverMutex);
  // With no server running the state is dropped, not kept for the next start.
  if (server != nullptr) server->Publish(state);
}

std::vector<PendingCommand> TakeCommands() {
  const std::lock_guard lock(serverMutex);
  return server != nullptr ? server->TakeCommands() : std::vector<PendingCommand>{};
}

void Answer(std::uint64_t id, const CommandOutcome& outcome) {
  const std::lock_guard lock(serverMutex);
  if (server != nullptr) server->Answer(id, outcome);
}

}  // namespace web

namespace web {

// Counts the clients still without an answer, so a command the frame has taken is included until
// Answer or its deadline.
std::size_t CommandsWaiting() {
  const std::lock_guard lock(serverMutex);
  return server != nullptr ? server->Waiting() : 0;
}

}  // namespace web
