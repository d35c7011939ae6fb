#include <cstdlib>

#include "support/environment.h"

namespace testing_support {

void SetEnvironment(const char* name, const char* value) {
  // An empty value removes the variable.
  _putenv_s(name, value != nullptr ? value : "");
}

}  // namespace testing_support
