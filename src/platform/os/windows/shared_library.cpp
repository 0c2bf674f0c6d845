#include "platform/os/shared_library.h"

namespace tarvik::os {

// Here the libraries are linked: a table takes the linked functions and nothing is opened.
Result<SharedLibrary> SharedLibrary::Open(const char* soname) { return SharedLibrary(nullptr, soname); }

void* SharedLibrary::symbol(const char* name) {
  if (missing_ == nullptr) missing_ = name;
  return nullptr;
}

}  // namespace tarvik::os
