// The character creation screen in the picture style of a base: its four lists, attribute and
// skill rows, help box and hints, and an optional second page for the name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/error/error.h"
#include "model/uilayout/blocks.h"
#include "model/uilayout/values.h"

namespace tarvik::uilayout {

// A picture that follows a list's chosen option.
struct OptionPicture {
  std::string Path;  // one "%s" when names are given, one "%d" otherwise
  // The number of option 0 when Names is empty; later options add Step each. PathOf ignores it
  // when names are given.
  int64_t First = 0;
  // Indexed by option. An empty entry means that the option has no picture, as does an option past
  // the end.
  std::vector<std::string> Names;
  int64_t Step = 0;  // 0 means 1
  int64_t X = 0, Y = 0;
  bool operator==(const OptionPicture&) const = default;
  // The path for option i, or empty for none.
  std::string PathOf(int64_t option) const;
  // The comma operator runs these calls from left to right, so this order is also the order of the
  // fields in the JSON that scripts read.
  static constexpr auto Fields(auto& f) {
    return f("path", "Path", &OptionPicture::Path), f("first", "First", &OptionPicture::First),
           f("names", "Names", &OptionPicture::Names), f("step", "Step", &OptionPicture::Step),
           f("x", "X", &OptionPicture::X), f("y", "Y", &OptionPicture::Y);
  }
};

// One of the four lists to choose from.
struct Selector {
  std::string Label;
  int64_t LabelX = 0;
  // Width must be 60 or more unless Choices is filled or both Prev and Next are set.
  int64_t X = 0, Y = 0, Width = 0;
  bool Bare = false;
  std::string Color;
  bool NoText = false;
  // The two arrows count together: setting just one does not excuse a narrow Width.
  Area Prev, Next;
  // Create::Check skips a hidden list entirely, so its other fields may hold values that
  // Selector::Check would refuse.
  bool Hidden = false;
  std::vector<Area> Choices;
  // Several pictures may follow the same choice; each has its own numbering or names, and Check
  // tests each path on its own.
  std::vector<OptionPicture> Pictures;
  bool Combo = false;
  std::vector<std::string> Notes;
  // Counted from 0; Check refuses a negative value but sets no upper limit.
  int64_t Start = 0;
  bool operator==(const Selector&) const = default;
  // The prefix is the list's place in the file, such as "create.class", and opens the error
  // messages.
  Result<void> Check(std::string_view prefix) const;
  static constexpr auto Fields(auto& f) {
    return f("label", "Label", &Selector::Label), f("label_x", "LabelX", &Selector::LabelX),
           f("x", "X", &Selector::X), f("y", "Y", &Selector::Y), f("width", "Width", &Selector::Width),
           f("bare", "Bare", &Selector::Bare), f("color", "Color", &Selector::Color),
           f("no_text", "NoText", &Selector::NoText), f("prev", "Prev", &Selector::Prev),
           f("next", "Next", &Selector::Next), f("hidden", "Hidden", &Selector::Hidden),
           f("choices", "Choices", &Selector::Choices), f("pictures", "Pictures", &Selector::Pictures),
           f("combo", "Combo", &Selector::Combo), f("notes", "Notes", &Selector::Notes),
           f("start", "Start", &Selector::Start);
  }
};

// Exists just where Attributes::Bonus is present. Create::CheckHelp, not a method of this record,
// checks its colours.
struct RaceBonus {
  int64_t X = 0;
  // The order matters, since a colour is tied to its attribute by position. Any length other than
  // kAttributeCount is refused, an empty list included.
  std::vector<std::string> Colors;  // five: strength, agility, intelligence, charisma, constitution
  std::string Zero;
  double Size = 0;
  bool operator==(const RaceBonus&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("x", "X", &RaceBonus::X), f("colors", "Colors", &RaceBonus::Colors),
           f("zero", "Zero", &RaceBonus::Zero), f("size", "Size", &RaceBonus::Size);
  }
};

// The length that CheckHelp demands of RaceBonus::Colors; the two must change together with the
// order of the attributes noted there.
inline constexpr int64_t kAttributeCount = 5;

struct Attributes {
  // LineHeight has no default that passes: a left out key reads as 0, and Create::Check wants at
  // least 1.
  int64_t X = 0, ValueX = 0, Y = 0, LineHeight = 0;
  bool NoNames = false;
  Point Note;  // (0, 0): none
  std::string Color;
  int64_t BonusX = 0;  // 0 means 20
  // Absent when the file has no such table, and then scripts read null. Once present, even an
  // empty table must satisfy the colour count.
  std::optional<RaceBonus> Bonus;
  bool operator==(const Attributes&) const = default;
  // Read the offset through this method, since BonusX itself is 0 when the key is left out. An
  // explicit 0 therefore also gives 20, while a negative offset such as -3 is kept.
  int64_t BonusOffset() const { return BonusX == 0 ? 20 : BonusX; }
  static constexpr auto Fields(auto& f) {
    return f("x", "X", &Attributes::X), f("value_x", "ValueX", &Attributes::ValueX),
           f("y", "Y", &Attributes::Y), f("line_height", "LineHeight", &Attributes::LineHeight),
           f("no_names", "NoNames", &Attributes::NoNames), f("note", "Note", &Attributes::Note),
           f("color", "Color", &Attributes::Color), f("bonus_x", "BonusX", &Attributes::BonusX),
           f("bonus", "Bonus", &Attributes::Bonus);
  }
};

// Positions for one skill, used where skills do not follow the even rows of SkillList.
struct SkillPlace {
  Point Value;
  Area Minus, Plus;
  Point Name;  // (0, 0): not written
  bool operator==(const SkillPlace&) const = default;
  // Compares with a default record, so a field added later joins the test by itself. A place with
  // just one coordinate set is not zero.
  bool IsZero() const { return *this == SkillPlace{}; }
  static constexpr auto Fields(auto& f) {
    return f("value", "Value", &SkillPlace::Value), f("minus", "Minus", &SkillPlace::Minus),
           f("plus", "Plus", &SkillPlace::Plus), f("name", "Name", &SkillPlace::Name);
  }
};

struct SkillList {
  // LineHeight must be above 0 unless Later is set.
  int64_t X = 0, ValueX = 0, MinusX = 0, PlusX = 0, Y = 0, LineHeight = 0;
  Point Free;
  std::string Color;
  // An empty list is written as null, so scripts must expect null here and not an empty array.
  std::vector<SkillPlace> Places;
  std::string FreeLabel;
  bool Later = false;  // skills are not assigned at creation
  bool operator==(const SkillList&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("x", "X", &SkillList::X), f("value_x", "ValueX", &SkillList::ValueX),
           f("minus_x", "MinusX", &SkillList::MinusX), f("plus_x", "PlusX", &SkillList::PlusX),
           f("y", "Y", &SkillList::Y), f("line_height", "LineHeight", &SkillList::LineHeight),
           f("free", "Free", &SkillList::Free), f("color", "Color", &SkillList::Color),
           f("places", "Places", &SkillList::Places), f("free_label", "FreeLabel", &SkillList::FreeLabel),
           f("later", "Later", &SkillList::Later);
  }
};

struct HelpBox {
  // The type is qualified because the member takes the same name and would otherwise change its
  // meaning inside the struct.
  uilayout::Area Area;
  double Size = 0;  // 0 means 11
  std::string Color;
  std::string Align;
  bool operator==(const HelpBox&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &HelpBox::Area), f("size", "Size", &HelpBox::Size),
           f("color", "Color", &HelpBox::Color), f("align", "Align", &HelpBox::Align);
  }
};

