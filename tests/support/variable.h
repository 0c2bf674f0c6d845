// Sets a variable of the test process, or removes it when the value is nullptr (on Windows an
// empty value removes it).
#pragma once

#include <cstdlib>

namespace tarvik::testsupport {

inline void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value == nullptr ? "" : value);
#else
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
#endif
}

}  // namespace tarvik::testsupport
