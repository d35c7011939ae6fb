// Inside the kit: the sound libraries below SDL keep their complaints to themselves; the
// kit says in one line of its own that there is no sound device.
#pragma once

namespace kit::detail {

// Before SDL's audio starts. Safe to call more than once.
void QuietenAudioDriverMessages();

}  // namespace kit::detail
