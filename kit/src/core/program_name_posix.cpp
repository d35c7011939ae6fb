// glibc keeps the name the program was started by.
#include <errno.h>

#include "core/program_name.h"

namespace kit::detail {

const char* ProgramName() { return program_invocation_short_name; }

}  // namespace kit::detail
