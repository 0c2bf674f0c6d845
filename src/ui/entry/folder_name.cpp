#include "ui/entry/folder_name.h"

namespace tarvik::entry {
namespace {

bool kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

std::string FolderName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inRun = false;
  for (const char c : text) {
    if (kept(c)) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += '_';
      inRun = true;
    }
  }
  // "." and ".." would be the folder itself or the one above it, never a folder of their own.
  if (!out.empty() && out.find_first_not_of('.') == std::string::npos) return "_";
  return out;
}

}  // namespace tarvik::entry
