/*
 * Writes the layout's widgets as a JSON array and resolves a button press back to its call. The
 * two directions share the widget's index in the list: buttonWidget puts it into "ext:N" and
 * WidgetCall looks it up, so both need the same list in the same order.
 */
#include "model/widgetfeed/widgetfeed.h"

#include <cmath>

#include "foundation/json/codec.h"
#include "foundation/text/numbers.h"

namespace tarvik::widgetfeed {

namespace {
constexpr int64_t kButtonHeight = 24;
constexpr double kTextSize = 11;

// Keys with a zero or empty value are left out.
void text(json::Writer& w, std::string_view key, std::string_view value) {
  if (value.empty()) return;
  w.Key(key);
  w.String(value);
}
void integer(json::Writer& w, std::string_view key, int64_t value) {
  if (value == 0) return;
  w.Key(key);
  w.Int(value);
}

void textWidget(json::Writer& w, const uilayout::Widget& widget, const ExtValue& ext) {
  text(w, "kind", "text");
  integer(w, "x", widget.X);
  integer(w, "y", widget.Y);
  w.Key("size");
  // Written directly because a size is always sent: zero becomes 11, as do infinity and nan, which
  // JSON cannot hold.
  w.Double(widget.Size != 0 && std::isfinite(widget.Size) ? widget.Size : kTextSize);
  text(w, "color", widget.Color);
  text(w, "align", widget.Align);
  w.Key("lines");
  w.BeginArray();
  const std::string_view value = (ext ? ext(widget.Name) : std::nullopt).value_or("");
  // Splits at each newline and keeps empty pieces: "a\n" gives "a" and "", and a missing value
  // gives one empty line.
  for (size_t at = 0;;) {
    const size_t end = value.find('\n', at);
    w.String(value.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  w.EndArray();
}

void buttonWidget(json::Writer& w, const uilayout::Widget& widget, size_t number) {
  text(w, "kind", "button");
  // A negative width reaches left of X: X 20 and width -10 give the edges 10 and 20.
  const uilayout::Rectangle rect =
      uilayout::Ordered(widget.X, widget.Y, uilayout::SatAdd(widget.X, widget.Width),
                        uilayout::SatAdd(widget.Y, kButtonHeight));
  w.Key("rect");
  w.BeginArray();
  for (int64_t n : {rect.Left, rect.Top, rect.Right, rect.Bottom}) w.Int(n);
  w.EndArray();
  text(w, "label", widget.Label);
  text(w, "press", "ext:" + std::to_string(number));
}
}  // namespace

std::string WidgetsState(std::span<const uilayout::Widget> widgets, const ExtValue& ext) {
  if (widgets.empty()) return {};
  json::Writer w(json::WriteOptions{.EscapeHtml = false});
  w.BeginArray();
  for (size_t i = 0; i < widgets.size(); ++i) {
    // Skipped kinds still use up an index, so button numbers may have gaps.
    if (widgets[i].Kind != "text" && widgets[i].Kind != "button") continue;
    w.BeginObject();
    if (widgets[i].Kind == "text") {
      textWidget(w, widgets[i], ext);
    } else {
      buttonWidget(w, widgets[i], i);
    }
    w.EndObject();
  }
  w.EndArray();
  // A record of this fixed shape does not fail to write.
  auto json = w.Finish();
  return json ? std::move(*json) : std::string("[]");
}

std::optional<Call> WidgetCall(std::span<const uilayout::Widget> widgets, std::string_view number) {
  const auto index = text::ParseInt(number);
  // The range is tested while signed, before the cast to size_t could turn a negative number into
  // a huge one.
  if (!index || *index < 0 || *index >= int64_t(widgets.size())) return std::nullopt;
  const uilayout::Widget& widget = widgets[size_t(*index)];
  if (widget.Kind != "button") return std::nullopt;
  return Call{widget.Name, widget.Payload};
}

}  // namespace tarvik::widgetfeed
