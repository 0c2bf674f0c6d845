// The two typefaces carried inside the program: the display face (a serif of capitals with a
// weight axis from 400 to 900) and the text face (a sans-serif with a weight axis from 100 to
// 900). Both are under the SIL Open Font License.
#pragma once

#include <memory>

#include "foundation/error/error.h"
#include "platform/font/font.h"

namespace tarvik::font {

struct Typefaces {
  std::shared_ptr<const Font> Display;
  std::shared_ptr<const Font> Text;
};

// Parses both fonts; call once at start and keep the result. A font that does not parse is
// an error the program cannot go on without.
Result<Typefaces> LoadBuiltin();

}  // namespace tarvik::font
