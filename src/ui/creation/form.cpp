/*
 * Turns the interface's press strings into changes of the creation form, and turns the form back
 * into the state the interface draws and the message that creates the character. Apply splits a
 * press at its colons, offers it first to an open list, and only then passes it to the selector or
 * skill handler. State and Message read the fields those handlers change. Lists and skills are
 * numbered in the server's order, and the base's schema is looked up with the same indices, so an
 * index outside it must yield nothing.
 */
#include "ui/creation/form.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/text/numbers.h"
#include "foundation/text/words.h"
#include "game/clientcore/input.h"
#include "ui/widgets/wrap.h"

namespace tarvik::creation {
namespace {

// Same order as the pointer list in visibleOf, which pairs the two by index; the keys are also the
// names that presses use, as in "step:Race:1".
constexpr std::string_view kSelectorKeys[] = {"Class", "Race", "Gender", "Home"};

// Cuts from the end, so the remaining options keep their server numbers; the last place that can
// be left is 255.
std::vector<std::string> firstOptions(const std::vector<std::string>& options) {
  return {options.begin(),
          options.begin() + static_cast<std::ptrdiff_t>(std::min(options.size(), kMostOptions))};
}

widgets::Field nameField(const uilayout::Field& box) {
  widgets::Field field;
  const uilayout::Rectangle r = box.Area.Rect();
  field.Rect = gfx::Rect::Ordered(text::SatCast<int>(r.Left), text::SatCast<int>(r.Top),
                                  text::SatCast<int>(r.Right), text::SatCast<int>(r.Bottom));
  field.Max = kNameLength;
  field.Look.Bare = box.Bare;
  if (box.Size > 0) field.Look.Size = box.Size;
  if (!box.Color.empty()) {
    const uilayout::Rgba c = uilayout::RGBA(box.Color);
    field.Look.Color = {c.R, c.G, c.B, c.A};
  }
  field.Look.Windows = box.Windows;
  field.Look.Centred = box.Align == "center";
  return field;
}

// A whole decimal number, or none (so "1x", "", "+" and overflowing numbers are no number).
std::optional<int64_t> number(std::string_view part) {
  const auto n = text::ParseInt(part);
  if (!n) return std::nullopt;
  return *n;
}

// A step of an arrow or a skill: only "-1" and "1".
std::optional<int64_t> step(std::string_view part) {
  if (part == "-1") return -1;
  if (part == "1") return 1;
  return std::nullopt;
}

// Gives at least one part, so parts[0] may be read unchecked: "" gives one empty part and
// "skill:3:-1" gives three. The views point into the press, which must outlive them.
std::vector<std::string_view> splitPress(std::string_view press) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t colon = press.find(':');
    parts.push_back(press.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    press.remove_prefix(colon + 1);
  }
}

// Null for a negative or too large index; the pointer goes stale if the list is changed.
template <class T>
const T* at(const std::vector<T>& list, int64_t i) {
  return i >= 0 && i < static_cast<int64_t>(list.size()) ? &list[size_t(i)] : nullptr;
}

std::vector<std::string> bonusTexts(const std::array<int64_t, 5>& bonuses) {
  std::vector<std::string> out;
  for (const int64_t b : bonuses) out.push_back(BonusText(b));
  return out;
}

std::array<int64_t, 5> fiveOf(const schema::Bonus& b) {
  return {b.Strength, b.Agility, b.Intelligence, b.Charisma, b.Constitution};
}

}  // namespace

MeasureAt RegularMeasure(widgets::Sans sans) {
  return [sans = std::move(sans)](std::string_view text, double size) {
    return font::Measure(widgets::RegularFace(sans, size), text);
  };
}

Attributes ShownAttributes(const schema::Schema* schema, int64_t classIndex, int64_t raceIndex) {
  if (!schema) return {};
  const schema::Class* cls = at(schema->Classes, classIndex);
  const schema::Race* race = at(schema->Races, raceIndex);
  if (!cls || !cls->Attributes || !race) return {};
  return {fiveOf(*cls->Attributes), fiveOf(race->Bonus), true};
}

