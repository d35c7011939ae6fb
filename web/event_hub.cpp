/*
 * Decides at each read whether a stream gets the newest state, a heartbeat or nothing. Publishing
 * only stores the JSON or raises a counter and wakes parked streams; the event text is built
 * later, when a stream reads and its own counters differ from the hub's. One mutex guards the
 * streams and these counters.
 */
#include "web/event_hub.h"

#include <algorithm>
#include <cstring>

namespace web {

EventHub::Stream* EventHub::Open(void* connection) {
  const std::lock_guard lock(mutex_);
  if (ending_ || streams_.size() >= kMaxStreams) return nullptr;
  // A std::list never moves its elements, so the pointer handed out stays valid until Close, which
  // finds the stream by that address.
  Stream& stream = streams_.emplace_back();
  stream.connection = connection;
  // The first read sends the state as it is and a later heartbeat only.
  stream.sentHeartbeat = heartbeat_;
  return &stream;
}

void EventHub::Close(Stream* stream) {
  const std::lock_guard lock(mutex_);
  streams_.remove_if([stream](const Stream& s) { return &s == stream; });
}

EventHub::ReadResult EventHub::Read(Stream& stream, char* buffer, std::size_t max,
                                    std::size_t& produced) {
  produced = 0;
  const std::lock_guard lock(mutex_);
  if (ending_) return ReadResult::kEnded;
  // A new event is chosen only after the last one is fully written, so none is cut short: 40 bytes
  // with a max of 16 go out as 16, 16 and 8.
  if (stream.written == stream.outgoing.size()) {
    stream.outgoing.clear();
    stream.written = 0;
    if (stream.sentSequence != sequence_) {
      stream.outgoing = "event: state\ndata: " + json_ + "\n\n";
      stream.sentSequence = sequence_;
      // A state sent is as good as a heartbeat.
      stream.sentHeartbeat = heartbeat_;
    } else if (stream.sentHeartbeat != heartbeat_) {
      stream.outgoing = "event: heartbeat\ndata: {}\n\n";
      stream.sentHeartbeat = heartbeat_;
    } else {
      stream.parked = true;
      park_(stream.connection);
      return ReadResult::kParked;
    }
  }
  produced = std::min(max, stream.outgoing.size() - stream.written);
  std::memcpy(buffer, stream.outgoing.data() + stream.written, produced);
  stream.written += produced;
  return ReadResult::kBytes;
}

// Callers must already hold mutex_.
void EventHub::WakeAll() {
  for (Stream& stream : streams_) {
    if (!stream.parked) continue;
    stream.parked = false;
    wake_(stream.connection);
  }
}

void EventHub::SetState(const std::string& json, std::uint64_t sequence) {
  const std::lock_guard lock(mutex_);
  json_ = json;
  // New streams start at sequence 0, so a state published under 0 would count as already sent.
  sequence_ = sequence;
  WakeAll();
}

void EventHub::Heartbeat() {
  const std::lock_guard lock(mutex_);
  ++heartbeat_;
  WakeAll();
}

void EventHub::EndAll() {
  const std::lock_guard lock(mutex_);
  ending_ = true;
  WakeAll();
}

std::size_t EventHub::StreamCount() const {
  const std::lock_guard lock(mutex_);
  return streams_.size();
}

}  // namespace web
