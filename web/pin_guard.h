// The PIN commands need, and the limit on guessing it: more than five wrong PINs from
// one address within a minute shut that address out for a minute.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace web {

// Compares in time that depends only on the lengths, not on where the texts differ.
bool PinsMatch(std::string_view given, std::string_view pin);

class PinGuard {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Verdict { kAccepted, kWrong, kShutOut };

  explicit PinGuard(std::string pin) : pin_(std::move(pin)) {}
  // `given` is empty when the request carried none: that counts as a wrong one.
  Verdict Check(const std::string& address, std::string_view given, Clock::time_point now);

  static constexpr int kWrongAllowed = 5;
  static constexpr std::chrono::seconds kWindow{60};
  static constexpr std::chrono::seconds kShutOutFor{60};
  // Addresses remembered at most: a flood of made-up ones cannot eat the memory.
  static constexpr std::size_t kAddressesKept = 4096;

 private:
  struct Record {
    std::deque<Clock::time_point> wrong;  // within the last window
    Clock::time_point shutOutUntil{};
  };
  void Forget(Clock::time_point now);

  std::mutex mutex_;
  std::string pin_;
  std::map<std::string, Record> records_;
};

}  // namespace web