std::string BonusText(int64_t n) {
  if (n > 0) return fmt::format("+{}", n);
  if (n < 0) return std::to_string(n);
  return {};
}

std::string UnspentMessage(int64_t free, const texts::Texts& texts) {
  if (free <= 0) return {};
  const auto notice = texts.Notices.find("unspent_skills");
  if (notice == texts.Notices.end() || notice->second.Text.empty()) return std::string(kUnspentDefault);
  std::string out;
  std::string_view rest = notice->second.Text;
  const std::string count = std::to_string(free);
  for (size_t at = rest.find("{a}"); at != std::string_view::npos; at = rest.find("{a}")) {
    out.append(rest.substr(0, at)).append(count);
    rest.remove_prefix(at + 3);
  }
  return out.append(rest);
}

std::vector<std::string> HelpLines(std::string_view text, const uilayout::Area& box, double size,
                                   const MeasureAt& measure) {
  if (!(size > 0) && !(size < 0)) size = 11;  // 0, and a NaN, which no size can be
  const uilayout::Rectangle r = box.Rect();
  const auto width = static_cast<double>(r.Width());
  const std::vector<std::string> wrapped = widgets::WrapWidth(
      text, width, [&](std::string_view piece) { return measure ? measure(piece, size) : 0.0; });
  // A tiny or negative size in a base's layout must not give a step of 0 or less.
  const int64_t lineHeight = std::max<int64_t>(1, uilayout::ClampToInt(1.3 * size + 0.5));
  std::vector<std::string> lines;
  for (size_t i = 0; i < wrapped.size(); ++i) {
    // In a box 30 tall with a step of 13, lines end at 13, 26 and 39; the third passes 30 + 2, so
    // two are kept. The saturating sums keep a huge box from overflowing.
    const int64_t bottom = text::SatAdd(r.Top, text::SatMul(static_cast<int64_t>(i + 1), lineHeight));
    if (bottom > text::SatAdd(r.Bottom, 2)) break;
    lines.push_back(wrapped[i]);
  }
  return lines;
}

// Keeps content as a bare pointer, so the schema must outlive the form; null is allowed and leaves
// out fixed attributes, race bonuses, body and head.
Form::Form(uilayout::Create layout, const protocol::Schema& wire, const schema::Schema* content)
    : layout_(std::move(layout)),
      content_(content),
      skillNames_(wire.Skills),
      skillPoints_(wire.SkillPoints) {
  Name = nameField(layout_.Details ? layout_.Details->Name : layout_.Name);
  Class = widgets::NewSelectorAt(firstOptions(wire.Classes), layout_.Class);
  Race = widgets::NewSelectorAt(firstOptions(wire.Races), layout_.Race);
  Gender = widgets::NewSelectorAt(firstOptions(wire.Genders), layout_.Gender);
  Home = widgets::NewSelectorAt(firstOptions(wire.Homes), layout_.Home);
  Skills.assign(skillNames_.size(), 0);
}

// Serves both visible() overloads: Self is Form or const Form, and the pointer type follows. The
// return type is deduced, so the body has to stand before its callers.
template <class Self>
auto Form::visibleOf(Self& form) {
  using Pointer = decltype(&form.Class);
  std::vector<std::pair<std::string_view, Pointer>> out;
  const Pointer all[] = {&form.Class, &form.Race, &form.Gender, &form.Home};
  for (size_t i = 0; i < std::size(all); ++i)
    if (!all[i]->Hidden) out.emplace_back(kSelectorKeys[i], all[i]);
  return out;
}

std::vector<std::pair<std::string_view, widgets::Selector*>> Form::visible() { return visibleOf(*this); }
std::vector<std::pair<std::string_view, const widgets::Selector*>> Form::visible() const {
  return visibleOf(*this);
}

