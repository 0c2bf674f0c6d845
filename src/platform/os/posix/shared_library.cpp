/*
 * Opens a shared library and looks up its symbols, remembering the first one missing.
 */
#include "platform/os/shared_library.h"

#include <dlfcn.h>

namespace tarvik::os {

Result<SharedLibrary> SharedLibrary::Open(const char* soname) {
  // RTLD_NODELETE keeps the code mapped even after a dlclose, so pointers taken from it stay
  // valid.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* why = dlerror();
    return Fail("cannot load {}: {}", soname, why ? why : "unknown");
  }
  return SharedLibrary(handle, soname);
}

void* SharedLibrary::symbol(const char* name) {
  void* found = dlsym(handle_, name);
  if (found == nullptr && missing_ == nullptr) missing_ = name;
  return found;
}

}  // namespace tarvik::os
