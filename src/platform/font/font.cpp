#include "platform/font/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <map>
#include <mutex>

#include "foundation/text/text_key.h"

namespace tarvik::font {
namespace {

constexpr FT_ULong kWeightTag = FT_MAKE_TAG('w', 'g', 'h', 't');

FT_F26Dot6 toFixed(double pixels) { return static_cast<FT_F26Dot6>(std::lround(pixels * 64)); }

// The same few hundred lines (names, labels, window texts) are drawn every frame, and shaping
// is most of what drawing a line costs: shaped lines are kept, the least recently used dropped
// first, within a budget of bytes that a frame's few hundred lines fill only in part. Texts that
// change all the time (clocks, positions, a recording played fast) churn through the rest, so
// the cache reaches its size soon instead of creeping upward for many minutes. Lines longer
// than kLongestKept are rare and shaped each time.
constexpr size_t kKeptBytes = size_t{1} << 20;
constexpr size_t kLongestKept = 256;
// What keeping a line costs beside its text and glyphs: the list and index nodes, the shared
// line and its control block.
constexpr size_t kLineOverhead = 160;

// A shaped line's key: the text and the shaper's font (size in 26.6, clamped weight).
using LineKeyView = text::TextKeyView<FT_F26Dot6, float>;

// Shaped lines by key, in order of use (most recent first).
class LineCache {
 public:
  std::shared_ptr<const Line> Find(const LineKeyView& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    uses_.splice(uses_.begin(), uses_, it->second);
    return it->second->second;
  }
  void Keep(const LineKeyView& key, std::shared_ptr<const Line> line) {
    if (key.Text.size() > kLongestKept) return;
    const size_t cost = costOf(key.Text, *line);
    while (!uses_.empty() && bytes_ + cost > kKeptBytes) {
      bytes_ -= costOf(uses_.back().first.Text, *uses_.back().second);
      index_.erase(uses_.back().first);
      uses_.pop_back();
    }
    bytes_ += cost;
    uses_.emplace_front(text::TextKey(key), std::move(line));
    index_.emplace(uses_.front().first, uses_.begin());
  }
  size_t Bytes() const { return bytes_; }

 private:
  static size_t costOf(std::string_view text, const Line& line) {
    return kLineOverhead + text.size() + line.Glyphs.capacity() * sizeof(ShapedGlyph);
  }

  using Entry = std::pair<text::TextKey<FT_F26Dot6, float>, std::shared_ptr<const Line>>;
  std::list<Entry> uses_;
  text::TextKeyMap<std::list<Entry>::iterator, FT_F26Dot6, float> index_;
  size_t bytes_ = 0;
};

}  // namespace

namespace {
std::atomic<uint64_t> nextFontId{1};
}  // namespace

struct Font::Impl {
  uint64_t id = nextFontId.fetch_add(1);
  std::vector<std::byte> bytes;     // the file's copy, when the font owns one
  std::span<const std::byte> file;  // what FreeType reads
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_face_t* shaping = nullptr;
  std::optional<AxisRange> weight;
  int weightAxis = -1;
  std::vector<FT_Fixed> defaults;  // design coordinates of every axis at its default

  // What the FreeType face is set to now; changed only when a call needs something else.
  FT_F26Dot6 setSize = -1;
  float setWeight = -1;

  // HarfBuzz fonts by (size in 26.6, weight): immutable once made, and their metrics.
  std::map<std::pair<FT_F26Dot6, float>, hb_font_t*> hbFonts;
  std::map<std::pair<FT_F26Dot6, float>, Metrics> metrics;
  LineCache lines;
  mutable std::mutex mu;

