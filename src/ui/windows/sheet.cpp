/*
 * Holds a copy of a layout sheet with what was typed and chosen in it, and changes that state by
 * press texts and keys. Open starts the state; Press and Keys change it, and a button press
 * gathers the values into one line for the context's Press; Write turns the state into JSON. They
 * share open_, which Write reads unchecked, so it needs an open sheet. A field's number is its
 * place in Def.Inputs, and the same number indexes Values and keys Lists.
 */
#include "ui/windows/sheet.h"

#include <algorithm>
#include <cmath>

#include "ui/widgets/field.h"
#include "ui/widgets/wrap.h"

namespace tarvik::windows {
namespace {

constexpr int64_t kComboHeight = 21;

// Keeps empty pieces: "choose:" gives "choose" and an empty part. Even an empty text gives one
// part, so Press may read parts[0] unchecked. The parts are views into the press text.
std::vector<std::string_view> Parts(std::string_view rest) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t colon = rest.find(':');
    parts.push_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    rest.remove_prefix(colon + 1);
  }
}

// A missing part and one that is no number both give -1, so callers need only refuse negatives.
int64_t PartNumber(const std::vector<std::string_view>& parts, size_t i) {
  if (i >= parts.size()) return -1;
  return NumberOf(parts[i]).value_or(-1);
}

}  // namespace

// Def is declared before Values, so its inputs can already be counted here. A field with options
// becomes a list; the first one without options gets the focus, and Focus stays -1 when there is
// none.
OpenSheet::OpenSheet(uilayout::Sheet sheet) : Def(std::move(sheet)), Values(Def.Inputs.size()) {
  for (size_t i = 0; i < Def.Inputs.size(); ++i) {
    const uilayout::SheetField& field = Def.Inputs[i];
    if (field.Options.empty()) {
      if (Focus < 0) Focus = static_cast<int64_t>(i);
      continue;
    }
    // The box takes the field's width but not its height: a sheet at (20, 30) with a field [5, 10,
    // 85, 60] gives [25, 40, 105, 61].
    const int64_t x = SatAdd(Def.X, field.Field.Area.Left());
    const int64_t y = SatAdd(Def.Y, field.Field.Area.Top());
    const int64_t width = SatSub(field.Field.Area.Right(), field.Field.Area.Left());
    Lists[i] =
        DropDown{field.Options, 0, false, uilayout::Ordered(x, y, SatAdd(x, width), SatAdd(y, kComboHeight))};
  }
}

// Wraps the text to the width less 8, then drops lines from the front until the rest fit the
// height less 4. At size 20 a line is 26 high, so a field 100 high holds 96 / 26 = 3 rows, and of
// five lines the last three remain.
FieldLines LinesOf(const OpenSheet& sheet, size_t field, const MeasureText& measure) {
  const uilayout::SheetField& def = sheet.Def.Inputs[field];
  const Rectangle rect = def.Field.Area.Moved(sheet.Def.X, sheet.Def.Y).Rect();
  FieldLines out;
  out.Size = def.Field.Size != 0 ? def.Field.Size : 11;
  const bool focused = sheet.Focus == static_cast<int64_t>(field);
  // The mark is added before wrapping, so it takes up width and can push the last word onto a new
  // line.
  const std::string text = sheet.Values[field] + (focused ? "_" : "");
  const double size = out.Size;
  out.Lines = widgets::WrapWidth(text, static_cast<double>(SatSub(rect.Width(), 8)),
                                 [&](std::string_view line) { return measure(line, size); });
  // A size the file's check lets through may give a line height of 0 or less.
  const int64_t lineHeight = std::max<int64_t>(RoundHalfUp(1.3 * size), 1);
  const auto rows = static_cast<size_t>(std::max<int64_t>(SatSub(rect.Height(), 4) / lineHeight, 1));
  if (out.Lines.size() > rows)
    out.Lines.erase(out.Lines.begin(), out.Lines.end() - static_cast<ptrdiff_t>(rows));
  return out;
}

// An unknown name leaves an open sheet as it was. Otherwise the state starts over, so reopening a
// sheet drops what was typed and sends its Ask again.
void SheetWindow::Open(std::string_view name) {
  const uilayout::Sheet* sheet = c_.Layout->Sheet(name);
  if (!sheet) return;
  open_.emplace(*sheet);
  if (!sheet->Ask.empty()) c_.Send(protocol::Message(protocol::ExtCall{.Name = sheet->Ask, .Payload = {}}));
}

