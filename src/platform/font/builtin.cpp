#include "platform/font/builtin.h"

#include "foundation/files/embedded.h"

TARVIK_EMBEDDED(DisplayFont)
TARVIK_EMBEDDED(TextFont)

namespace tarvik::font {
namespace {

Result<std::shared_ptr<const Font>> loadOnly(const files::EmbeddedTree& tree, const char* what) {
  if (tree.Files().size() != 1) {
    return Fail(kBadFont, "font: the program carries {} files for the {} face, not one", tree.Files().size(),
                what);
  }
  const files::EmbeddedFile& file = tree.Files().front();
  return Font::LoadLasting(file.data).transform_error(Wrap(fmt::format("{} face {}", what, file.path)));
}

}  // namespace

Result<Typefaces> LoadBuiltin() {
  TRY(auto display, loadOnly(embedded::DisplayFont(), "display"));
  TRY(auto text, loadOnly(embedded::TextFont(), "text"));
  return Typefaces{std::move(display), std::move(text)};
}

}  // namespace tarvik::font
