// This process's environment, set the same way on Linux and Windows.
#pragma once

namespace testing_support {

// Sets or (with nullptr) removes a variable.
void SetEnvironment(const char* name, const char* value);

}  // namespace testing_support
