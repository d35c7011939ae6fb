/*
 * Overwrites or removes a variable with the C library's setenv and unsetenv.
 */
#include <cstdlib>

#include "support/environment.h"

namespace testing_support {

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace testing_support
