// A server window in a base's own form: which windows become forms, where the form puts each
// piece, and the "form" record with its crafting pieces.
#include <algorithm>
#include <cmath>

#include "foundation/text/unicode.h"
#include "foundation/text/words.h"
#include "ui/widgets/wrap.h"
#include "ui/windows/dialog.h"

namespace tarvik::windows {
namespace {

using uilayout::ServerWindow;

// Side of a graphic in pixels, used to centre it in icon boxes and slots.
constexpr int64_t kIcon = 32;
// Colours are packed as red * 65536 + green * 256 + blue, here 10, 36, 106. Used when the form
// names no colour for the selected row.
constexpr int64_t kSelectedBlue = 10 * 65536 + 36 * 256 + 106;
constexpr int64_t kStackedHeight = 22;

// Zero, negative and NaN sizes all fail the comparison and become 11.
double SizeOr11(double size) { return size > 0 ? size : 11; }

// Copies the text up to each marker, then the replacement, and goes on after the marker in the
// source. Inserted text is therefore not searched again, so an item whose own name contains the
// marker cannot expand twice. The marker must not be empty, because its length is what moves the
// search forward.
std::string ReplaceAll(std::string_view text, std::string_view marker, std::string_view with) {
  std::string out;
  for (size_t at = 0;;) {
    const size_t found = text.find(marker, at);
    // When nothing more is found, the huge count makes substr run to the end of the text, so the
    // tail is copied before returning.
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return out;
    out.append(with);
    at = found + marker.size();
  }
}

// Works on a copy, so the form keeps its own relative coordinates and can be laid out again. The
// additions saturate, so extreme coordinates from a layout stay at the limit instead of
// overflowing.
uilayout::Label Moved(uilayout::Label label, int64_t x, int64_t y) {
  label.X = SatAdd(label.X, x);
  label.Y = SatAdd(label.Y, y);
  return label;
}

uilayout::Control Moved(uilayout::Control control, int64_t x, int64_t y) {
  control.Area = control.Area.Moved(x, y);
  return control;
}

// Fill, Icon and Text write one element of the "chosen" array each: an object with a single key
// that tells the reader which kind of piece follows.
void Fill(json::Writer& w, const Rectangle& rect, int64_t color) {
  w.BeginObject();
  w.Key("fill");
  w.BeginObject();
  w.Key("rect");
  WriteRect(w, rect);
  w.Key("color");
  w.Int(color);
  w.EndObject();
  w.EndObject();
}

void Icon(json::Writer& w, int64_t graphic, int64_t x, int64_t y) {
  w.BeginObject();
  w.Key("icon");
  w.BeginObject();
  w.Key("graphic");
  w.Int(graphic);
  w.Key("x");
  w.Int(x);
  w.Key("y");
  w.Int(y);
  w.EndObject();
  w.EndObject();
}

void Text(json::Writer& w, const PlacedText& text) {
  w.BeginObject();
  w.Key("text");
  text.Write(w);
  w.EndObject();
}

// One button as the record shows it. Kind decides what the other members mean: "control" is drawn
// from the pictures in Control, "painted" has just its area, and "windows" uses Label, Bold and
// Size.
struct FormButton {
  std::string Kind;
  uilayout::Control Control;
  std::string Label;
  bool Bold = false;
  double Size = 0;
  std::string Press;

