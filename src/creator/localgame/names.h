// The two ways a person's text becomes a name of ours: a game's name its folder name (`Slug`),
// and a display name the identity of the versions a game's repository keeps (`AuthorOf`).
#pragma once

#include <string>
#include <string_view>

namespace tarvik::localgame {

// Folder names are at most this many bytes.
inline constexpr size_t kSlugBytes = 32;

// Lower-case ASCII letters and digits in runs joined by single dashes, at most kSlugBytes bytes,
// "juego" when nothing is left: "Ñandú Ágil!!" is "nandu-agil".
std::string Slug(std::string_view name);

// The words of the text joined by single blanks.
std::string CollapseSpace(std::string_view text);

// The domain of the addresses commits are signed with: reserved, so never anyone's mail.
inline constexpr std::string_view kAuthorDomain = "juegos.tarvik.invalid";

struct Author {
  std::string Name;
  std::string Email;
  bool operator==(const Author&) const = default;
};

// The display name's words, "dueño" when it has none, with an address made of its slug.
Author AuthorOf(std::string_view displayName);

}  // namespace tarvik::localgame
