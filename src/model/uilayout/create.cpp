/*
 * Works out the picture paths and hint texts of the character creation screen and checks its
 * decoded record. Create::Check goes through the page, the lists, the buttons and the help parts
 * in turn, and the first failure ends it with a message that names the part. PathOf and Say expect
 * indexes that may lie outside their lists and answer with a fallback.
 */
#include "model/uilayout/create.h"

#include <fmt/format.h>

#include "foundation/text/quote.h"
#include "model/uilayout/checks.h"

namespace tarvik::uilayout {

std::string OptionPicture::PathOf(int64_t option) const {
  if (!Names.empty()) {
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    if (option < 0 || option >= int64_t(Names.size()) || Names[size_t(option)].empty()) return {};
    return ReplaceFirst(Path, "%s", Names[size_t(option)]);
  }
  // With First 1 and Step 5, option 2 gives 1 + 2 * 5 = 11. Saturating arithmetic keeps huge
  // values from the file from overflowing.
  const int64_t number = SatAdd(First, SatMul(option, Step == 0 ? 1 : Step));
  return ReplaceFirst(Path, "%d", std::to_string(number));
}

std::string Hint::Say(int64_t classIndex) const {
  // An entry in range wins even when it is empty; Text serves just the indexes outside the list,
  // -1 included.
  if (classIndex >= 0 && classIndex < int64_t(Classes.size())) return Classes[size_t(classIndex)];
  return Text;
}

Result<void> Selector::Check(std::string_view prefix) const {
  if (Start < 0) return Fail("{}: start from 0", prefix);
  // A narrow or missing width passes when there are choice areas, or when both arrows are set.
  if (Width < 60 && Choices.empty() && !(Prev.IsSet() && Next.IsSet()))
    return Fail("{}: want a width of 60 or more", prefix);
  for (size_t i = 0; i < Choices.size(); ++i)
    TRY_VOID(CheckAreaSize(fmt::format("{}.choices[{}]", prefix, i), Choices[i]));
  for (size_t i = 0; i < Pictures.size(); ++i) {
    const std::string_view want = Pictures[i].Names.empty() ? "%d" : "%s";
    const std::string& path = Pictures[i].Path;
    // Counting bare percent signs too refuses a second mark: "ui/%s%d.png" holds two. PathOf
    // replaces one mark, so another would stay in the path.
    if (Count(path, "%") != 1 || Count(path, want) != 1)
      return Fail("{}.pictures[{}]: path {}: want one {}", prefix, i, text::Q(path), want);
  }
  return CheckColor(prefix, Color);
}

Result<void> Create::CheckHelp() const {
  if (Help) {
    TRY_VOID(CheckAreaSize("create.help", Help->Area));
    // A temporary label carries the colour and alignment, so the help box obeys the same rules as
    // labels.
    TRY_VOID(CheckLabel("create.help", uilayout::Label{.Color = Help->Color, .Align = Help->Align}));
  }
  for (size_t i = 0; i < Hints.size(); ++i) {
    const std::string name = fmt::format("create.hints[{}]", i);
    TRY_VOID(CheckAreaSize(name, Hints[i].Area));
    if (Hints[i].Text.empty() && Hints[i].Classes.empty())
      return Fail("{}: want a text, or one per class", name);
  }
  if (Attributes.Bonus) {
    if (int64_t(Attributes.Bonus->Colors.size()) != kAttributeCount)
      return Fail("create.attributes.bonus: want {} colours, one per attribute", kAttributeCount);
    for (const std::string& color : Attributes.Bonus->Colors)
      TRY_VOID(CheckColor("create.attributes.bonus", color));
  }
  return {};
}

Result<void> Create::Check() const {
  TRY_VOID(CheckScreen("create", Images, Labels));
  // With a second page the name is typed there, so the first page's Name goes unchecked and may be
  // left out.
  if (Details) {
    TRY_VOID(CheckScreen("create.details", Details->Images, Details->Labels));
    TRY_VOID(Details->Name.Check("create.details.name"));
    TRY_VOID(Details->Create.Check("create.details.create"));
    TRY_VOID(Details->Back.Check("create.details.back"));
  } else {
    TRY_VOID(Name.Check("create.name"));
  }
  const std::pair<const Selector*, std::string_view> lists[] = {
      {&Class, "create.class"}, {&Race, "create.race"}, {&Gender, "create.gender"}, {&Home, "create.home"}};
  // A hidden list may keep its zero width, which Selector::Check would otherwise refuse.
  for (const auto& [list, name] : lists)
    if (!list->Hidden) TRY_VOID(list->Check(name));
  if (!NoRoll) TRY_VOID(Roll.Check("create.roll"));
  TRY_VOID(CreateButton.Check("create.create"));
  TRY_VOID(Back.Check("create.back"));
  TRY_VOID(CheckHelp());
  TRY_VOID(CheckBoxes("create", Boxes));
  if (Attributes.LineHeight < 1) return Fail("create.attributes: want a line_height");
  // A missing line height is accepted when skills are assigned later.
  if (Skills.LineHeight <= 0 && !Skills.Later) return Fail("create.skills: want a line_height");
  if (MessageWidth <= 0) return Fail("create: want a message_width");
  TRY_VOID(CheckColor("create", Attributes.Color));
  return CheckColor("create", Skills.Color);
}

}  // namespace tarvik::uilayout
