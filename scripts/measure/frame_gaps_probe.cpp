// The real program with one probe, for scripts/measure/windows_frames_and_cpu.sh: linked
// with --wrap=_ZN3kit7PresentEv (kit::Present, called once a frame by the frame loop,
// also when the picture did not change and nothing reaches the window), it writes the
// time of every frame (seconds, from a steady clock) to the file named by PROBE_LOG, one
// a line, flushed every 30 frames so that the log survives the program being stopped.
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" {

int __real__ZN3kit7PresentEv();

int __wrap__ZN3kit7PresentEv() {
  const int result = __real__ZN3kit7PresentEv();
  static std::FILE* log = [] {
    const char* path = std::getenv("PROBE_LOG");
    return path != nullptr ? std::fopen(path, "w") : nullptr;
  }();
  static int frames = 0;
  if (log == nullptr) return result;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(log, "%.6f\n", std::chrono::duration<double>(now).count());
  if (++frames % 30 == 0) std::fflush(log);
  return result;
}

}  // extern "C"
