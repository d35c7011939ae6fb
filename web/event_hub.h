// Fans the match state out to the event streams (Server-Sent Events). Each stream is
// written only when its client can take more; a stream with nothing to send is parked
// (its connection suspended) until the state changes or a heartbeat is due. A slow
// client never piles up events: it is sent the newest state once it reads again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>

namespace web {

class EventHub {
 public:
  struct Stream {
    void* connection = nullptr;
    std::uint64_t sentSequence = 0;
    std::uint64_t sentHeartbeat = 0;
    bool parked = false;
    std::string outgoing;
    std::size_t written = 0;
  };
  // Park and wake are the server's suspend and resume of a connection. Both are called
  // with the hub's lock held, so that a stream is never woken before it is parked.
  EventHub(std::function<void(void*)> park, std::function<void(void*)> wake)
      : park_(std::move(park)), wake_(std::move(wake)) {}

  // Null when kMaxStreams are open already.
  Stream* Open(void* connection);
  void Close(Stream* stream);

  enum class ReadResult { kBytes, kParked, kEnded };
  // Fills `buffer` with what the stream sends next; kParked when there is nothing.
  ReadResult Read(Stream& stream, char* buffer, std::size_t max, std::size_t& produced);

  // A new state for everyone: the JSON text of one event.
  void SetState(const std::string& json, std::uint64_t sequence);
  void Heartbeat();
  // Ends every stream: each is woken and ends at its next read.
  void EndAll();
  std::size_t StreamCount() const;

  static constexpr std::size_t kMaxStreams = 64;

 private:
  void WakeAll();

  std::function<void(void*)> park_;
  std::function<void(void*)> wake_;
  mutable std::mutex mutex_;
  std::list<Stream> streams_;
  std::string json_;
  std::uint64_t sequence_ = 0;
  std::uint64_t heartbeat_ = 0;
  bool ending_ = false;
};

}  // namespace web