// Only the word before the first colon counts: "button:99" is taken even without such a button,
// and Press then ignores it.
bool SheetWindow::Takes(std::string_view rest) const {
  if (!open_) return false;
  const std::string_view first = rest.substr(0, rest.find(':'));
  return first == "close" || first == "combo" || first == "choose" || first == "field" || first == "button";
}

// An open list comes first: whatever the press is, it closes the list and goes no further, and
// only a "choose" of that list's own field and a non-empty option changes the choice. As "combo"
// is reached only with no list open, two lists cannot be open together.
void SheetWindow::Press(std::string_view rest) {
  if (!open_) return;
  const std::vector<std::string_view> parts = Parts(rest);
  const auto open = std::ranges::find_if(open_->Lists, [](const auto& entry) { return entry.second.Open; });
  if (open != open_->Lists.end()) {
    DropDown& list = open->second;
    const int64_t m = PartNumber(parts, 2);
    if (parts[0] == "choose" && PartNumber(parts, 1) == static_cast<int64_t>(open->first) && m >= 0 &&
        m < static_cast<int64_t>(list.Options.size()) && !list.Options[m].empty())
      list.Chosen = m;
    list.Open = false;
    return;
  }
  const int64_t n = PartNumber(parts, 1);
  const auto fields = static_cast<int64_t>(open_->Def.Inputs.size());
  if (parts[0] == "close") {
    open_.reset();
  } else if (parts[0] == "combo") {
    if (n < 0) return;
    if (auto list = open_->Lists.find(static_cast<size_t>(n)); list != open_->Lists.end())
      list->second.Open = true;
  } else if (parts[0] == "field") {
    // Focus must not land on a list: Keys edits Values at that place, while a list's value comes
    // from its options.
    if (n >= 0 && n < fields && !open_->Lists.contains(static_cast<size_t>(n))) open_->Focus = n;
  } else if (parts[0] == "button") {
    if (n >= 0 && n < static_cast<int64_t>(open_->Def.Buttons.size())) pressButton(static_cast<size_t>(n));
  }
}

void SheetWindow::pressButton(size_t index) {
  uilayout::Values values;
  for (size_t i = 0; i < open_->Def.Inputs.size(); ++i) {
    const std::string& name = open_->Def.Inputs[i].Name;
    if (const auto list = open_->Lists.find(i); list != open_->Lists.end()) {
      const DropDown& d = list->second;
      values[name] =
          d.Chosen >= 0 && d.Chosen < static_cast<int64_t>(d.Options.size()) ? d.Options[d.Chosen] : "";
    } else {
      values[name] = open_->Values[i];
    }
  }
  const uilayout::SheetButton& button = open_->Def.Buttons[index];
  // A string of its own, made before the values are cleared and before the reset destroys the
  // button it came from.
  const std::string line = button.Line(values);
  if (button.Clear) std::ranges::fill(open_->Values, std::string());
  // The sheet closes before the line goes out, so nothing here is touched after the press.
  if (button.Close || line == "close" || line.starts_with("type:")) open_.reset();
  if (line != "close") c_.Press(line);
}

void SheetWindow::Keys() {
  if (!open_) return;
  OpenSheet& sheet = *open_;
  if (sheet.Focus >= 0) {
    const auto fields = static_cast<int64_t>(sheet.Def.Inputs.size());
    if (c_.Pressed(gfx::Key::Tab)) {
      // Tries the following fields in a circle: from field 0 of three with a list at 1, k = 1 is
      // skipped and k = 2 lands on 2. The last try is the current field, so a lone text field
      // keeps the focus.
      for (int64_t k = 1; k <= fields; ++k) {
        const int64_t candidate = (sheet.Focus + k) % fields;
        if (!sheet.Lists.contains(static_cast<size_t>(candidate))) {
          sheet.Focus = candidate;
          break;
        }
      }
    }
    const auto focus = static_cast<size_t>(sheet.Focus);
    widgets::Field field{.Value = sheet.Values[focus], .Max = sheet.Def.Inputs[focus].Limit()};
    field.Update(c_.Input());
    sheet.Values[focus] = std::move(field.Value);
  }
  // Comes last because `sheet` refers into open_ and would dangle after the reset.
  if (c_.Pressed(gfx::Key::Escape)) open_.reset();
}

