// ALSA prints its complaints to stderr through a handler of its own, whichever program
// loaded it: on a machine without a sound card, eight lines of "Unknown PCM default"
// before SDL gives up. SDL loads libasound itself when it tries ALSA; loaded here first
// with a silent handler, it is that same library SDL then gets.
#include <dlfcn.h>

#include "sound/audio_driver_messages.h"

namespace kit::detail {
namespace {

// snd_lib_error_handler_t
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietenAudioDriverMessages() {
  static bool done = false;
  if (done) return;
  done = true;
  // Kept loaded for good, so that SDL's own dlopen finds it with the handler in place.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;  // no ALSA here: nothing to quieten
  auto setHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(IgnoreAlsaError);
}

}  // namespace kit::detail