  void Write(json::Writer& w) const {
    w.BeginObject();
    w.Key("kind");
    w.String(Kind);
    w.Key("control");
    WriteLayout(w, Control);
    w.Key("label");
    w.String(Label);
    w.Key("bold");
    w.Bool(Bold);
    w.Key("size");
    // JSON has no notation for NaN or infinity, so those are written as 0.
    w.Double(std::isfinite(Size) ? Size : 0);
    w.Key("press");
    w.String(Press);
    w.EndObject();
  }
};

// Picks the look of a button; the first case that fits wins. A named button that is the current
// tab shows its "on" picture, then come painted buttons, then those with pictures of their own,
// and whatever is left becomes a labelled Windows-style button. The press is the same in each
// case, so the look has no effect on what the button does.
FormButton ButtonOf(const clientcore::OpenWindow& window, const Rectangle& rect, const std::string& label,
                    std::string press, double size, const uilayout::NamedButton& named) {
  // LayoutForm stores a default NamedButton for buttons placed in the row; its For is empty, which
  // switches off the named cases below.
  const bool stands = !named.For.empty();
  uilayout::Control control;
  control.Area = AreaOf(rect);
  // The label is lowered before the comparison, so a button "Armas" matches the tab of a window
  // titled "Herrería: ARMAS". Hover and Down stay unset, which leaves the tab with one picture.
  if (stands && !named.On.empty() && !window.Tab().empty() && text::ToLower(label) == window.Tab()) {
    control.Picture = named.On;
    return {"control", std::move(control), "", false, 0, std::move(press)};
  }
  if (stands && named.Painted) return {"painted", std::move(control), "", false, 0, std::move(press)};
  // A hover picture alone is enough: such a button may show nothing until the pointer is over it.
  if (stands && (!named.Button.Picture.empty() || !named.Button.Hover.empty())) {
    control.Picture = named.Button.Picture;
    control.Hover = named.Button.Hover;
    control.Down = named.Button.Down;
    return {"control", std::move(control), "", false, 0, std::move(press)};
  }
  // The form's label wins over the server's, but for display alone; the press still refers to the
  // button's index.
  const std::string& shown = stands && !named.Button.Label.empty() ? named.Button.Label : label;
  return {"windows",         std::move(control), WithoutAmpersands(shown), stands && named.Bold,
          stands ? 0 : size, std::move(press)};
}

}  // namespace

// Kinds count from 1 while the table counts from 0, so kind 1 reads entry 0. Kind 0 and kinds past
// the table give an empty name, and such a window can then match just the entries that state no
// kind.
std::string_view KindName(uint8_t kind) {
  if (kind < 1 || kind > uilayout::kWindowKinds.size()) return {};
  return uilayout::kWindowKinds[kind - 1];
}

const ServerWindow* FormOf(const uilayout::Layout& layout, const clientcore::OpenWindow& window) {
  return layout.WindowFor(KindName(window.Kind), window.Title);
}

// Turns the form's relative areas into screen rectangles by adding its origin. The result keeps a
// pointer to the form, which must outlive it. Buttons and Named have the same length and order as
// window.Buttons, and Fields[i] belongs to window.Fields[i]; writeForm relies on both.
DialogLayout LayoutForm(const clientcore::OpenWindow& window, const ServerWindow& form,
                        const MeasureText& measure) {
  const int64_t ox = form.X, oy = form.Y;
  DialogLayout out;
  out.Form = &form;

  const Rectangle box = form.Text.Area.Moved(ox, oy).Rect();
  out.TextSize = form.Text.Size != 0 ? form.Text.Size : 11;
  // The usual size 11 gives trunc(1.3 * 11 + 0.5) = 14.
  const int64_t step = form.Text.LineHeight != 0 ? form.Text.LineHeight
                                                 : uilayout::ClampToInt(std::trunc(1.3 * out.TextSize + 0.5));
  // A size under 0.39 or a negative one passes the file's check; the step divides below.
  out.LineStep = std::max<int64_t>(step, 1);
  // Number of whole lines the box can hold: 42 pixels at a step of 14 give 3. A box without height
  // gives 0 and skips the wrapping altogether.
  const int64_t room = std::max<int64_t>(box.Height() / out.LineStep, 0);
  if (room > 0) {
    const auto width = static_cast<double>(box.Width());
    const auto measured = [&](std::string_view line) { return measure(line, out.TextSize); };
    for (const std::string& line : window.Lines) {
      for (std::string& piece : widgets::WrapWidth(line, width, measured))
        out.Text.push_back(std::move(piece));
      // Stops as soon as the box is full, so a long message is not measured to its end. The last
      // line may have wrapped into more pieces than fit, which the resize below cuts off.
      if (static_cast<int64_t>(out.Text.size()) >= room) break;
    }
    if (static_cast<int64_t>(out.Text.size()) > room) out.Text.resize(room);
  }

  out.List = form.Rows.Area.Moved(ox, oy).Rect();
  // A list lower than one row still counts as one row per column, since 10 / 18 would give 0.
  out.PerColumn = std::max<int64_t>(out.List.Height() / out.RowHeight(), 1);
  out.Columns = 1;

  const size_t fields = window.Fields.size();
  // Field boxes pair with the window's fields by position; boxes beyond the number of fields are
  // left out.
  for (size_t i = 0; i < form.FieldBoxes.size() && i < fields; ++i)
    out.Fields.push_back(form.FieldBoxes[i].Field.Area.Moved(ox, oy).Rect());
  // Fields beyond the boxes are stacked here. Without a stack area they get no rectangle, and
  // writeForm then leaves them out.
  if (form.FieldStack.Area.IsSet()) {
    const Rectangle area = form.FieldStack.Area.Moved(ox, oy).Rect();
    const int64_t h = form.FieldStack.Height != 0 ? form.FieldStack.Height : kStackedHeight;
    for (size_t k = form.FieldBoxes.size(), j = 0; k < fields; ++k, ++j) {
      // Stacked fields are 4 pixels apart: with the default height of 22 the second starts 26
      // below the first. The label's width is taken from the left of the area.
      const int64_t top = SatAdd(area.Top, SatMul(static_cast<int64_t>(j), SatAdd(h, 4)));
      out.Fields.push_back(
          uilayout::Ordered(SatAdd(area.Left, form.FieldStack.LabelWidth), top, area.Right, SatAdd(top, h)));
    }
  }

  // Buttons without a place of their own are counted first, because RowButtons needs the total to
  // lay out the row. The loop below must use the same Named test, or next would no longer match
  // the rectangles in row.
  const auto unnamed = std::ranges::count_if(
      window.Buttons, [&](const std::string& label) { return !form.Named(label).has_value(); });
  const std::vector<Rectangle> row = form.RowButtons(unnamed);
  size_t next = 0;
  for (const std::string& label : window.Buttons) {
    if (std::optional<uilayout::NamedButton> named = form.Named(label)) {
      // The optional holds its own NamedButton, so moving its area leaves the form alone. The
      // rectangle is read before the value is moved into Named.
      named->Button.Area = named->Button.Area.Moved(ox, oy);
      out.Buttons.push_back({named->Button.Area.Rect(), label});
      out.Named.push_back(std::move(*named));
    } else {
      out.Buttons.push_back({row[next++].Moved(ox, oy), label});
      // An empty entry keeps Named in step with Buttons.
      out.Named.emplace_back();
    }
  }
  out.CloseControl = Moved(form.Close, ox, oy);
  // The label stays empty here because writeForm takes it from CloseControl.
  out.Close = {out.CloseControl.Area.Rect(), ""};
  return out;
}

// Drops everything but digits, then replaces a number above the maximum by the maximum: "75" with
// 50 gives "50". A maximum of 0 means no limit. The limit is applied before the cut to nine
// digits, which also handles strings too long to read as a number.
std::string DigitsWithin(std::string_view text, int64_t most) {
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9') digits += c;
  if (const auto n = NumberOf(digits); n && most > 0 && *n > most) return std::to_string(most);
  if (digits.size() > 9) digits.resize(9);
  return digits;
}

// The first field is the amount by convention. A missing, unreadable, zero or negative value
// counts as 1, so the needs never show a total of nothing.
int64_t AmountOf(const clientcore::OpenWindow& window) {
  if (window.Values.empty()) return 1;
  const auto n = NumberOf(text::TrimSpace(window.Values[0]));
  return n && *n > 0 ? *n : 1;
}

// Reduces the values of digits-only boxes to what DigitsWithin allows. Stacked fields have no
// Digits flag and are left as typed.
void KeepDigits(clientcore::OpenWindow& window, const ServerWindow& form) {
  for (size_t i = 0; i < form.FieldBoxes.size() && i < window.Values.size(); ++i) {
    if (!form.FieldBoxes[i].Digits) continue;
    const int64_t most = i < window.Fields.size() ? window.Fields[i].Max : 0;
    window.Values[i] = DigitsWithin(window.Values[i], most);
  }
}

// Kept apart from KeepDigits so that a field can be blank while the user is editing it.
void FillEmptyDigits(clientcore::OpenWindow& window, const ServerWindow& form) {
  for (size_t i = 0; i < form.FieldBoxes.size() && i < window.Values.size(); ++i)
    if (form.FieldBoxes[i].Digits && window.Values[i].empty()) window.Values[i] = "1";
}

// Writes the record in one pass, with its keys in a fixed order. The layout must come from
// LayoutForm for this same window, since Form is dereferenced and the parallel lists are read by
// index. Parts that do not apply are written as null or as an empty array, so the keys are present
// either way.
void DialogWindow::writeForm(json::Writer& w, const clientcore::OpenWindow& window,
                             const DialogLayout& layout) const {
  const ServerWindow& form = *layout.Form;
  const int64_t ox = form.X, oy = form.Y;
  const bool framed = form.Frame == "tool" || form.Frame == "windows";

  w.BeginObject();
  w.Key("kind");
  w.String("form");
  w.Key("frame");
  if (framed) {
    w.BeginObject();
    w.Key("client");
    WriteRect(w, uilayout::Ordered(ox, oy, SatAdd(ox, form.Width), SatAdd(oy, form.Height)));
    w.Key("caption");
    w.String(form.Caption);
    w.Key("bar");
    w.Int(form.Frame == "windows" ? 18 : 15);
    w.EndObject();
  } else {
    w.Null();
  }

  w.Key("images");
  w.BeginArray();
  for (uilayout::Picture picture : form.Images) {
    picture.X = SatAdd(picture.X, ox);
    picture.Y = SatAdd(picture.Y, oy);
    WriteLayout(w, picture);
  }
  w.EndArray();

  // The writer can fill one array at a time, so texts meant for "plain" are collected while
  // "labels" is being written.
  std::vector<PlacedText> plain;
  w.Key("labels");
  w.BeginArray();
  for (const uilayout::Label& label : form.Labels) {
    const uilayout::Label moved = Moved(label, ox, oy);
    // A label stays a layout label just when there is no frame and it is not bold. The others
    // become placed texts, black inside a frame and white without one unless the label has a
    // colour.
    if (!framed && !label.Bold) {
      WriteLayout(w, moved);
      continue;
    }
    plain.push_back({moved.Text, moved.X, moved.Y, SizeOr11(moved.Size),
                     RgbOf(moved.Color, framed ? kBlack : kWhite), moved.Align.empty() ? "left" : moved.Align,
                     moved.Bold});
  }
  w.EndArray();
  w.Key("plain");
  w.BeginArray();
  for (const PlacedText& text : plain) text.Write(w);
  w.EndArray();

  w.Key("boxes");
  w.BeginArray();
  for (uilayout::Box box : form.Boxes) {
    box.Area = box.Area.Moved(ox, oy);
    WriteLayout(w, box);
  }
  w.EndArray();

  w.Key("title");
  w.BeginArray();
  if (form.TitleAt) {
    uilayout::Label title = Moved(*form.TitleAt, ox, oy);
    title.Text = window.Title;
    WriteLayout(w, title);
  }
  w.EndArray();

  w.Key("list");
  // The list is left out when the window has lines but no rows. A window with neither still shows
  // its empty box.
  if (!window.Rows.empty() || window.Lines.empty()) {
    w.BeginObject();
    w.Key("rect");
    WriteRect(w, layout.List);
    w.Key("flat");
    w.Bool(form.Rows.Flat);
    w.Key("back");
    w.Int(RgbOf(form.Rows.Back, kBlack));
    w.Key("rows");
    w.BeginArray();
    const double size = SizeOr11(form.Rows.Size);
    for (size_t i = 0; i < window.Rows.size(); ++i) {
      const auto rect = layout.RowRect(static_cast<int64_t>(i), window.Scroll);
      // Rows scrolled out of view are skipped, but "index" stays the position in window.Rows,
      // which is what a row press refers to.
      if (!rect) continue;
      const bool chosen = window.Chosen == static_cast<int64_t>(i);
      // Centres the text in the row, one pixel up: top 110, height 18 and size 11 give 110 + 7 / 2
      // - 1 = 112.
      const int64_t y =
          SatSub(SatAdd(rect->Top, SatSub(rect->Height(), uilayout::ClampToInt(std::trunc(size))) / 2), 1);
      w.BeginObject();
      w.Key("index");
      w.Int(static_cast<int64_t>(i));
      w.Key("rect");
      WriteRect(w, *rect);
      w.Key("chosen");
      w.Bool(chosen);
      w.Key("text");
      PlacedText{window.Rows[i].Text,
                 SatAdd(rect->Left, 3),
                 y,
                 size,
                 chosen ? kWhite : RgbOf(form.Rows.Color, kWhite),
                 "left",
                 form.Rows.Bold}
          .Write(w);
      w.EndObject();
    }
    w.EndArray();
    w.Key("selected");
    w.Int(RgbOf(form.Rows.Selected, kSelectedBlue));
    w.EndObject();
  } else {
    w.Null();
  }

  w.Key("texts");
  w.BeginArray();
  const Rectangle box = form.Text.Area.Moved(ox, oy).Rect();
  for (size_t i = 0; i < layout.Text.size(); ++i) {
    PlacedText{layout.Text[i], box.Left, SatAdd(box.Top, SatMul(static_cast<int64_t>(i), layout.LineStep)),
               layout.TextSize, RgbOf(form.Text.Color, kWhite)}
        .Write(w);
  }
  w.EndArray();

  w.Key("fields");
  w.BeginArray();
  // Writes one field of either sort. It reads window.Values[k] unchecked, so both loops below stop
  // at the end of Values.
  const auto field = [&](size_t k, const uilayout::FieldBox& record, const std::optional<PlacedText>& label) {
    const bool focused = window.Focus == static_cast<int64_t>(k);
    w.BeginObject();
    w.Key("box");
    WriteLayout(w, record);
    w.Key("shown");
    w.String(window.Values[k] + (focused ? "_" : ""));
    w.Key("focused");
    w.Bool(focused);
    w.Key("label");
    if (label) {
      label->Write(w);
    } else {
      w.Null();
    }
    w.EndObject();
  };
  const size_t own = form.FieldBoxes.size();
  for (size_t i = 0; i < own && i < layout.Fields.size() && i < window.Values.size(); ++i) {
    uilayout::FieldBox record = form.FieldBoxes[i];
    // This area comes from the layout and is already on the screen; the arrows come straight from
    // the form and still need the origin added.
    record.Field.Area = AreaOf(layout.Fields[i]);
    record.Field.Size = SizeOr11(record.Field.Size);
    record.Field.Windows = record.Field.Windows || !record.Back.empty();
    if (record.Minus.Area.IsSet()) record.Minus.Area = record.Minus.Area.Moved(ox, oy);
    if (record.Plus.Area.IsSet()) record.Plus.Area = record.Plus.Area.Moved(ox, oy);
    field(i, record, std::nullopt);
  }
  // Stacked fields follow the boxes, so k goes on as the index into the window's fields, values
  // and focus.
  for (size_t k = own; k < layout.Fields.size() && k < window.Values.size(); ++k) {
    uilayout::FieldBox record;
    record.Field.Area = AreaOf(layout.Fields[k]);
    record.Field.Size = SizeOr11(form.FieldStack.Size);
    record.Field.Windows = true;
    // Undoes the shift LayoutForm made for the label: a box at 160 with a label width of 60 has
    // its label at 100.
    field(
        k, record,
        PlacedText{window.Fields[k].Label, SatSub(layout.Fields[k].Left, form.FieldStack.LabelWidth),
                   SatAdd(layout.Fields[k].Top, 3), record.Field.Size, RgbOf(form.FieldStack.Color, kWhite)});
  }
  w.EndArray();

  w.Key("chosen");
  writeChosen(w, window, form);

  w.Key("buttons");
  w.BeginArray();
  for (size_t i = 0; i < layout.Buttons.size(); ++i) {
    ButtonOf(window, layout.Buttons[i].Rect, layout.Buttons[i].Label, "dialog:button:" + std::to_string(i),
             form.ButtonSize, layout.Named[i])
        .Write(w);
  }
  w.EndArray();

  w.Key("close");
  const uilayout::Control& close = layout.CloseControl;
  // A text close button needs a label and no picture. A close control with neither is still
  // written as "control", so its area can take the press.
  if (!close.Label.empty() && close.Picture.empty() && close.Hover.empty()) {
    FormButton{"windows", close, WithoutAmpersands(close.Label), false, 0, "dialog:close"}.Write(w);
  } else {
    FormButton{"control", close, "", false, 0, "dialog:close"}.Write(w);
  }

  w.Key("dismiss");
  w.BeginArray();
  for (const uilayout::Control& control : form.Dismiss) WriteLayout(w, Moved(control, ox, oy));
  w.EndArray();
  w.EndObject();
}

// Writes the value of "chosen", an array of pieces, background before icon and text. The key must
// already be written. Without a chosen row the array holds at most the icon's background.
void DialogWindow::writeChosen(json::Writer& w, const clientcore::OpenWindow& window,
                               const ServerWindow& form) const {
  const int64_t ox = form.X, oy = form.Y;
  // Chosen is -1 for no row; the upper bound keeps an index past the present rows from being used.
  const bool any = window.Chosen >= 0 && window.Chosen < static_cast<int64_t>(window.Rows.size());
  const protocol::WindowRow* row = any ? &window.Rows[window.Chosen] : nullptr;
  w.BeginArray();
  if (form.Chosen.Icon.IsSet()) {
    const Rectangle icon = form.Chosen.Icon.Moved(ox, oy).Rect();
    if (!form.Chosen.Back.empty()) Fill(w, icon, RgbOf(form.Chosen.Back, kBlack));
    if (row && row->Icon != 0)
      Icon(w, row->Icon, SatAdd(icon.Left, SatSub(icon.Width(), kIcon) / 2),
           SatAdd(icon.Top, SatSub(icon.Height(), kIcon) / 2));
  }
  if (!row) return w.EndArray();

  if (const auto& name = form.Chosen.Name) {
    Text(w, {ReplaceAll(name->Text, "{item}", row->Text), SatAdd(ox, name->X), SatAdd(oy, name->Y),
             SizeOr11(name->Size), RgbOf(name->Color, kWhite), name->Align.empty() ? "left" : name->Align,
             name->Bold});
  }

  const uilayout::NeedsArea& needs = form.Needs;
  // Needs are stored under the row's key, not its index. A row without needs uses the empty list,
  // so the backgrounds below are still filled.
  const auto found = c_.Game->Dialog.Needs().find(row->Key);
  static const std::vector<protocol::CraftNeed> kNone;
  const std::vector<protocol::CraftNeed>& list =
      found == c_.Game->Dialog.Needs().end() ? kNone : found->second;
  const int64_t times = needs.Times ? AmountOf(window) : 1;
  const double size = SizeOr11(needs.Size);
  const int64_t color = RgbOf(needs.Color, kWhite);
  const Rectangle names = needs.Names.Moved(ox, oy).Rect();
  const Rectangle amounts = needs.Amounts.Moved(ox, oy).Rect();
  const bool amountsSized = needs.Amounts.Moved(ox, oy).HasSize();
  for (const uilayout::Area& area : {needs.Names, needs.Amounts})
    if (!needs.Back.empty() && area.HasSize()) Fill(w, area.Moved(ox, oy).Rect(), RgbOf(needs.Back, kBlack));
  for (size_t i = 0; i < list.size(); ++i) {
    // Three times a need of 2 shows "6"; a huge typed amount saturates instead of overflowing.
    const std::string amount = std::to_string(SatMul(times, list[i].Amount));
    if (needs.Names.IsSet()) {
      const int64_t y = SatAdd(names.Top, SatMul(static_cast<int64_t>(i), needs.RowHeight));
      // Stops at the first need whose row would not fit whole, and its slot goes with it: rows of
      // 20 in a box 40 high show two needs. Without a names area this limit does not apply.
      if (SatAdd(y, needs.RowHeight) > names.Bottom) break;
      Text(w, {list[i].Name, SatAdd(names.Left, 3), y, size, color, "left", needs.Bold});
      if (amountsSized) Text(w, {amount, SatAdd(amounts.Left, 3), y, size, color, "left", needs.Bold});
    }
    // Needs beyond the last slot appear in the name list alone.
    if (i < needs.Slots.size()) {
      const int64_t side = needs.Slot;
      const int64_t left = SatAdd(needs.Slots[i].X, ox), top = SatAdd(needs.Slots[i].Y, oy);
      Fill(w, uilayout::Ordered(left, top, SatAdd(left, side), SatAdd(top, side)), RgbOf(needs.Back, kBlack));
      Icon(w, list[i].Icon, SatAdd(left, SatSub(side, kIcon) / 2), SatAdd(top, SatSub(side, kIcon) / 2));
      Text(w,
           {amount, SatAdd(left, side / 2), SatAdd(top, needs.AmountY), size, color, "center", needs.Bold});
    }
  }
  w.EndArray();
}

}  // namespace tarvik::windows
