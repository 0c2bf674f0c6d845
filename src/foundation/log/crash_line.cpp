#include "foundation/log/crash_line.h"

#include <exception>

namespace tarvik::log {

std::string TerminateLine() {
  std::string line = "fatal: terminate called";
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      line += " after an uncaught exception: ";
      line += error.what();
    } catch (...) {
      line += " after an uncaught exception";
    }
  }
  line += '\n';
  return line;
}

}  // namespace tarvik::log
