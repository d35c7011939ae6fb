// Windows: the program's windows belong to the system itself; there is no connection
// to a display server that can break under the program.
#include "sdl/display_loss.h"

namespace kit::detail {

void EndProcessWhenDisplayIsLost(const char*, void (*)()) {}

}  // namespace kit::detail
