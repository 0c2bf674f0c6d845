// Contact sheets: several library pictures with their ids and names on one page.
#include <algorithm>

#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "model/biblioteca/pictures.h"
#include "model/biblioteca/words.h"
#include "platform/font/bitmap_face.h"
#include "platform/image/compose.h"

namespace tarvik::biblioteca {
namespace {

// A cell is as wide as its box with a margin on both sides: 8 + 96 + 8 = 112. Six columns make the
// page 672 wide.
constexpr int kColumns = 6, kCellW = 112, kCellH = 132, kTitleH = 18, kBox = 96, kMargin = 8;
constexpr int kTitleChars = 94, kNameChars = 15;
constexpr double kMaxScale = 2;

const image::Color kPage = image::Color::Straight(28, 30, 36);
const image::Color kBoxColour = image::Color::Straight(90, 94, 102);
const image::Color kName = image::Color::Straight(238, 238, 238);
const image::Color kIdColour = image::Color::Straight(168, 192, 240);

void drawLabel(image::Picture& page, int x, int top, std::string_view text, image::Color colour) {
  font::DrawBitmapText(page, x, top, AsciiOnly(text), colour);
}

void fit(image::Picture& page, const image::Rect& box, const image::Picture& picture) {
  // An empty picture would divide by zero below; its box just keeps the background colour.
  if (picture.Width() <= 0 || picture.Height() <= 0) return;
  // The smaller ratio keeps the proportions and fits both sides, and kMaxScale limits enlarging. A
  // 32x32 picture could grow 3 times but is drawn at 2, as 64x64 with 16 free on each side; one of
  // 192x96 shrinks by half to 96x48.
  const double scale =
      std::min({double(box.Width()) / picture.Width(), double(box.Height()) / picture.Height(), kMaxScale});
  // A very thin picture would round to nothing: 960x2 at scale 0.1 is 0.2 high, which becomes 1.
  const int w = std::max(1, int(picture.Width() * scale));
  const int h = std::max(1, int(picture.Height() * scale));
  const image::Rect into =
      image::Rect::Sized(box.X0 + (box.Width() - w) / 2, box.Y0 + (box.Height() - h) / 2, w, h);
  // Nearest keeps the pixels sharp when enlarging, while bilinear blends them when shrinking.
  image::DrawScaled(page, into, picture, scale >= 1 ? image::Filter::Nearest : image::Filter::Bilinear);
}

}  // namespace

std::string Cut(std::string_view text, int n) {
  // A negative n is raised to 0 before the cast, which would otherwise make it a huge limit.
  if (text::CountCodePoints(text) <= size_t(std::max(n, 0))) return std::string(text);
  // One place is kept for the ellipsis: "abcdefg" cut to 5 gives "abcd…". Space at the cut is
  // trimmed, so "abc defg" gives "abc…". With n at 1 or below, a text that is too long becomes the
  // ellipsis alone.
  const size_t keep = n <= 1 ? 0 : text::PrefixBytes(text, size_t(n - 1));
  return std::string(text::TrimSpace(text.substr(0, keep))) + "…";
}

std::string AsciiOnly(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const auto d = text::DecodeAt(text, at);
    at += d.Size;
    const char32_t cp = d.Valid ? d.CodePoint : 0xFFFD;
    // The code point is tried as it stands, then in lower case. A match on the second try means it
    // was a capital, so the folded letter is raised again: 'e' - 'a' + 'A' is 'E'. Invalid bytes,
    // read as U+FFFD, end as '?' unless they fold to a letter.
    if (const char plain = FoldedLetter(cp); plain != 0) {
      out += plain;
    } else if (const char lower = FoldedLetter(text::ToLower(cp)); lower != 0) {
      out += char(lower - 'a' + 'A');
    } else if (cp == U'…') {
      out += "..";
    } else if (cp < 127) {
      out += char(cp);
    } else {
      out += '?';
    }
  }
  return out;
}

image::Picture ContactSheet(Library& library, std::string_view title, std::span<const Ficha> records) {
  // Rounds up: 13 records need (13 + 5) / 6 = 3 rows. No records give 0 rows and a page with only
  // the title strip.
  const int rows = int((records.size() + kColumns - 1) / kColumns);
  image::Picture page(kColumns * kCellW, kTitleH + kCellH * rows);
  page.Fill(kPage);
  drawLabel(page, kMargin, 2, Cut(title, kTitleChars), kName);
  for (size_t i = 0; i < records.size(); ++i) {
    // Record 7 lands in column 1 of row 1, at x 112 and y 132. The title height is not part of y,
    // so it is added to the box and the id below.
    const int x = kCellW * int(i % kColumns), y = kCellH * int(i / kColumns);
    const image::Rect box = image::Rect::Sized(x + kMargin, y + kTitleH, kBox, kBox);
    page.Fill(box, kBoxColour);
    // A record whose picture cannot be drawn keeps its empty box and both labels, so one failure
    // does not cost the page.
    if (auto picture = library.Draw(records[i].Id)) fit(page, box, *picture);
    drawLabel(page, x + kMargin, y + kTitleH + kBox, records[i].Id, kIdColour);
    // The name starts at y + 128, 14 below the id at y + 114. The next row's box starts at y +
    // 150, which leaves the name 22.
    drawLabel(page, x + kMargin, y + kCellH - 4, Cut(records[i].Nombre, kNameChars), kName);
  }
  return page;
}

}  // namespace tarvik::biblioteca