  ~Impl() {
    for (auto& [key, font] : hbFonts) hb_font_destroy(font);
    if (shaping) hb_face_destroy(shaping);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  float clampWeight(float w) const { return weight ? std::clamp(w, weight->Min, weight->Max) : 0.0f; }

  void use(double size, float w) {
    const FT_F26Dot6 fixed = std::max<FT_F26Dot6>(toFixed(size), 1);
    if (fixed != setSize) {
      FT_Set_Char_Size(face, 0, fixed, 72, 72);
      setSize = fixed;
    }
    w = clampWeight(w);
    if (weight && w != setWeight) {
      std::vector<FT_Fixed> coords = defaults;
      coords[static_cast<size_t>(weightAxis)] = static_cast<FT_Fixed>(std::lround(w * 65536.0));
      FT_Set_Var_Design_Coordinates(face, static_cast<FT_UInt>(coords.size()), coords.data());
      setWeight = w;
    }
  }

  hb_font_t* hbFont(double size, float w) {
    const FT_F26Dot6 fixed = std::max<FT_F26Dot6>(toFixed(size), 1);
    w = clampWeight(w);
    auto [it, added] = hbFonts.try_emplace({fixed, w}, nullptr);
    if (added) {
      hb_font_t* font = hb_font_create(shaping);
      hb_font_set_scale(font, static_cast<int>(fixed), static_cast<int>(fixed));
      if (weight) {
        hb_variation_t v{HB_TAG('w', 'g', 'h', 't'), w};
        hb_font_set_variations(font, &v, 1);
      }
      it->second = font;
    }
    return it->second;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

Result<std::shared_ptr<const Font>> Font::Load(std::span<const std::byte> data) {
  auto impl = std::make_unique<Impl>();
  impl->bytes.assign(data.begin(), data.end());
  impl->file = impl->bytes;
  return open(std::move(impl));
}

Result<std::shared_ptr<const Font>> Font::LoadLasting(std::span<const std::byte> data) {
  auto impl = std::make_unique<Impl>();
  impl->file = data;
  return open(std::move(impl));
}

Result<std::shared_ptr<const Font>> Font::open(std::unique_ptr<Impl> impl) {
  if (FT_Init_FreeType(&impl->library) != 0) return Fail(kBadFont, "font: cannot start FreeType");
  FT_Error err = FT_New_Memory_Face(impl->library, reinterpret_cast<const FT_Byte*>(impl->file.data()),
                                    static_cast<FT_Long>(impl->file.size()), 0, &impl->face);
  if (err != 0) return Fail(kBadFont, "font: not a font file (FreeType error {})", err);
  if (!FT_IS_SCALABLE(impl->face)) return Fail(kBadFont, "font: not a scalable font");
  FT_MM_Var* mm = nullptr;
  if (FT_HAS_MULTIPLE_MASTERS(impl->face) && FT_Get_MM_Var(impl->face, &mm) == 0) {
    for (FT_UInt i = 0; i < mm->num_axis; ++i) {
      const FT_Var_Axis& axis = mm->axis[i];
      impl->defaults.push_back(axis.def);
      if (axis.tag == kWeightTag) {
        impl->weightAxis = static_cast<int>(i);
        impl->weight =
            AxisRange{static_cast<float>(axis.minimum / 65536.0), static_cast<float>(axis.def / 65536.0),
                      static_cast<float>(axis.maximum / 65536.0)};
      }
    }
    FT_Done_MM_Var(impl->library, mm);
  }
  // The shaper reads the tables through FreeType, which has already unpacked WOFF2.
  impl->shaping = hb_ft_face_create_referenced(impl->face);
  return std::shared_ptr<const Font>(new Font(std::move(impl)));
}

uint64_t Font::Id() const { return impl_->id; }

std::string Font::FamilyName() const { return impl_->face->family_name ? impl_->face->family_name : ""; }

std::optional<AxisRange> Font::WeightAxis() const { return impl_->weight; }

Metrics Font::MetricsOf(double size, float weight) const {
  std::lock_guard lock(impl_->mu);
  const std::pair key{std::max<FT_F26Dot6>(toFixed(size), 1), impl_->clampWeight(weight)};
  auto [it, added] = impl_->metrics.try_emplace(key);
  if (added) {
    hb_font_extents_t e{};
    hb_font_get_h_extents(impl_->hbFont(size, weight), &e);
    it->second = {e.ascender / 64.0, -e.descender / 64.0, e.line_gap / 64.0};
  }
  return it->second;
}

Line Font::Shape(std::string_view text, double size, float weight) const {
  return *ShapeShared(text, size, weight);
}

std::shared_ptr<const Line> Font::ShapeShared(std::string_view text, double size, float weight) const {
  std::lock_guard lock(impl_->mu);
  const LineKeyView key{text, {std::max<FT_F26Dot6>(toFixed(size), 1), impl_->clampWeight(weight)}};
  if (auto kept = impl_->lines.Find(key)) return kept;
  hb_font_t* font = impl_->hbFont(size, weight);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  auto shaped = std::make_shared<Line>();
  Line& line = *shaped;
  line.Glyphs.reserve(count);
  int64_t pen = 0;
  for (unsigned i = 0; i < count; ++i) {
    line.Glyphs.push_back(
        {info[i].codepoint, info[i].cluster, (pen + pos[i].x_offset) / 64.0, -pos[i].y_offset / 64.0});
    pen += pos[i].x_advance;
  }
  line.Advance = pen / 64.0;
  hb_buffer_destroy(buffer);
  impl_->lines.Keep(key, shaped);
  return shaped;
}

size_t Font::KeptLineBytes() const {
  std::lock_guard lock(impl_->mu);
  return impl_->lines.Bytes();
}

GlyphMask Font::Rasterize(uint32_t glyph, double size, float weight, double subpixel) const {
  std::lock_guard lock(impl_->mu);
  impl_->use(size, weight);
  FT_Face face = impl_->face;
  GlyphMask mask;
  // Hinting would move outlines away from the shaper's advances; sizes are fractional anyway.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return mask;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return mask;
  FT_Outline_Translate(&face->glyph->outline, toFixed(std::clamp(subpixel, 0.0, 1.0)), 0);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return mask;
  const FT_Bitmap& bm = face->glyph->bitmap;
  mask.Width = static_cast<int>(bm.width);
  mask.Height = static_cast<int>(bm.rows);
  mask.Left = face->glyph->bitmap_left;
  mask.Top = face->glyph->bitmap_top;
  mask.Alpha.resize(static_cast<size_t>(mask.Width) * mask.Height);
  for (int y = 0; y < mask.Height; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    std::copy(row, row + mask.Width, mask.Alpha.begin() + static_cast<ptrdiff_t>(y) * mask.Width);
  }
  return mask;
}

Metrics MetricsOf(const Face& face) {
  return face.Source ? face.Source->MetricsOf(face.Size, face.Weight) : Metrics{};
}

Line Shape(const Face& face, std::string_view text) {
  return face.Source ? face.Source->Shape(text, face.Size, face.Weight) : Line{};
}

std::shared_ptr<const Line> ShapeShared(const Face& face, std::string_view text) {
  return face.Source ? face.Source->ShapeShared(text, face.Size, face.Weight)
                     : std::make_shared<const Line>();
}

double Measure(const Face& face, std::string_view text) {
  return face.Source ? face.Source->ShapeShared(text, face.Size, face.Weight)->Advance : 0;
}

}  // namespace tarvik::font