// Layout positions are relative to the sheet's origin. They are moved on copies, so the next call
// starts from the same definition.
void SheetWindow::Write(json::Writer& w) const {
  const uilayout::Sheet& def = open_->Def;
  const int64_t ox = def.X, oy = def.Y;
  w.BeginObject();
  w.Key("kind");
  w.String("sheet");

  std::vector<uilayout::Picture> images = def.Images;
  for (uilayout::Picture& p : images) p.X = SatAdd(p.X, ox), p.Y = SatAdd(p.Y, oy);
  w.Key("images");
  WriteLayout(w, images);
  std::vector<uilayout::Label> labels = def.Labels;
  for (uilayout::Label& l : labels) l.X = SatAdd(l.X, ox), l.Y = SatAdd(l.Y, oy);
  w.Key("labels");
  WriteLayout(w, labels);
  std::vector<uilayout::Box> boxes = def.Boxes;
  for (uilayout::Box& b : boxes) b.Area = b.Area.Moved(ox, oy);
  w.Key("boxes");
  WriteLayout(w, boxes);

  w.Key("answers");
  w.BeginArray();
  for (uilayout::Answer answer : def.Answers) {
    const auto shown = ShownAnswer::Of(answer, c_.Game->Watch.Ext);
    if (!shown) continue;
    answer.X = SatAdd(answer.X, ox);
    answer.Y = SatAdd(answer.Y, oy);
    w.BeginObject();
    WriteLayoutMembers(w, answer);
    shown->WriteMembers(w);
    w.EndObject();
  }
  w.EndArray();

  w.Key("fields");
  w.BeginArray();
  for (size_t i = 0; i < def.Inputs.size(); ++i) {
    const uilayout::SheetField& field = def.Inputs[i];
    const auto list = open_->Lists.find(i);
    const bool focused = open_->Focus == static_cast<int64_t>(i);
    // Keeps its defaults for a list and gets only the area for a many-line field; a plain field
    // fills in its whole layout record.
    uilayout::Field record;
    std::string kind = "field", shown;
    std::optional<FieldLines> lines;
    if (list != open_->Lists.end()) {
      kind = "combo";
      const DropDown& d = list->second;
      shown = d.Chosen >= 0 && d.Chosen < static_cast<int64_t>(d.Options.size()) ? d.Options[d.Chosen] : "";
    } else if (field.Lines) {
      kind = "lines";
      record.Area = field.Field.Area.Moved(ox, oy);
      lines = LinesOf(*open_, i, c_.Measure);
    } else {
      record = field.Field;
      record.Area = record.Area.Moved(ox, oy);
      shown = open_->Values[i] + (focused ? "_" : "");
    }
    w.BeginObject();
    w.Key("kind");
    w.String(kind);
    w.Key("field");
    WriteLayout(w, record);
    w.Key("shown");
    w.String(shown);
    w.Key("focused");
    // A focused many-line field gives false here and shows its focus by the mark ending its lines.
    w.Bool(kind == "field" && focused);
    w.Key("lines");
    if (lines) {
      WriteStrings(w, lines->Lines);
    } else {
      w.Null();
    }
    w.Key("size");
    // JSON has no infinity or NaN, so such a size becomes 0, as for the other kinds.
    w.Double(lines && std::isfinite(lines->Size) ? lines->Size : 0);
    w.Key("box");
    WriteRect(w, list != open_->Lists.end() ? list->second.Box : Rectangle{});
    w.Key("open");
    w.Bool(list != open_->Lists.end() && list->second.Open);
    w.Key("index");
    w.Int(list != open_->Lists.end() ? list->second.Chosen : 0);
    w.Key("listed");
    const bool anyListed =
        list != open_->Lists.end() &&
        std::ranges::any_of(list->second.Options, [](const auto& o) { return !o.empty(); });
    if (anyListed) {
      w.BeginArray();
      for (size_t k = 0; k < list->second.Options.size(); ++k) {
        if (list->second.Options[k].empty()) continue;
        w.BeginObject();
        w.Key("index");
        // The option's own number, which "choose" expects back: options "", "A", "B" are listed as
        // 1 and 2.
        w.Int(static_cast<int64_t>(k));
        w.Key("text");
        w.String(list->second.Options[k]);
        w.EndObject();
      }
      w.EndArray();
    } else {
      w.Null();
    }
    w.EndObject();
  }
  w.EndArray();

  // Keeps the order of def.Buttons, where "button:N" counts its places.
  std::vector<uilayout::Control> buttons;
  for (const uilayout::SheetButton& b : def.Buttons) {
    uilayout::Control control = b.Button;
    control.Area = control.Area.Moved(ox, oy);
    buttons.push_back(std::move(control));
  }
  w.Key("buttons");
  WriteLayout(w, buttons);
  uilayout::Control close = def.Close;
  close.Area = close.Area.Moved(ox, oy);
  w.Key("close");
  WriteLayout(w, close);
  w.EndObject();
}

}  // namespace tarvik::windows