int64_t Form::Free() const {
  const int64_t given = std::accumulate(Skills.begin(), Skills.end(), int64_t{0});
  return skillPoints_ - given;
}

Wants Form::Apply(std::string_view press) {
  const std::vector<std::string_view> parts = splitPress(press);
  const auto shown = visible();
  // An open list takes the next press whatever it is, and closes.
  for (auto open = shown.rbegin(); open != shown.rend(); ++open) {
    widgets::Selector& s = *open->second;
    if (!s.Open) continue;
    // Only a choose for this very list picks. Another press, such as "step:Class:1" while Race is
    // open, just closes the list and is used up.
    if (parts.size() == 3 && parts[0] == "choose" && parts[1] == open->first) {
      if (const auto n = number(parts[2])) s.Pick(*n);
    }
    s.Open = false;
    return Wants::Nothing;
  }
  if (parts[0] == "combo" || parts[0] == "step" || parts[0] == "choose") {
    applySelector(parts);
  } else if (parts[0] == "skill") {
    applySkill(parts);
  } else if (parts.size() == 1 && parts[0] == "roll") {
    // Refused while the class's fixed attributes are shown, since dice would not count for it, or
    // when the layout rules rolling out.
    if (!Shown().Shown && !layout_.NoRoll) return Wants::Roll;
  }
  return Wants::Nothing;
}

void Form::applySelector(std::span<const std::string_view> parts) {
  const std::string_view verb = parts[0];
  // "combo:Race" has two parts, "step:Race:1" and "choose:Home:1" have three; longer or shorter
  // presses are dropped.
  if (parts.size() != (verb == "combo" ? 2u : 3u)) return;
  widgets::Selector* s = nullptr;
  for (const auto& [key, selector] : visible())
    if (key == parts[1]) s = selector;
  if (!s) return;
  if (verb == "combo") {
    if (s->Combo) s->Open = true;
  } else if (verb == "step") {
    if (const auto d = step(parts[2])) s->Step(*d);
  } else if (!s->Combo) {
    // The number names one of the layout's click places, so it is checked against Choices: with
    // two places, 0 and 1 pass and 2 does not. A drop-down takes a choose only while open, in
    // Apply.
    const auto n = number(parts[2]);
    if (n && *n >= 0 && *n < static_cast<int64_t>(s->Choices.size())) s->Pick(*n);
  }
}

void Form::applySkill(std::span<const std::string_view> parts) {
  if (parts.size() != 3) return;
  const auto n = number(parts[1]);
  const auto d = step(parts[2]);
  if (!n || !d || *n < 0 || *n >= static_cast<int64_t>(Skills.size())) return;
  uint8_t& points = Skills[size_t(*n)];
  // Adding needs both limits: with 300 points to give, one skill stops at 255 with 45 left, where
  // one more would wrap the byte to 0.
  if (*d < 0) {
    if (points > 0) --points;
  } else if (Free() > 0 && points < kMostSkillPoints) {
    ++points;
  }
}

void Form::Recount(const texts::Texts& texts) {
  // A different message is left alone because it no longer equals Unspent. When the last point is
  // given both become empty, and taking a point back does not bring the line back.
  if (Said.empty() || Said != Unspent) return;
  Said = Unspent = UnspentMessage(Free(), texts);
}

void Form::FollowHelp(gfx::Point pointer) {
  if (!layout_.Help) return;
  // Over a drop-down the position is replaced by (-1, -1) instead of skipping the call, so the
  // class's note still follows the chosen class.
  int64_t x = pointer.X, y = pointer.Y;
  for (const auto& [key, s] : visible()) {
    if (s->Covers(pointer)) x = y = -1;
  }
  Help.Follow(x, y, Class.Index, layout_.Class.Notes, layout_);
}

