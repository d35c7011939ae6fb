// Asks the PulseAudio server (PipeWire's pipewire-pulse answers the same protocol) for
// its default output. libpulse is loaded only where it is installed, and only its types
// come from its headers: the program does not link it, and a machine without it simply
// has no such server to ask.
#include <dlfcn.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <chrono>
#include <thread>

#include "sound/sound_server_output.h"

namespace kit::detail {
namespace {

struct Pulse {
  decltype(&pa_mainloop_new) mainloopNew = nullptr;
  decltype(&pa_mainloop_get_api) mainloopApi = nullptr;
  decltype(&pa_mainloop_iterate) mainloopIterate = nullptr;
  decltype(&pa_mainloop_free) mainloopFree = nullptr;
  decltype(&pa_context_new) contextNew = nullptr;
  decltype(&pa_context_connect) contextConnect = nullptr;
  decltype(&pa_context_get_state) contextState = nullptr;
  decltype(&pa_context_get_server_info) serverInfo = nullptr;
  decltype(&pa_context_disconnect) contextDisconnect = nullptr;
  decltype(&pa_context_unref) contextUnref = nullptr;
  decltype(&pa_operation_get_state) operationState = nullptr;
  decltype(&pa_operation_unref) operationUnref = nullptr;
  bool ok = false;
};

template <typename F>
bool Find(void* lib, const char* name, F* f) {
  *f = reinterpret_cast<F>(dlsym(lib, name));
  return *f != nullptr;
}

const Pulse& LoadPulse() {
  static const Pulse pulse = [] {
    Pulse p;
    // Kept loaded for good: SDL's PulseAudio driver loads the same library.
    void* lib = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return p;
    p.ok = Find(lib, "pa_mainloop_new", &p.mainloopNew) &&
           Find(lib, "pa_mainloop_get_api", &p.mainloopApi) &&
           Find(lib, "pa_mainloop_iterate", &p.mainloopIterate) &&
           Find(lib, "pa_mainloop_free", &p.mainloopFree) &&
           Find(lib, "pa_context_new", &p.contextNew) &&
           Find(lib, "pa_context_connect", &p.contextConnect) &&
           Find(lib, "pa_context_get_state", &p.contextState) &&
           Find(lib, "pa_context_get_server_info", &p.serverInfo) &&
           Find(lib, "pa_context_disconnect", &p.contextDisconnect) &&
           Find(lib, "pa_context_unref", &p.contextUnref) &&
           Find(lib, "pa_operation_get_state", &p.operationState) &&
           Find(lib, "pa_operation_unref", &p.operationUnref);
    return p;
  }();
  return pulse;
}

enum class Answer { kWaiting, kOutput, kNoOutput };

void OnServerInfo(pa_context*, const pa_server_info* info, void* answer) {
  const bool none =
      info == nullptr || info->default_sink_name == nullptr || info->default_sink_name[0] == '\0';
  *static_cast<Answer*>(answer) = none ? Answer::kNoOutput : Answer::kOutput;
}

}  // namespace

bool SoundServerLacksOutput() {
  const Pulse& p = LoadPulse();
  if (!p.ok) return false;
  pa_mainloop* loop = p.mainloopNew();
  if (loop == nullptr) return false;
  pa_context* context = p.contextNew(p.mainloopApi(loop), "quillmoor");
  Answer answer = Answer::kWaiting;
  // No server is started for the question; a local server answers within milliseconds,
  // and one that does not answer in time is left to SDL.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  if (context != nullptr &&
      p.contextConnect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
    pa_operation* asked = nullptr;
    bool failed = false;
    while (answer == Answer::kWaiting && !failed && std::chrono::steady_clock::now() < deadline) {
      if (p.mainloopIterate(loop, 0, nullptr) < 0) break;
      const pa_context_state_t state = p.contextState(context);
      if (!PA_CONTEXT_IS_GOOD(state)) failed = true;
      if (state == PA_CONTEXT_READY && asked == nullptr) {
        asked = p.serverInfo(context, OnServerInfo, &answer);
        if (asked == nullptr) failed = true;
      }
      if (answer == Answer::kWaiting && !failed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (asked != nullptr) p.operationUnref(asked);
    p.contextDisconnect(context);
  }
  if (context != nullptr) p.contextUnref(context);
  p.mainloopFree(loop);
  return answer == Answer::kNoOutput;
}

}  // namespace kit::detail
