/*
 * Reads one language's TOML file, decodes it into Texts and refuses it unless it holds a notice
 * and every notice has a known tone.
 */
#include "model/texts/texts.h"

#include <algorithm>

#include "foundation/files/caps.h"
#include "foundation/files/confined.h"
#include "foundation/files/file.h"
#include "foundation/text/quote.h"
#include "foundation/toml/toml.h"

namespace tarvik::texts {

Result<Texts> LoadTexts(const files::Path& folder, std::string_view language) {
  // Wrapping adds the prefix but keeps the kind of the error, so a caller can still ask for
  // kNotFound when the language has no file.
  auto wrap = [](const Error& e) { return e.Wrap("texts"); };
  TRY(const std::string bytes,
      files::ReadBeneath(folder, fmt::format("text/{}.toml", language), files::kDataCap)
          .transform_error(wrap));
  TRY(Texts texts, toml::Decode<Texts>(bytes).transform_error(
                       [language](const Error& e) { return Wrapf(e, "texts: {}", language); }));
  // A file with no notices table and one with an empty table both end here.
  if (texts.Notices.empty()) return Fail("texts: no notices");
  for (const auto& [key, notice] : texts.Notices) {
    // The tone is required: a notice that leaves it out has an empty Tone, which is not in kTones
    // and is refused. The map is sorted, so the first bad key in order is the one reported.
    if (std::find(kTones.begin(), kTones.end(), notice.Tone) == kTones.end()) {
      return Fail("texts: notice {} has the tone {} (want one of {})", key, text::Q(notice.Tone),
                  text::List(std::span<const std::string_view>(kTones)));
    }
  }
  return texts;
}

}  // namespace tarvik::texts
