/*
 * Keeps the studio's bots tab: the last reading of the server's bots in `info_`, and in `form_` a
 * plan the user edits apart from it. `Tick` rereads at intervals, and `Press` turns "bots:"
 * actions into edits or into calls that apply the plan or set the speed. Each call is a step given
 * to `Later`, and the function it returns brings the reply back into the tab, where `took` stores
 * it. `edited_` keeps readings from overwriting unsent changes, and `State` turns all of it into
 * what the screen shows.
 */
#include "ui/studio/bots.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "ui/studio/bots_plan.h"
#include "ui/studio/studio.h"
#include "ui/studio/travel.h"

namespace tarvik::studiomode {
namespace {

using studio::BotPlan;
using studio::Bots;

// Text that is not a number gives nothing, which lets callers drop a bad argument without an
// error.
std::optional<int64_t> number(std::string_view text) {
  const Result<int64_t> n = text::ParseInt(text);
  return n ? std::optional(*n) : std::nullopt;
}

std::string valid(std::string_view text) { return text::ToValidUtf8(text); }

// A map without a name is shown by its number, such as "Mapa 7". `GoTo` has colons of its own, as
// in "at:7:10:20", which survive in a press because `Press` splits only at the first colon after
// the prefix.
exchange::StudioBotRow rowOf(const studio::BotRow& b) {
  const std::string map = b.MapName.empty() ? fmt::format("Mapa {}", b.Map) : valid(b.MapName);
  return {.Name = valid(b.Name),
          .About = fmt::format("{} {}", valid(b.Class), b.Level),
          .Where = fmt::format("{} ({}, {})", map, b.X, b.Y),
          .Doing = valid(b.Doing),
          .GoTo = fmt::format("at:{}:{}:{}", b.Map, b.X, b.Y),
          .Gladiator = b.Gladiator};
}

}  // namespace

BotsTab::BotsTab(Focus& focus) : focus_(focus) { focus_.Own("bots", this); }

void BotsTab::read(Studio& studio) {
  loading_ = true;
  read_ = studio.Clock().Now();
  // Numbers the readings so that only the latest counts. If reading 2 starts before 1 has
  // answered, reply 1 finds `asked_` at 2 and leaves everything alone, including `loading_`, which
  // reply 2 will clear.
  const int64_t asked = ++asked_;
  const Studio* caller = &studio;
  studio.Later([this, caller, asked](const tasks::StopToken& stop) -> Studio::Done {
    Result<studio::Reply> reply = caller->Call(stop, kCallLimit, {.Op = "bots"});
    return [this, asked, reply = std::move(reply)](Studio&) {
      if (asked != asked_) return;  // a newer reading is under way
      loading_ = false;
      if (!reply) {
        failed_ = reply.error().Text();
        return;
      }
      failed_.clear();
      took(reply->Bots);
    };
  });
}

// A reply without bots keeps the last reading. Once the form is edited only `info_` is renewed, so
// a periodic reading does not wipe the user's changes. A plan for zero bots fills the form with
// the defaults instead.
void BotsTab::took(const std::optional<Bots>& bots) {
  if (!bots) return;
  info_ = std::make_shared<const Bots>(*bots);
  if (edited_) return;
  form_ = NormalPlan(info_->Plan.Count == 0 ? info_->Defaults : info_->Plan, *info_);
}

void BotsTab::Tick(Studio& studio) {
  if (studio.Tab != Key() || loading_ || applying_) return;
  if (studio.Clock().Now() - read_ >= kBotsReread) read(studio);
}

// Field edits go through here. It does nothing before the first reading, so the edits passed in
// may use `info_` freely, and it clamps the whole form after each one.
void BotsTab::change(const std::function<void(BotPlan&)>& edit) {
  if (!info_) return;
  problem_.clear();
  edit(form_);
  ClampPlan(form_, *info_);
  edited_ = true;
}

void BotsTab::setField(std::string_view name, int64_t value) {
  change([&](BotPlan& plan) { SetPlanField(plan, *info_, name, value); });
}

// The step depends on the field, its value and the direction. Saturating sums keep a value at the
// end of the 64-bit range from wrapping round.
void BotsTab::nudge(std::string_view name, bool up) {
  const int64_t at = PlanField(form_, name);
  const int64_t step = NudgeStep(name, at, up);
  setField(name, up ? text::SatAdd(at, step) : text::SatSub(at, step));
}

// Text that is not a number is dropped even on commit. `editing_` is cleared only after `setField`
// has used it as the field's name, and the focus is given up only if it is this tab's.
void BotsTab::endEdit(Studio&, bool commit) {
  if (!editing_.empty()) {
    const std::optional<int64_t> n = number(text::TrimSpace(edit_));
    if (commit && n) setField(editing_, *n);
  }
  editing_.clear();
  edit_.clear();
  if (focus_.Box() == "bots") focus_.Drop();
}

// One plan at a time, and none before the first reading. If the call fails, the form and `edited_`
// stay as they were, so the user can apply again.
void BotsTab::apply(Studio& studio, BotPlan plan) {
  if (!info_ || applying_) return;
  applying_ = true;
  problem_.clear();
  const Studio* caller = &studio;
  // The step encodes its own copy: later edits of the form never reach it.
  studio.Later([this, caller, plan = std::move(plan)](const tasks::StopToken& stop) -> Studio::Done {
    Result<studio::Reply> reply = caller->Call(stop, kCallLimit, {.Op = "bots_set", .Plan = plan});
    return [this, plan, reply = std::move(reply)](Studio& s) {
      applying_ = false;
      if (!reply) {
        problem_ = reply.error().Text();
        return;
      }
      // Cleared before `took`, which would otherwise keep the old form instead of the plan the
      // server answered with.
      edited_ = false;
      read_ = s.Clock().Now();
      took(reply->Bots);
      s.Say(BotsSaid(reply->Bots ? &*reply->Bots : nullptr, plan), false);
    };
  });
}

// `speedTo_` is both the speed asked for and the sign that a call is under way; zero means none.
// `State` shows it until the reply, and after a failure the last known speed returns.
void BotsTab::speed(Studio& studio, int64_t n) {
  if (!info_ || speedTo_ > 0) return;
  speedTo_ = n;
  problem_.clear();
  const Studio* caller = &studio;
  studio.Later([this, caller, n](const tasks::StopToken& stop) -> Studio::Done {
    Result<studio::Reply> reply = caller->Call(stop, kCallLimit, {.Op = "bots_speed", .Speed = n});
    return [this, n, reply = std::move(reply)](Studio& s) {
      speedTo_ = 0;
      if (!reply) {
        problem_ = reply.error().Text();
        return;
      }
      took(reply->Bots);
      s.Say(SpeedSaid(n, reply->Bots ? &*reply->Bots : nullptr), false);
    };
  });
}

bool BotsTab::Press(Studio& studio, std::string_view action) {
  if (!action.starts_with("bots:")) return false;
  // "bots:inc:count" becomes the verb "inc" with "count"; "bots:apply" has an empty argument. An
  // unknown verb does nothing but still counts as taken.
  action.remove_prefix(5);
  const size_t colon = action.find(':');
  press(studio, action.substr(0, colon),
        colon == std::string_view::npos ? std::string_view() : action.substr(colon + 1));
  return true;
}

void BotsTab::press(Studio& studio, std::string_view verb, std::string_view arg) {
  if (verb == "dec" || verb == "inc") {
    nudge(arg, verb == "inc");
  } else if (verb == "edit") {
    // Commits the box that was open before, whose text would be lost otherwise, and does so before
    // the new box reads its value from the form.
    endEdit(studio, true);
    editing_ = std::string(arg);
    edit_ = std::to_string(PlanField(form_, arg));
    focus_.Give("bots");
  } else if (verb == "count") {
    if (const auto n = number(arg)) change([&](BotPlan& p) { p.Count = *n; });
  } else if (verb == "levels") {
    // For "10-25" both ends must be numbers, and they are set in one edit so that clamping sees
    // the new pair and not one new end with an old one.
    const size_t dash = arg.find('-');
    if (dash == std::string_view::npos) return;
    const auto low = number(arg.substr(0, dash)), high = number(arg.substr(dash + 1));
    if (low && high) change([&](BotPlan& p) { p.LevelLow = *low, p.LevelHigh = *high; });
  } else if (verb == "toggle") {
    change([&](BotPlan& p) {
      if (arg == "reuse") p.Reuse = !p.Reuse;
      if (arg == "train") p.WorkersTrain = !p.WorkersTrain;
      if (arg == "breaks") p.Breaks = !p.Breaks;
    });
  } else if (verb == "only") {
    change([&](BotPlan& p) { SetShare(p, *info_, arg, 100); });
  } else if (verb == "classes") {
    change([&](BotPlan& p) {
      // Only the classes are taken from this base; the rest of the form stays. "even" gives each
      // class the same weight of 1, and another argument brings back the default mix.
      BotPlan base = info_->Defaults;
      if (arg == "even") {
        base.Classes.clear();
        for (const studio::BotClass& c : info_->Classes) base.Classes[c.ID] = 1;
      }
      p.Classes = NormalPlan(base, *info_).Classes;
    });
  } else if (verb == "trade") {
    change([&](BotPlan& p) {
      if (const auto at = std::ranges::find(p.Trades, arg); at != p.Trades.end())
        p.Trades.erase(at);
      else
        p.Trades.emplace_back(arg);
    });
  } else if (verb == "pvp") {
    change([&](BotPlan& p) { p.Pvp = std::string(arg); });
  } else if (verb == "speed") {
    const auto n = number(arg);
    if (n && std::ranges::find(kBotSpeeds, *n) != std::end(kBotSpeeds)) speed(studio, *n);
  } else if (verb == "apply") {
    // A number still being typed belongs to the plan, so it is committed before the form is sent.
    endEdit(studio, true);
    apply(studio, form_);
  } else if (verb == "none") {
    endEdit(studio, true);
    // Sends a copy, so the form keeps its count if the call fails.
    BotPlan empty = form_;
    empty.Count = 0;
    apply(studio, std::move(empty));
  } else if (verb == "defaults") {
    if (!info_) return;
    form_ = NormalPlan(info_->Defaults, *info_);
    edited_ = true;
    problem_.clear();
  } else if (verb == "scroll") {
    // The argument is a distance, not a position: from row 3, "-5" stops at 0.
    if (const auto n = number(arg)) top_ = std::clamp<int64_t>(text::SatAdd(top_, *n), 0, kBotsTopMax);
  } else if (verb == "goto") {
    GoTo(studio, arg);
  }
}

exchange::StudioBots BotsTab::State() const {
  // Loading shows only until the first reading; later rereads go on behind the data already there.
  exchange::StudioBots b{.Loading = loading_ && !info_,
                         .Applying = applying_,
                         .Error = valid(failed_),
                         .Problem = valid(problem_),
                         .Editing = editing_,
                         .Top = top_};
  if (!editing_.empty()) b.Edit = {.Text = edit_, .Focus = focus_.Has() && focus_.Box() == "bots"};
  if (!info_) return b;
  const Bots& info = *info_;
  b.Draft = info.Draft;
  b.Wanted = info.Plan.Count;
  b.Kept = info.Kept;
  b.Playing = int64_t(info.Playing.size());
  // An edit that was undone by hand leaves `edited_` set, so the form is also compared with the
  // reading.
  b.Edited = edited_ && !SamePlan(form_, info);
  b.Count = form_.Count;
  b.Low = form_.LevelLow;
  b.High = form_.LevelHigh;
  b.MaxLevel = info.MaxLevel;
  b.Reuse = form_.Reuse;
  for (const studio::BotClass& c : info.Classes)
    b.Classes.push_back({.ID = c.ID, .Name = valid(c.Name), .Percent = PlanField(form_, "class." + c.ID)});
  b.PvP = form_.Pvp;
  b.Breaks = form_.Breaks;
  for (const studio::BotTrade& t : info.Trades)
    b.Trades.push_back({.Key = t.ID,
                        .Label = valid(t.Name),
                        .On = std::ranges::find(form_.Trades, t.ID) != form_.Trades.end()});
  b.Workers = form_.Workers;
  b.Train = form_.WorkersTrain;
  b.Arena = info.Arena;
  b.Gladiators = form_.Arena;
  b.ArenaLevel = form_.ArenaLevel;
  b.Speed = speedTo_ > 0 ? speedTo_ : std::max<int64_t>(info.Speed, 1);
  b.Speeds.assign(std::begin(kBotSpeeds), std::end(kBotSpeeds));
  b.Speeding = speedTo_ > 0;
  // `Playing` above counts all the bots, while the rows stop at `kBotRows`.
  for (size_t i = 0; i < info.Playing.size() && i < kBotRows; ++i) b.Bots.push_back(rowOf(info.Playing[i]));
  return b;
}

void BotsTab::Fill(const Studio&, exchange::StudioState& state) const { state.Bots = State(); }

}  // namespace tarvik::studiomode
