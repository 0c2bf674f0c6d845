/*
 * Keeps a draft of skill points over the game's own values until the player accepts or drops it.
 * An open window is the same thing as an existing draft: Open makes it, presses change it, and
 * "ok" turns it into a message. The layout's section, when there is one, decides the record's form
 * and which skills have buttons.
 */
#include "ui/windows/skills.h"

#include <numeric>

#include "foundation/text/words.h"
#include "ui/windows/record.h"

namespace tarvik::windows {
namespace {

constexpr int64_t kSkillMost = 255;  // a skill travels as one byte

}  // namespace

// Opening again starts a new draft and drops the points of the old one.
void SkillsWindow::Open() {
  draft_.emplace();
  const auto& section = c_.Layout->Skills;
  if (section && !section->Ask.empty())
    c_.Send(protocol::Message(protocol::ExtCall{.Name = section->Ask, .Payload = {}}));
}

// Without a section of the layout the answer is yes for any number, so callers check the schema's
// range themselves.
bool SkillsWindow::HasButtons(int64_t skill) const {
  const auto& section = c_.Layout->Skills;
  if (!section) return true;
  return skill >= 0 && skill < static_cast<int64_t>(section->Places.size()) &&
         !section->Places[skill].IsZero();
}

// Needs an open window, since the draft is read without a check.
void SkillsWindow::Write(json::Writer& w) const {
  const clientcore::Game& game = *c_.Game;
  const auto& section = c_.Layout->Skills;
  const auto& add = draft_->Add;
  const int64_t free = draft_->Free(game);
  w.BeginObject();
  w.Key("kind");
  w.String(section ? "skillsBase" : "skills");
  if (!section) {
    w.Key("title");
    w.String("Skills   (puntos libres: " + std::to_string(free) + ")");
  }
  w.Key("rows");
  w.BeginArray();
  for (size_t i = 0; i < game.Schema.Skills.size(); ++i) {
    // The draft and the values may be shorter than the schema's list; a missing entry counts as 0.
    const int64_t drafted = i < add.size() ? add[i] : 0;
    const int64_t current = i < game.Skills.Values.size() ? game.Skills.Values[i] : 0;
    w.BeginObject();
    w.Key("name");
    w.String(game.Schema.Skills[i]);
    w.Key("value");
    w.Int(drafted + current);
    w.EndObject();
  }
  w.EndArray();
  if (section) {
    w.Key("buttons");
    WriteLayout(w, section->ButtonPictures());
    w.Key("answers");
    w.BeginArray();
    for (size_t k = 0; k < section->Answers.size(); ++k) {
      const auto shown = ShownAnswer::Of(section->Answers[k], game.Watch.Ext);
      if (!shown) continue;
      w.BeginObject();
      w.Key("index");
      // The answer's own place, not its place among those shown: when answer 0 is hidden, the
      // first one written has index 1.
      w.Int(static_cast<int64_t>(k));
      shown->WriteMembers(w);
      w.EndObject();
    }
    w.EndArray();
    w.Key("free");
    w.String(std::string(text::TrimSpace(section->FreeLabel + " " + std::to_string(free))));
  }
  w.EndObject();
}

void SkillsWindow::Press(std::string_view rest) {
  if (!draft_) return;
  if (rest == "ok") {
    // The command is taken before the draft goes, and the window is closed before anything is
    // sent. A draft that yields no command just closes.
    auto message = draft_->Command();
    draft_.reset();
    if (message) c_.Send(std::move(*message));
    return;
  }
  if (rest == "close") return Close();
  const Cut skill = CutAtColon(rest);
  const auto index = NumberOf(skill.Head);
  if (!skill.Found || !index || (skill.Rest != "1" && skill.Rest != "-1")) return;
  const clientcore::Game& game = *c_.Game;
  if (*index < 0 || *index >= static_cast<int64_t>(game.Schema.Skills.size()) || !HasButtons(*index)) return;
  const int64_t delta = skill.Rest == "1" ? 1 : -1;
  if (delta > 0) {
    // A schema maximum past 255 would let the draft wrap to 0 on the wire: stop at 255.
    const auto i = static_cast<size_t>(*index);
    const int64_t drafted = i < draft_->Add.size() ? draft_->Add[i] : 0;
    const int64_t current = i < game.Skills.Values.size() ? game.Skills.Values[i] : 0;
    // Tested before the step: 250 held with 4 drafted takes one more, with 5 it does not. Minus
    // skips this.
    if (drafted + current >= kSkillMost) return;
  }
  draft_->Change(game, *index, delta);
}

}  // namespace tarvik::windows
