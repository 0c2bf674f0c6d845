// A published version of a game: its files with their SHA-256 and size, its parents, author,
// time and message. The version's identifier is the SHA-256 of its canonical JSON bytes, which
// the projects service stores and hands out; the contents of the files never pass through here.
// Messages are Spanish, because they reach the people who publish.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"

namespace tarvik::repos {

struct Author {
  std::string Account;  // the service account
  std::string Name;     // the person's name
  static constexpr auto Fields(auto& f) { return f("account", &Author::Account), f("name", &Author::Name); }
  bool operator==(const Author&) const = default;
};

struct File {
  std::string Path;  // "/"-separated, relative to the game's folder
  std::string SHA256;
  int64_t Size = 0;
  bool Pack = false;  // the content comes from a content pack, not from the project's store
  static constexpr auto Fields(auto& f) {
    return f("path", &File::Path), f("sha256", &File::SHA256), f("size", &File::Size),
           f("pack", &File::Pack, fields::kOmitZero);
  }
  bool operator==(const File&) const = default;
};

struct Manifest {
  std::string Project;  // owner/name
  std::vector<std::string> Parents;
  std::string Message;
  repos::Author Author;
  std::string Time;    // RFC 3339
  std::string Commit;  // the git commit's text, when the version was made from one
  std::vector<File> Files;
  static constexpr auto Fields(auto& f) {
    return f("project", &Manifest::Project), f("parents", &Manifest::Parents),
           f("message", &Manifest::Message), f("author", &Manifest::Author), f("time", &Manifest::Time),
           f("commit", &Manifest::Commit, fields::kOmitZero), f("files", &Manifest::Files);
  }
  bool operator==(const Manifest&) const = default;

  // One JSON object without white space, keys in field order, lists never null, "<", ">", "&"
  // and all other text as its own UTF-8 bytes.
  std::string Canonical() const;
  // Lower-case hexadecimal SHA-256 of Canonical.
  std::string ID() const;
  // The same from Canonical's bytes, for a caller that holds them already.
  static std::string IDOf(std::string_view canonical);
  // The first problem, or nothing.
  Result<void> Check() const;
};

// Decodes strictly (a key that names no field fails; keys match without letter case) into
// `into`. A decoding failure is "manifiesto: ..." and leaves `into` empty; otherwise `into` holds
// what was read and the result is Check's, so that callers can report what they read.
Result<void> Parse(std::string_view bytes, Manifest& into);

// Whether a path may be part of a project: relative, clean, no hidden segment other than
// ".tarvik" and ".gitignore".
Result<void> PathOK(std::string_view path);

// The files ordered by path, in byte order; the input is not changed.
std::vector<File> SortFiles(const std::vector<File>& files);

// The checks on texts that several records share.
bool IsSha256(std::string_view text);  // 64 lower-case hexadecimal digits
bool IsName(std::string_view text);    // an owner or project name
bool IsBaseID(std::string_view text);  // a base identifier, as the pack checks accept it

}  // namespace tarvik::repos