// An area that fills the help box while the pointer is on it.
struct Hint {
  uilayout::Area Area;
  // The fallback for class indexes outside Classes. It may be empty when Classes is not; a hint
  // with neither is refused.
  std::string Text;
  std::vector<std::string> Classes;  // a text per class index
  bool operator==(const Hint&) const = default;
  // An empty entry in Classes is returned as it stands, so one class can be left without a text
  // while the others have theirs.
  std::string Say(int64_t classIndex) const;
  static constexpr auto Fields(auto& f) {
    return f("area", "Area", &Hint::Area), f("text", "Text", &Hint::Text),
           f("classes", "Classes", &Hint::Classes);
  }
};

// A second page on which the name is typed and the character created.
struct Details {
  std::vector<Picture> Images;
  std::vector<uilayout::Label> Labels;
  // Takes the place of Create::Name in the checks while this page is present.
  Field Name;
  Control Create, Back;
  bool operator==(const Details&) const = default;
  static constexpr auto Fields(auto& f) {
    return f("images", "Images", &Details::Images), f("labels", "Labels", &Details::Labels),
           f("name", "Name", &Details::Name), f("create", "Create", &Details::Create),
           f("back", "Back", &Details::Back);
  }
};

// The whole screen as decoded from the file. Decoding enforces just key names and value types;
// ranges, colours and counts are settled by Check, which calls CheckHelp itself.
struct Create {
  std::vector<Picture> Images;
  std::vector<Area> Panels;
  std::vector<uilayout::Label> Labels;
  Field Name;
  Selector Class, Race, Gender, Home;
  // Goes unchecked when NoRoll is set, so a screen without rolling may leave it out.
  Control Roll;
  uilayout::Attributes Attributes;
  SkillList Skills;
  // The file calls it "create" and scripts "Create"; just the C++ member is named differently.
  Control CreateButton;
  Control Back;
  Point Message;
  // Required: the zero of a left out key is refused.
  int64_t MessageWidth = 0;
  std::optional<Point> Preview, Head;
  // Its presence moves the name check to the second page, but CreateButton and Back of this page
  // must still pass theirs.
  std::optional<uilayout::Details> Details;
  bool NoRoll = false;
  std::optional<HelpBox> Help;
  std::vector<Hint> Hints;
  std::vector<Box> Boxes;
  bool operator==(const Create&) const = default;
  Result<void> Check() const;
  Result<void> CheckHelp() const;
  // A member missing from this list would be refused as an unknown key when read and would never
  // reach scripts. Renaming a second string changes what scripts see, even if the file stays the
  // same.
  static constexpr auto Fields(auto& f) {
    return f("images", "Images", &Create::Images), f("panels", "Panels", &Create::Panels),
           f("labels", "Labels", &Create::Labels), f("name", "Name", &Create::Name),
           f("class", "Class", &Create::Class), f("race", "Race", &Create::Race),
           f("gender", "Gender", &Create::Gender), f("home", "Home", &Create::Home),
           f("roll", "Roll", &Create::Roll), f("attributes", "Attributes", &Create::Attributes),
           f("skills", "Skills", &Create::Skills), f("create", "Create", &Create::CreateButton),
           f("back", "Back", &Create::Back), f("message", "Message", &Create::Message),
           f("message_width", "MessageWidth", &Create::MessageWidth),
           f("preview", "Preview", &Create::Preview), f("head", "Head", &Create::Head),
           f("details", "Details", &Create::Details), f("no_roll", "NoRoll", &Create::NoRoll),
           f("help", "Help", &Create::Help), f("hints", "Hints", &Create::Hints),
           f("boxes", "Boxes", &Create::Boxes);
  }
};

}  // namespace tarvik::uilayout
