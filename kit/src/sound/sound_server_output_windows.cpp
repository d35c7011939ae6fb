// Windows' audio service needs no asking: its drivers in SDL meet a machine without an
// output by failing to open, which the kit retries.
#include "sound/sound_server_output.h"

namespace kit::detail {

bool SoundServerLacksOutput() { return false; }

}  // namespace kit::detail