CreationState Form::State(std::span<const content::Directional> heads, const MeasureAt& measure) const {
  CreationState state;
  state.Details = Details;
  state.Name = Name.Value + "_";
  if (!Said.empty()) state.Message = clientcore::Wrap(Said, layout_.MessageWidth);

  for (const auto& [key, s] : visible()) {
    SelectorState one{
        .Key = std::string(key), .Index = s->Index, .Text = std::string(s->Text()), .Open = s->Open};
    // Empty options are left out but the others keep their own index: "Guerrero", "", "Mago" are
    // listed as 0 and 2.
    for (size_t i = 0; i < s->Options.size(); ++i)
      if (!s->Options[i].empty()) one.Listed.push_back({static_cast<int64_t>(i), s->Options[i]});
    for (const uilayout::OptionPicture& picture : s->Pictures) {
      std::string path = picture.PathOf(s->Index);
      if (!path.empty()) one.Pictures.push_back({std::move(path), picture.X, picture.Y});
    }
    // Created with the first visible selector, so a form with all four hidden leaves it null
    // rather than empty.
    if (!state.Selectors) state.Selectors.emplace();
    state.Selectors->push_back(std::move(one));
  }

  // Fixed attributes win over dice: an earlier roll stays in Dice unseen, and shows again when a
  // class without fixed attributes is chosen.
  if (const Attributes shown = Shown(); shown.Shown) {
    state.Fixed = true;
    state.Values.emplace(shown.Values.begin(), shown.Values.end());
    state.Bonus = bonusTexts(shown.Bonuses);
  } else if (Dice) {
    state.Dice = {Dice->Strength, Dice->Agility, Dice->Intelligence, Dice->Charisma, Dice->Constitution};
  }

  const schema::Race* race = content_ ? at(content_->Races, Race.Index) : nullptr;
  if (layout_.Attributes.Bonus && race) {
    state.RaceBonus.emplace();
    for (const int64_t b : fiveOf(race->Bonus))
      state.RaceBonus->push_back(b != 0 ? BonusText(b) : layout_.Attributes.Bonus->Zero);
  }

  if (!Skills.empty() && skillPoints_ > 0 && !layout_.Skills.Later) {
    SkillsState skills{.Names = skillNames_, .Points = {Skills.begin(), Skills.end()}};
    const int64_t free = Free();
    skills.Free = layout_.Skills.Places.empty()
                      ? fmt::format("Puntos de skill libres: {}", free)
                      : std::string(text::TrimSpace(fmt::format("{} {}", layout_.Skills.FreeLabel, free)));
    state.Skills = std::move(skills);
  }

  if (layout_.Help) state.Help = HelpLines(Help.Text, layout_.Help->Area, layout_.Help->Size, measure);

  if (race) {
    // A gender outside the race's lists gives body and head 0, which leaves both the character and
    // the head picture unset. Body 22 with first head 70 gives "22/70".
    const int64_t* naked = at(race->Naked, Gender.Index);
    const std::vector<int64_t>* range = at(race->Heads, Gender.Index);
    const int64_t body = naked ? *naked : 0;
    const int64_t head = range && !range->empty() ? range->front() : 0;
    if (body != 0 && layout_.Preview) state.Character = fmt::format("{}/{}", body, head);
    if (layout_.Head && head > 0 && head < static_cast<int64_t>(heads.size()))
      state.HeadGraphic = heads[size_t(head)][2];  // facing south
  }
  return state;
}

protocol::CreateCharacter Form::Message() const {
  // The lists hold at most 256 options, so a place on them, 0 to 255, goes through unchanged.
  const auto place = [](int64_t index) { return text::SatCast<uint8_t>(index); };
  return {.Name = Name.Value,
          .Class = place(Class.Index),
          .Race = place(Race.Index),
          .Gender = place(Gender.Index),
          .Home = place(Home.Index),
          .Skills = Skills};
}

}  // namespace tarvik::creation
