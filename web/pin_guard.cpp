/*
 * Checks come in a fixed order: a current shut-out, then the PIN, then the count of wrong ones.
 * Only a wrong PIN creates or extends a record, and the caller supplies the time.
 */
#include "web/pin_guard.h"

namespace web {

bool PinsMatch(std::string_view given, std::string_view pin) {
  if (given.size() != pin.size() || pin.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < pin.size(); ++i) {
    // Differing bits are collected over the full length instead of stopping at the first mismatch.
    difference |= static_cast<unsigned char>(given[i] ^ pin[i]);
  }
  return difference == 0;
}

// The caller must hold mutex_.
void PinGuard::Forget(Clock::time_point now) {
  for (auto it = records_.begin(); it != records_.end();) {
    Record& record = it->second;
    while (!record.wrong.empty() && now - record.wrong.front() >= kWindow) {
      record.wrong.pop_front();
    }
    if (record.wrong.empty() && now >= record.shutOutUntil) {
      it = records_.erase(it);
    } else {
      ++it;
    }
  }
}

PinGuard::Verdict PinGuard::Check(const std::string& address, std::string_view given,
                                  Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  auto found = records_.find(address);
  if (found != records_.end()) {
    Record& record = found->second;
    if (now < record.shutOutUntil) return Verdict::kShutOut;
    while (!record.wrong.empty() && now - record.wrong.front() >= kWindow) {
      record.wrong.pop_front();
    }
  }
  if (PinsMatch(given, pin_)) return Verdict::kAccepted;

  if (found == records_.end()) {
    // Runs only when the address has no record, so erasing cannot leave `found` pointing at a
    // removed one.
    if (records_.size() >= kAddressesKept) Forget(now);
    // Still full of addresses that are all guessing: the newcomer waits like them.
    if (records_.size() >= kAddressesKept) return Verdict::kShutOut;
    found = records_.emplace(address, Record{}).first;
  }
  Record& record = found->second;
  record.wrong.push_back(now);
  // With five allowed, the sixth wrong PIN at second 5 shuts out until second 65, when a try is
  // accepted again. Clearing the list starts the count afresh afterwards.
  if (record.wrong.size() > static_cast<std::size_t>(kWrongAllowed)) {
    record.shutOutUntil = now + kShutOutFor;
    record.wrong.clear();
    return Verdict::kShutOut;
  }
  return Verdict::kWrong;
}

}  // namespace web
