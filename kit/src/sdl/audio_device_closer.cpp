/*
 * Close queues devices under the mutex, the worker in Run closes them oldest first, and Finish
 * joins it once the queue is drained.
 */
#include "sdl/audio_device_closer.h"

namespace kit::detail {

void AudioDeviceCloser::Close(SDL_AudioDeviceID device) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    pending_.push_back(device);
  }
  if (!thread_.joinable()) {
    // Still true from an earlier Finish; no worker exists yet, so no lock is needed.
    finishing_ = false;
    thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void AudioDeviceCloser::Finish() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    finishing_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void AudioDeviceCloser::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return finishing_ || !pending_.empty(); });
    if (pending_.empty()) return;  // finishing, and nothing left to close
    const SDL_AudioDeviceID device = pending_.front();
    pending_.pop_front();
    // Unlocked during the slow close, so Close can queue another device without waiting.
    lock.unlock();
    SDL_CloseAudioDevice(device);
    lock.lock();
  }
}

}  // namespace kit::detail
