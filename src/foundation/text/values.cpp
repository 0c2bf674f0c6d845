/*
 * Appends a record key with an initial a to z raised to upper case; an empty key appends nothing.
 */
#include "foundation/text/values.h"

namespace tarvik::text::detail {

void appendFieldName(std::string& out, std::string_view key) {
  if (key.empty()) return;
  const char first = key[0];
  out += (first >= 'a' && first <= 'z') ? char(first - 'a' + 'A') : first;
  out.append(key.substr(1));
}

}  // namespace tarvik::text::detail
