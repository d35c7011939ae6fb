// Inside the kit: objects the program names by a small int handle.
#pragma once

#include <climits>
#include <cstddef>
#include <map>
#include <utility>

namespace kit::detail {

// Handles count up from 1. Programs make and delete handles every frame for weeks, so
// the count wraps from INT_MAX back to 1, skipping handles still in use: a handle is
// never 0 or negative and never names two live objects. Until the count wraps, a
// deleted handle is not handed out again.
template <class T>
class HandleTable {
 public:
  using Map = std::map<int, T>;

  int Add(T value) {
    while (items_.count(next_) > 0) Advance();
    const int handle = next_;
    Advance();
    items_.emplace(handle, std::move(value));
    return handle;
  }

  T* Find(int handle) {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
  }
  const T* Find(int handle) const {
    auto it = items_.find(handle);
    return it == items_.end() ? nullptr : &it->second;
  }

  bool Remove(int handle) { return items_.erase(handle) > 0; }

  // Takes every object out, for the caller to free where it chooses (outside a lock).
  // The count goes on, so a handle kept from before never names a later object.
  Map TakeAll() { return std::exchange(items_, Map{}); }
  void Clear() { items_.clear(); }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  // (handle, object) pairs in handle order.
  typename Map::iterator begin() { return items_.begin(); }
  typename Map::iterator end() { return items_.end(); }
  typename Map::const_iterator begin() const { return items_.begin(); }
  typename Map::const_iterator end() const { return items_.end(); }

  // Lets a test bring the count near its wrap. A value below 1 starts over at 1.
  void SetNextForTest(int handle) { next_ = handle < 1 ? 1 : handle; }

 private:
  void Advance() { next_ = next_ == INT_MAX ? 1 : next_ + 1; }

  Map items_;
  int next_ = 1;
};

}  // namespace kit::detail
