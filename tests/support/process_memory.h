// How much memory this process holds, read the way its system tells it.
#pragma once

namespace testing_support {

// Resident memory (the working set on Windows) in KiB; -1 when it cannot be read.
long long ResidentMemoryKiB();

}  // namespace testing_support
