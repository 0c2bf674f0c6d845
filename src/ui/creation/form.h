// What the player is choosing on the character creation screen, apart from the connection and
// the interface that draw and drive it: the typed name, the four lists, the skill points, the
// dice, the message line and the help box. The screen applies the interface's presses here and
// hands the interface the form's state; nothing here waits, sends or draws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/content/anim.h"
#include "model/schema/schema.h"
#include "model/texts/texts.h"
#include "model/uilayout/create.h"
#include "ui/creation/state.h"
#include "ui/widgets/field.h"
#include "ui/widgets/selector.h"
#include "ui/widgets/text.h"
#include "wire/protocol/session.h"

namespace tarvik::creation {

inline constexpr int64_t kNameLength = 20;  // characters, not bytes
// A skill's points travel as one byte.
inline constexpr uint8_t kMostSkillPoints = 255;
// A list's place travels as one byte, so later options could not be named.
inline constexpr size_t kMostOptions = 256;

inline constexpr std::string_view kUnspentDefault = "Asigne los skillpoints del personaje.";

// The width of a text at a size, in pixels.
using MeasureAt = std::function<double(std::string_view text, double size)>;
// Widths in the regular face of the interface's sans-serif font, as the help box is wrapped.
MeasureAt RegularMeasure(widgets::Sans sans);

// The class's fixed attributes and the race's bonuses, when the class fixes them.
struct Attributes {
  std::array<int64_t, 5> Values{};
  std::array<int64_t, 5> Bonuses{};
  bool Shown = false;
};
// Shown when there is a schema, the class is in it with fixed attributes, and the race is in it.
Attributes ShownAttributes(const schema::Schema* schema, int64_t classIndex, int64_t raceIndex);
// "+3", "-2", or "" for 0.
std::string BonusText(int64_t n);
// The line that asks for the free points to be spent: empty when none are free; the base's
// "unspent_skills" notice with every "{a}" replaced by the number, or the default text.
std::string UnspentMessage(int64_t free, const texts::Texts& texts);
// The lines of the help text that fit the box: wrapped to the box's width at the size (0: 11),
// one line step of int(1.3 x size + 0.5) each (at least 1), while a line's bottom stays within
// 2 pixels of the box's bottom.
std::vector<std::string> HelpLines(std::string_view text, const uilayout::Area& box, double size,
                                   const MeasureAt& measure);

// What a press asks of the screen beyond the form.
enum class Wants : uint8_t { Nothing, Roll };

class Form {
 public:
  // The lists come from the server's schema (their order numbers them on the wire); the base's
  // own schema, when it has one, knows the fixed attributes, bonuses, bodies and heads.
  Form(uilayout::Create layout, const protocol::Schema& wire, const schema::Schema* content);

  // One press of the interface ("step:Race:1", "skill:3:-1", "roll", ...); malformed presses
  // change nothing.
  Wants Apply(std::string_view press);
  // After the frame's presses: a shown unspent-points line follows the points left.
  void Recount(const texts::Texts& texts);
  // After the frame's presses, with a help box: the help follows the pointer, except over a
  // drop-down or its open list.
  void FollowHelp(gfx::Point pointer);

  CreationState State(std::span<const content::Directional> heads, const MeasureAt& measure) const;
  // The message that creates the character as chosen.
  protocol::CreateCharacter Message() const;

  // Skill points not yet given.
  int64_t Free() const;
  bool TwoPages() const { return layout_.Details.has_value(); }
  Attributes Shown() const { return ShownAttributes(content_, Class.Index, Race.Index); }
  const uilayout::Create& Layout() const { return layout_; }

  widgets::Field Name;
  widgets::Selector Class, Race, Gender, Home;
  std::vector<uint8_t> Skills;
  std::optional<protocol::Dice> Dice;
  bool Details = false;
  std::string Said;     // the message line
  std::string Unspent;  // the last unspent-points line, refreshed while it is the one shown
  widgets::HelpState Help;

 private:
  // The visible selectors in order, each with its key.
  std::vector<std::pair<std::string_view, widgets::Selector*>> visible();
  std::vector<std::pair<std::string_view, const widgets::Selector*>> visible() const;
  template <class Self>
  static auto visibleOf(Self& form);
  void applySelector(std::span<const std::string_view> parts);
  void applySkill(std::span<const std::string_view> parts);

  uilayout::Create layout_;
  const schema::Schema* content_;
  std::vector<std::string> skillNames_;
  int64_t skillPoints_ = 0;
};

}  // namespace tarvik::creation
