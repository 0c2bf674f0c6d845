// The panel's Bots tab: the server's bot information read on a background step (again every 3 s
// while the tab is shown, only the latest answer counting), a form of the plan kept within the
// server's limits that a reading never overwrites once the game master changed it, the form sent
// whole on "Aplicar", the speed changed at once, and the tab's part of the panel state. Its one
// text box ("bots") types a number field.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "creator/studio/entries.h"
#include "foundation/clock/clock.h"
#include "ui/studio/focus.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

inline constexpr clock::Nanos kBotsReread = 3 * clock::kSecond;
inline constexpr size_t kBotRows = 40;
inline constexpr int64_t kBotsTopMax = 99;

class BotsTab final : public Tab, public TextBox {
 public:
  explicit BotsTab(Focus& focus);

  std::string_view Key() const override { return "bots"; }
  void Open(Studio& studio) override { read(studio); }
  bool Press(Studio& studio, std::string_view action) override;
  void Fill(const Studio& studio, exchange::StudioState& state) const override;
  void Tick(Studio& studio) override;

  std::string Text() const override { return edit_; }
  void Set(Studio&, std::string text) override { edit_ = std::move(text); }
  void Enter(Studio& studio) override { endEdit(studio, true); }
  void Escape(Studio& studio) override { endEdit(studio, false); }
  void Left(Studio& studio) override { endEdit(studio, true); }

  const studio::BotPlan& Form() const { return form_; }
  exchange::StudioBots State() const;

 private:
  void read(Studio& studio);
  void took(const std::optional<studio::Bots>& bots);
  void change(const std::function<void(studio::BotPlan&)>& edit);
  void setField(std::string_view name, int64_t value);
  void nudge(std::string_view name, bool up);
  void endEdit(Studio& studio, bool commit);
  void apply(Studio& studio, studio::BotPlan plan);
  void speed(Studio& studio, int64_t speed);
  void press(Studio& studio, std::string_view verb, std::string_view arg);

  Focus& focus_;
  std::shared_ptr<const studio::Bots> info_;
  studio::BotPlan form_;
  bool edited_ = false, loading_ = false, applying_ = false;
  clock::Nanos read_ = 0;
  int64_t asked_ = 0;
  std::string failed_, problem_;
  std::string editing_, edit_;
  int64_t top_ = 0;
  int64_t speedTo_ = 0;
};

}  // namespace tarvik::studiomode
