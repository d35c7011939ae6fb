// The kit's least work a frame, for scripts/measure/cpu_idle_screens.sh: a window that
// is cleared and presented, frame after frame, until it is closed. In full screen with
// BARE_FULL_SCREEN set.
#include <cstdlib>

#include "kit/kit.h"

int main() {
  kit::SetWindowTitle("Quillmoor bare window");
  kit::SetWindowed(std::getenv("BARE_FULL_SCREEN") == nullptr);
  if (kit::Start() != 0) return 1;
  while (kit::ProcessMessages() == 0) {
    kit::ClearDrawTarget();
    kit::Present();
  }
  kit::Shutdown();
  return 0;
}
