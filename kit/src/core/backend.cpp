// Which backend the kit talks to.
#include "core/backend.h"

namespace kit::detail {
namespace {
Backend* g_inPlace = nullptr;
}

void UseBackend(Backend* backend) { g_inPlace = backend; }

Backend& ActiveBackend() {
  if (g_inPlace != nullptr) return *g_inPlace;
  static const std::unique_ptr<Backend> sdl = MakeSdlBackend();
  return *sdl;
}

}  // namespace kit::detail
