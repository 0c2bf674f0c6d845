// The small pieces every window record shares: rectangles as four whole numbers, lists that are
// never null, layout records under their field names, texts placed by the engine, what an answer
// shows, colours as whole numbers, and the one reading of a number in a press.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/json/writer.h"
#include "foundation/text/numbers.h"
#include "model/uilayout/blocks.h"
#include "model/uilayout/codec.h"
#include "model/uilayout/values.h"

namespace tarvik::windows {

using text::SatAdd;
using text::SatMul;
using text::SatSub;
using uilayout::Rectangle;

inline constexpr int64_t kWhite = 0xFFFFFF;
inline constexpr int64_t kBlack = 0;

// A whole decimal number with an optional sign; none for anything else, overflow included.
std::optional<int64_t> NumberOf(std::string_view text);
// The text before the first colon and the rest after it; without a colon, the whole text and
// nothing, with `found` false.
struct Cut {
  std::string_view Head, Rest;
  bool Found = false;
};
Cut CutAtColon(std::string_view text);

// A layout colour as red * 65536 + green * 256 + blue; an empty colour gives the fallback.
int64_t RgbOf(std::string_view color, int64_t fallback);
// Half away from zero for the non-negative, like the classic client: adds 0.5 and floors.
int64_t RoundHalfUp(double value);

void WriteRect(json::Writer& w, const Rectangle& r);
uilayout::Area AreaOf(const Rectangle& r);

template <class T>
void WriteLayout(json::Writer& w, const T& record) {
  uilayout::codec::Write(w, record);
}
// A list of layout records, written [] when empty (the layout's own writer writes null).
template <class T>
void WriteLayoutList(json::Writer& w, const std::vector<T>& records) {
  w.BeginArray();
  for (const T& record : records) uilayout::codec::Write(w, record);
  w.EndArray();
}
// The members of a layout record inside an object the caller opened, so it can add keys.
template <class T>
void WriteLayoutMembers(json::Writer& w, const T& record) {
  uilayout::codec::detail::FieldWriter<T> writer{w, record};
  (void)T::Fields(writer);
}
void WriteStrings(json::Writer& w, const std::vector<std::string>& texts);

// A text that the engine places: the "formText" of forms.
struct PlacedText {
  std::string Text;
  int64_t X = 0, Y = 0;
  double Size = 11;
  int64_t Color = kWhite;
  std::string Align = "left";
  bool Bold = false;
  void Write(json::Writer& w) const;
};

// What an answer of a sheet or of the skills window shows of the server's value of its name: the
// value as text, or the picture its template makes of the value. None when the server sent no
// such value, or the value makes no picture.
struct ShownAnswer {
  std::string Text, Picture;
  static std::optional<ShownAnswer> Of(const uilayout::Answer& answer,
                                       const std::map<std::string, std::string, std::less<>>& values);
  // Its "text" and "picture" members, inside an object the caller opened.
  void WriteMembers(json::Writer& w) const;
};

// A record's JSON text; a writer failure (no case of ours makes one) gives "null".
template <class F>
std::string JsonOf(F&& write) {
  json::Writer w(json::WriteOptions{.EscapeHtml = false});
  std::forward<F>(write)(w);
  auto text = w.Finish();
  return text ? std::move(*text) : std::string("null");
}

// `text` with every "&" removed, as Windows-style labels show their access keys.
std::string WithoutAmpersands(std::string_view text);
// A text of more than `most` code points as "…" and its last `most` - 1.
std::string LastCodePoints(std::string_view text, size_t most);

}  // namespace tarvik::windows
