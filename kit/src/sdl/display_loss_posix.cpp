// X11: Xlib calls its I/O error handler when the connection to the display breaks, and
// ends the process with exit() when the handler returns. Ours never returns.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/program_name.h"
#include "sdl/display_loss.h"

namespace kit::detail {
namespace {

void (*gStopSound)() = nullptr;

int OnDisplayLost(void* /*display*/) {
  if (gStopSound != nullptr) gStopSound();
  std::fprintf(stderr, "%s: the display was lost\n", ProgramName());
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void EndProcessWhenDisplayIsLost(const char* videoDriver, void (*stopSound)()) {
  if (videoDriver == nullptr || std::strcmp(videoDriver, "x11") != 0) return;
  // SDL has loaded Xlib itself; the program does not link it, so it is looked up in
  // the process rather than loaded.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set != nullptr) {
    gStopSound = stopSound;
    set(OnDisplayLost);
  }
  dlclose(xlib);  // only drops the count taken above: SDL keeps Xlib loaded
}

}  // namespace kit::detail
