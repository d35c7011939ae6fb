// Inside the kit: the program's own name, for the messages it prints.
#pragma once

namespace kit::detail {

// The file name the program was started by, without its folder ("quillmoor").
const char* ProgramName();

}  // namespace kit::detail
