/*
 * Judges base-relative paths by their spelling. Editable narrows step by step: a well-formed path,
 * not the repository's, then base.toml or one of the known folders, outside the map folders, with
 * a known extension; the first step that decides ends the check. MapFile is a separate test that
 * reads a map number out of a path and gives nothing for any other path.
 */
#include "creator/studio/paths.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/files/path.h"
#include "foundation/text/quote.h"
#include "model/base/listing.h"

namespace tarvik::studio {

namespace {

constexpr std::array<std::string_view, 8> kFolders = {"rules", "scripts", "server", "client",
                                                      "ui",    "text",    "shared", "schema"};
constexpr std::array<std::string_view, 6> kExtensions = {".toml", ".lua", ".luau", ".json", ".md", ".txt"};

// Changes A to Z only, byte by byte, so UTF-8 letters beyond ASCII pass through whole and the
// locale plays no part.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// A clean relative path, judged on "/" alone whatever the system's separator is.
bool clean(std::string_view path) {
  if (path.empty() || path.starts_with('/') || path == ".." || path.starts_with("../")) return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  // A path that CleanSlash would alter is refused, not corrected.
  return files::CleanSlash(path) == path;
}

template <size_t N>
std::string joined(const std::array<std::string_view, N>& items, std::string_view after) {
  std::string out;
  for (const std::string_view item : items) {
    if (!out.empty()) out += ", ";
    out += item;
    out += after;
  }
  return out;
}

}  // namespace

std::string ExtensionOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Searched after the last slash only, so a dot in a folder's name, as in "v1.2/readme", gives no
  // extension.
  const size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string() : lower(last.substr(dot));
}

Result<void> Editable(std::string_view path) {
  if (!clean(path)) return Fail("{} no es una ruta de la base", text::Quote(path));
  if (base::RepositoryFile(path)) return Fail("{} es del repositorio, no del juego", path);
  // Accepted before the folder test, which a path without a slash fails.
  if (path == "base.toml") return {};
  const size_t slash = path.find('/');
  const std::string_view first = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  if (first.empty() || std::find(kFolders.begin(), kFolders.end(), first) == kFolders.end()) {
    return Fail("{}: Studio edita lo que está en {} y base.toml", path, joined(kFolders, "/"));
  }
  // Folded so that "server/Maps/1.json" is refused too, as it names the same file where the file
  // system ignores case.
  const std::string folded = lower(path);
  if (folded.starts_with("server/maps/") || folded.starts_with("shared/maps/")) {
    return Fail("{}: los mapas se hacen con sus herramientas, no a mano", path);
  }
  const std::string extension = ExtensionOf(path);
  if (std::find(kExtensions.begin(), kExtensions.end(), extension) == kExtensions.end()) {
    return Fail("{}: Studio edita archivos {}", path, joined(kExtensions, ""));
  }
  return {};
}

std::optional<MapName> MapFile(std::string_view path) {
  struct Form {
    std::string_view prefix, suffix;
    bool shared;
  };
  static constexpr std::array<Form, 2> kForms = {Form{"shared/maps/", ".map", true},
                                                 Form{"server/maps/", ".json", false}};
  for (const Form& form : kForms) {
    if (!path.starts_with(form.prefix) || !path.ends_with(form.suffix)) continue;
    // Keeps the unsigned subtraction below from wrapping round.
    if (path.size() < form.prefix.size() + form.suffix.size()) continue;
    const std::string_view digits =
        path.substr(form.prefix.size(), path.size() - form.prefix.size() - form.suffix.size());
    // Five digits reach 99999 at most, so number cannot overflow before the 65535 test. Refusing a
    // leading 0 rules out map 0 and second spellings such as "007".
    if (digits.empty() || digits.size() > 5 || digits.front() == '0') return std::nullopt;
    int64_t number = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (number > 65535) return std::nullopt;
    return MapName{number, form.shared};
  }
  return std::nullopt;
}

}  // namespace tarvik::studio
