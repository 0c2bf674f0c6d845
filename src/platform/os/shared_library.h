// Tables of a shared library's functions, for a package that loads the library at its first use so
// that a run which never needs it maps neither it nor the libraries it brings. On Linux the library
// is opened by its soname and each function found by name; elsewhere it is linked as usual and the
// table takes the functions' own addresses. A package lists its functions once, as an X-macro of
// (field, function) pairs, and builds its table from that list:
//
//   #define TARVIK_CURL_FUNCTIONS(X) X(EasyInit, curl_easy_init) X(EasyCleanup, curl_easy_cleanup)
//   struct Curl { TARVIK_CURL_FUNCTIONS(TARVIK_LIBRARY_FIELD) };
//   Result<Curl> open() {
//     return os::LoadTable<Curl>("libcurl.so.4", [](os::SharedLibrary& library, Curl& table) {
//       TARVIK_CURL_FUNCTIONS(TARVIK_LIBRARY_TAKE)
//     });
//   }
//   Result<const Curl*> LoadCurl() { return os::LoadOnce<open>(); }
#pragma once

#include <type_traits>
#include <utility>

#include "foundation/error/error.h"

namespace tarvik::os {

// A library opened for the rest of the run, never closed: handles, callbacks and the library's
// own start-up made from it may outlive whatever asked for it.
class SharedLibrary {
 public:
  // Fails ("cannot load <soname>: <why>") when the system cannot open it.
  static Result<SharedLibrary> Open(const char* soname);

  // The function named `name` into `slot`, or null; the first name missing is kept for Complete.
  template <class F>
  void Find(F*& slot, const char* name) {
    slot = reinterpret_cast<F*>(symbol(name));
  }
  // A function linked into the program, where libraries are not opened at run time.
  template <class F>
  void Linked(F*& slot, F* function) {
    slot = function;
  }
  // Fails ("<soname> has no <name>") when a Find found nothing.
  Result<void> Complete() const {
    if (missing_ != nullptr) return Fail("{} has no {}", soname_, missing_);
    return {};
  }

 private:
  SharedLibrary(void* handle, const char* soname) : handle_(handle), soname_(soname) {}
  void* symbol(const char* name);

  [[maybe_unused]] void* handle_;  // null, and never read, where the libraries are linked
  const char* soname_;
  const char* missing_ = nullptr;
};

// One field of a table: the pointer type of the library's own function of that name.
#define TARVIK_LIBRARY_FIELD(field, function) decltype(&function) field;

// Fills `table.field` from `library`, the two parameters of the function LoadTable calls: by name
// where libraries are opened at run time, else the linked function itself. (The function's name
// stays bare: a library's macros of the same names take arguments.)
#if defined(__linux__)
#define TARVIK_LIBRARY_TAKE(field, function) library.Find(table.field, #function);
#else
#define TARVIK_LIBRARY_TAKE(field, function) library.Linked(table.field, &function);
#endif

// Opens `soname` (on Linux; elsewhere nothing is opened) and has `fill(library, table)` take each
// function into a fresh table. Fails when the library cannot be opened or lacks a function.
template <class Table, class Fill>
Result<Table> LoadTable(const char* soname, Fill fill) {
  TRY(SharedLibrary library, SharedLibrary::Open(soname));
  Table table{};
  fill(library, table);
  TRY_VOID(library.Complete());
  return table;
}

// The result of `make` (a Result of a table), made at the first call in the run and kept, its
// error included: a library that could not be loaded is not tried again.
template <auto make>
auto LoadOnce() -> Result<const typename std::invoke_result_t<decltype(make)>::value_type*> {
  static const auto made = make();
  if (!made) return Fail(made.error());
  return &*made;
}

}  // namespace tarvik::os
