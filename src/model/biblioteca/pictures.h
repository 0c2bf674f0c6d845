// Library pictures laid out for people: a labelled contact sheet of several assets in one image,
// and the label functions it draws with (ASCII only, cut by characters).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "foundation/error/error.h"
#include "model/biblioteca/library.h"
#include "platform/image/picture.h"

namespace tarvik::biblioteca {

// Every failure of Draw to find a picture wraps this.
inline constexpr ErrorKind kNoPicture{"sin imagen"};

// 6 cells of 112 by 132 per row under an 18-pixel title; a record that cannot be drawn gets an
// empty box. Takes no lock of its own: it draws each record through Draw.
image::Picture ContactSheet(Library& library, std::string_view title, std::span<const Ficha> records);

// At most n characters: longer texts keep n - 1, trimmed, and an ellipsis.
std::string Cut(std::string_view text, int n);
// Accented letters made plain (upper case kept), the ellipsis as "..", the rest above 126 as "?".
std::string AsciiOnly(std::string_view text);

}  // namespace tarvik::biblioteca
