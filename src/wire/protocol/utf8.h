// The UTF-8 check of wire texts: well-formed sequences only, no surrogates, nothing above
// U+10FFFF, no overlong forms.
#pragma once

#include <string_view>

namespace tarvik::protocol {

bool ValidUtf8(std::string_view text);

}  // namespace tarvik::protocol
