// Windows' sound drivers under SDL print nothing of their own: nothing to quieten.
#include "sound/audio_driver_messages.h"

namespace kit::detail {

void QuietenAudioDriverMessages() {}

}  // namespace kit::detail
