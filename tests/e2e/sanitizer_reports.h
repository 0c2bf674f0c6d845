// A sanitized build's reports in what a program wrote to its standard error. The confined script
// host has no other way out for them (it may open no file), and its parent only sees it end, so
// the tests read the game process's standard error, which the host shares.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace tarvik::e2e {

// The report lines of `err`, one a line; empty when there are none.
inline std::string SanitizerReports(std::string_view err) {
  std::string found;
  std::istringstream lines{std::string(err)};
  for (std::string line; std::getline(lines, line);) {
    const bool sanitizer =
        line.find("Sanitizer") != std::string::npos && line.find("ERROR: ") != std::string::npos;
    if (sanitizer || line.find(": runtime error: ") != std::string::npos) found += line + "\n";
  }
  return found;
}

}  // namespace tarvik::e2e
