// The real program with one probe, for scripts/measure/windows_frames_and_cpu.sh: linked
// with --wrap=SDL_RenderPresent, it writes the time of every presented frame (seconds,
// from a steady clock) to the file named by PROBE_LOG, one a line, flushed every
// second's worth of frames so that the log survives the program being stopped.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

extern "C" {

void __real_SDL_RenderPresent(SDL_Renderer* renderer);

void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  __real_SDL_RenderPresent(renderer);
  static std::FILE* log = [] {
    const char* path = std::getenv("PROBE_LOG");
    return path != nullptr ? std::fopen(path, "w") : nullptr;
  }();
  static int frames = 0;
  if (log == nullptr) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(log, "%.6f\n", std::chrono::duration<double>(now).count());
  if (++frames % 30 == 0) std::fflush(log);
}

}  // extern "C"
