/*
 * Turns the lines git writes into Request values, pulling them one by one through the NextLine it
 * is handed. ReadRequest reads one line and picks the kind from it; for a fetch or a push it
 * passes that line on to readBatch, which keeps pulling until the batch ends and checks each line
 * with the function given for its kind. Nothing is kept between calls, and an error leaves the
 * rest of a batch unread.
 */
#include "creator/gitremote/requests.h"

#include <algorithm>

#include "foundation/text/words.h"

namespace tarvik::gitremote {
namespace {

using Kind = Request::Kind;

// A batch of lines that all begin with `word`, the first one already read, up to the empty line
// that ends it (or the input's end). Each line gives its item.
Result<Request> readBatch(Kind kind, std::string_view word, std::string first, const NextLine& next,
                          const std::function<std::optional<std::string>(std::string_view rest)>& item) {
  Request request{.What = kind};
  for (std::optional<std::string> line = std::move(first); line && !line->empty(); line = next()) {
    const std::string_view text = *line;
    std::optional<std::string> got;
    // The word must be followed by a space, so "fetching x" is no fetch line. The size is tested
    // before the character after the word is read.
    if (text.starts_with(word) && text.size() > word.size() && text[word.size()] == ' ') {
      got = item(text.substr(word.size() + 1));
    }
    if (!got) return Fail("git pidió {:?} dentro de un {}", text, word);
    request.Items.push_back(std::move(*got));
  }
  return request;
}

}  // namespace

bool IsObjectID(std::string_view id) {
  return (id.size() == 40 || id.size() == 64) &&
         std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<PushSpec> ParsePushSpec(std::string_view spec) {
  // "+a:b" gives Force, "a" and "b"; ":b" gives an empty Source; "a:" and "a:b:c" give nothing.
  PushSpec parsed;
  parsed.Force = spec.starts_with('+');
  if (parsed.Force) spec.remove_prefix(1);
  const size_t colon = spec.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  parsed.Source = spec.substr(0, colon);
  parsed.Destination = spec.substr(colon + 1);
  if (parsed.Destination.empty() || parsed.Destination.find(':') != std::string::npos) return std::nullopt;
  return parsed;
}

Result<Request> ReadRequest(const NextLine& next) {
  std::optional<std::string> line = next();
  if (!line || line->empty()) return Request{.What = Kind::kEnd};
  const std::string_view text = *line;
  if (text == "capabilities") return Request{.What = Kind::kCapabilities};
  if (text == "list") return Request{.What = Kind::kList};
  if (text == "list for-push") return Request{.What = Kind::kListForPush};
  if (text.starts_with("option ")) {
    const std::string_view rest = text.substr(7);
    // "option NAME VALUE"; a switch that git turns on comes without its value.
    const size_t space = rest.find(' ');
    // With an empty rest, find returns npos rather than 0, so that case needs its own test before
    // the switch form below.
    if (space == 0 || rest.empty()) return Fail("git pidió una opción sin nombre: {:?}", text);
    if (space == std::string_view::npos)
      return Request{.What = Kind::kOption, .Items = {std::string(rest), "true"}};
    // Only the first space splits, so a value keeps its own spaces: "option a b c" gives "a" and
    // "b c".
    return Request{.What = Kind::kOption,
                   .Items = {std::string(rest.substr(0, space)), std::string(rest.substr(space + 1))}};
  }
  if (text.starts_with("fetch ")) {
    // "fetch ID NAME": the name is git's business.
    return readBatch(Kind::kFetch, "fetch", std::move(*line), next, [](std::string_view rest) {
      const auto words = text::SplitWords(rest);
      return words.size() == 2 && IsObjectID(words[0]) ? std::optional<std::string>(words[0]) : std::nullopt;
    });
  }
  if (text.starts_with("push ")) {
    return readBatch(Kind::kPush, "push", std::move(*line), next, [](std::string_view rest) {
      // The spec is parsed only to check it; the item keeps the text as given, with its "+".
      return ParsePushSpec(rest) ? std::optional<std::string>(rest) : std::nullopt;
    });
  }
  return Fail("git pidió {:?}, que este helper no hace", text);
}

}  // namespace tarvik::gitremote
