/*
 * Drives the rules tab of the studio: it turns action strings and typed text into requests, and
 * builds the state the interface draws. Press splits an action and hands it to the method that
 * does the work. Topic and search changes go through Read, which loads topics and options in the
 * background. Value changes from steps, toggles, choices and typed edits meet in SetOption, while
 * a reset takes its own path to the same queue. Once no set is waiting, the tab reads again, so
 * what was changed locally is replaced by the studio's answer.
 */
#include "ui/studio/rules_tab.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/text/numbers.h"
#include "foundation/text/utf8.h"
#include "foundation/text/words.h"
#include "ui/studio/shown.h"
#include "ui/studio/steppers.h"

namespace tarvik::studiomode {

using studio::Reply;
using studio::Request;

namespace {

std::string valid(std::string_view text) { return text::ToValidUtf8(text); }

// Splits at the first colon only, so the second part keeps its own colons; without a colon the
// whole text is the first part. Both parts are views into the argument and live no longer than it
// does.
std::pair<std::string_view, std::string_view> cut(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {text, {}};
  return {text.substr(0, colon), text.substr(colon + 1)};
}

}  // namespace

// Focus gets the addresses of two members, so the destructor has to take them back before they
// disappear.
RulesTab::RulesTab(Studio& studio, Focus& focus) : studio_(studio), focus_(focus) {
  focus_.Own("rules", &searchBox_);
  focus_.Own("option", &editBox_);
}

RulesTab::~RulesTab() {
  focus_.Own("rules", nullptr);
  focus_.Own("option", nullptr);
}

// An edit that lost the keyboard to a click is still open here, and leaving the tab commits it
// instead of dropping it.
void RulesTab::Leave(Studio& s) {
  if (!editing_.empty()) EndEdit(s, true);
}

// Length of the list that top_ scrolls over: the topics while neither a topic nor a search is set,
// otherwise the options.
int64_t RulesTab::count() const {
  return int64_t(topic_.empty() && search_.empty() ? topics_.size() : options_.size());
}

void RulesTab::Read(Studio& s) {
  loading_ = true;
  const int64_t asked = ++asked_;
  const Request request{.Op = "options", .Text = search_, .Kind = topic_};
  // The step reads the studio, never this tab: the tab may be gone before the step ends.
  const Studio* caller = &studio_;
  s.Later([this, caller, asked, request](const tasks::StopToken& stop) -> Studio::Done {
    Result<Reply> reply = caller->Call(stop, kCallLimit, request);
    return [this, asked, reply = std::move(reply)](Studio&) {
      // Only the latest read may land. If "o" is asked as 1 and "or" as 2, answer 1 finds asked_
      // at 2 and returns before touching loading_, so the tab stays loading until answer 2.
      if (asked != asked_) return;
      loading_ = false;
      // On failure the lists from the last good read stay in place and only the error changes.
      if (!reply) {
        failed_ = reply.error().Text();
        return;
      }
      failed_.clear();
      topics_ = reply->Topics;
      options_ = reply->Options;
      total_ = reply->Total;
      // The new list may be shorter, so this must follow the assignments that count() reads: a
      // top_ of 7 with 3 options becomes 2, and an empty list gives 0.
      top_ = std::min(top_, std::max<int64_t>(count() - 1, 0));
    };
  });
}

// Falls back to the key, so a topic can be named before the topics have been read.
std::string RulesTab::topicName(std::string_view key) const {
  for (const studio::OptionTopic& t : topics_)
    if (t.Key == key) return t.Name;
  return std::string(key);
}

std::string RulesTab::aboutTopic() const {
  if (topic_.empty()) return {};
  return "las reglas de «" + valid(topicName(topic_)) + "»";
}

// An open edit is discarded, not committed, because its option belongs to the list being left. The
// search text is kept and goes out together with the new topic; while there is one, about_ stays
// empty.
void RulesTab::ShowTopic(Studio& s, std::string key) {
  topic_ = std::move(key);
  top_ = 0;
  picking_.clear();
  options_.clear();
  if (!editing_.empty()) EndEdit(s, false);
  about_ = search_.empty() ? aboutTopic() : std::string();
  Read(s);
}

// Unlike ShowTopic, this leaves the old options in place until the answer arrives, and an open
// edit stays open.
void RulesTab::Search(Studio& s, std::string text) {
  search_ = std::move(text);
  top_ = 0;
  picking_.clear();
  about_ = search_.empty() ? aboutTopic() : std::string();
  Read(s);
}

// The pointer aims into options_, so it is dead after replace() or after a read lands. It is null
// for an id that isn't among the options now loaded.
const studio::Option* RulesTab::option(std::string_view id) const {
  for (const studio::Option& o : options_)
    if (o.ID == id) return &o;
  return nullptr;
}

// The literal may be a string inside options_, as when ResetOption passes o->Original; working on
// a copy keeps it alive until the last assignment. Callers use their id again afterwards, so the
// id must not view into options_.
void RulesTab::replace(std::string_view id, const std::string& literal) {
  std::vector<studio::Option> copy = options_;
  for (studio::Option& o : copy)
    if (o.ID == id) o.Value = literal;
  options_ = std::move(copy);
}

void RulesTab::queue(Studio& s, Request request) {
  const Result<void> queued =
      s.QueueSet(std::move(request), [this](Studio& st, const Result<Reply>& reply) { changed(st, reply); });
  if (!queued) problem_ = queued.error().Text();
}

void RulesTab::changed(Studio& s, const Result<Reply>& reply) {
  if (!reply) problem_ = reply.error().Text();
  // Reading while sets still wait could bring back values older than the ones already shown. A
  // failed set leads to the read too, which restores what the studio really holds; problem_
  // survives it, since Read doesn't clear it.
  if (s.SetsWaiting() > 0) return;
  Read(s);
  s.Refresh();
}

// The literal is what the tab shows, the typed text is what gets sent: "2,25" shows as 2.25 but
// travels as 2,25. A text that fails the check changes nothing but problem_. The typed view is
// read again after replace(), so it must not point into options_.
void RulesTab::SetOption(Studio& s, std::string_view id, std::string_view typed) {
  const studio::Option* o = option(id);
  if (o == nullptr) return;
  Result<std::string> literal = o->Literal(typed);
  if (!literal) {
    problem_ = literal.error().Text();
    return;
  }
  replace(id, *literal);
  problem_.clear();
  queue(s, {.Op = "option_set", .Key = std::string(id), .Value = std::string(typed)});
}

void RulesTab::ResetOption(Studio& s, std::string_view id) {
  const studio::Option* o = option(id);
  // Without an original value there is nothing to show locally, so no request is sent either.
  if (o == nullptr || o->Original.empty()) return;
  replace(id, o->Original);
  problem_.clear();
  queue(s, {.Op = "option_reset", .Key = std::string(id)});
}

void RulesTab::Nudge(Studio& s, std::string_view id, bool up) {
  const studio::Option* o = option(id);
  if (o == nullptr) return;
  std::string plain;
  // Underscores may separate digits in a literal, so 1_000 is parsed as 1000.
  for (const char c : o->Value)
    if (c != '_') plain += c;
  if (o->Kind == "int") {
    const Result<int64_t> a = text::ParseInt(plain);
    if (!a) return;
    // The step goes through SetOption like typed text, so it meets the same check: -30 stepped up
    // gives "-25".
    SetOption(s, id, std::to_string(NudgeOptionInt(*a, up, o->Min, o->Max)));
  } else if (o->Kind == "float") {
    if (const auto next = NudgeOptionFloat(plain, up)) SetOption(s, id, *next);
  }
}

void RulesTab::Toggle(Studio& s, std::string_view id) {
  const studio::Option* o = option(id);
  if (o == nullptr || o->Kind != "bool") return;
  SetOption(s, id, o->Value == "true" ? "false" : "true");
}

void RulesTab::Choose(Studio& s, std::string_view id, int64_t number) {
  // Closed before the checks, so even a number out of range closes the list of choices.
  picking_.clear();
  const studio::Option* o = option(id);
  if (o == nullptr || o->Kind != "choice" || number < 1 || number > int64_t(o->Choices.size())) return;
  // Numbers count from 1, so 3 takes Choices[2]. The copy is needed: SetOption replaces options_
  // before it reads the typed text for the last time.
  SetOption(s, id, std::string(o->Choices[size_t(number - 1)].Value));
}

void RulesTab::StartEdit(std::string_view id) {
  const studio::Option* o = option(id);
  if (o == nullptr) return;
  if (o->Kind != "int" && o->Kind != "float" && o->Kind != "text") return;
  // An option left in its edit by a click elsewhere keeps what was typed.
  if (editing_ != id) {
    if (o->Kind == "float") {
      edit_ = o->Value;
      // Floats are edited with a decimal comma, so 1.5 opens as 1,5.
      std::replace(edit_.begin(), edit_.end(), '.', ',');
    } else if (o->Kind == "text") {
      edit_ = Unquoted(o->Value);
    } else {
      edit_ = o->Value;
    }
  }
  editing_ = std::string(id);
  picking_.clear();
  focus_.Give("option");
}

void RulesTab::EndEdit(Studio& s, bool commit) {
  // Both fields are emptied before SetOption runs, so the edit is over even when the value is
  // refused.
  const std::string id = std::exchange(editing_, {});
  const std::string typed = std::exchange(edit_, {});
  // The keyboard is dropped only if the option's box has it; the search box would otherwise lose
  // it.
  if (focus_.Has() && focus_.Box() == "option") focus_.Drop();
  if (commit && !id.empty()) SetOption(s, id, text::TrimSpace(typed));
}

void RulesTab::AskAbout(std::string_view id) {
  const studio::Option* o = option(id);
  if (o == nullptr) return;
  // An id has the form file|key, and the text after the bar is the key; without a bar it is left
  // empty.
  const size_t bar = o->ID.find('|');
  about_ = fmt::format(
      "la regla «{}» ({}, {})", valid(o->Name), valid(o->File),
      valid(bar == std::string::npos ? std::string_view() : std::string_view(o->ID).substr(bar + 1)));
  focus_.Give("");
}

// Returns true for every "opt" or "rules" action, even an unknown one, and false for other verbs.
// For "opt:choose:3:rules/combat.toml|combat_mode" the cuts give opt, then choose, then 3, and the
// rest is the option's id.
bool RulesTab::Press(Studio& s, std::string_view action) {
  const auto [verb, rest] = cut(action);
  if (verb == "opt") {
    const auto [what, id] = cut(rest);
    // Acting on an option closes an open list of choices; "pick" is left out because it must see
    // the old value to toggle it.
    if (what != "pick") picking_.clear();
    if (what == "ask") {
      AskAbout(id);
    } else if (what == "dec" || what == "inc") {
      Nudge(s, id, what == "inc");
    } else if (what == "edit") {
      StartEdit(id);
    } else if (what == "pick") {
      picking_ = picking_ == id ? std::string() : std::string(id);
    } else if (what == "reset") {
      ResetOption(s, id);
    } else if (what == "choose") {
      const auto [n, which] = cut(id);
      if (const Result<int64_t> number = text::ParseInt(n)) Choose(s, which, *number);
    } else if (what == "toggle") {
      Toggle(s, id);
    }
    return true;
  }
  if (verb != "rules") return false;
  const auto [what, arg] = cut(rest);
  if (what == "topic") {
    ShowTopic(s, std::string(arg));
  } else if (what == "topics") {
    ShowTopic(s, {});
  } else if (what == "scroll") {
    if (const Result<int64_t> n = text::ParseInt(arg))
      top_ = std::clamp<int64_t>(text::SatAdd(top_, *n), 0, std::max<int64_t>(count() - 1, 0));
  } else if (what == "search") {
    focus_.Give("rules");
  }
  return true;
}

exchange::StudioOption RulesTab::optionState(const studio::Option& o) const {
  exchange::StudioOption out{.ID = valid(o.ID),
                             .Name = valid(o.Name),
                             .Doc = valid(o.Help),
                             .Group = valid(o.Group.empty() ? std::string("General") : o.Group),
                             .Topic = valid(o.Topic),
                             .Kind = o.Kind,
                             .Value = valid(ShownValue(o, o.Value)),
                             .On = o.Value == "true",
                             .Restart = o.Restart,
                             .Picking = o.ID == picking_,
                             .Editing = o.ID == editing_};
  // Filled only when the value differs from the original, so an empty Original means there is no
  // change to show.
  if (!o.Original.empty() && o.Original != o.Value) out.Original = valid(ShownValue(o, o.Original));
  for (const studio::Choice& c : o.Choices)
    out.Choices.push_back({.Value = valid(c.Value), .Label = valid(c.Label)});
  if (out.Editing) out.Edit = {.Text = edit_, .Focus = focus_.Has() && focus_.Box() == "option"};
  return out;
}

exchange::StudioRules RulesTab::State() const {
  exchange::StudioRules r{.Search = {.Text = search_,
                                     .Focus = focus_.Has() && focus_.Box() == "rules",
                                     .Hint = "Buscar una regla: oro, experiencia, maná…"},
                          .Topic = topic_,
                          .Loading = loading_,
                          .Error = valid(failed_),
                          .Problem = valid(problem_)};
  for (const studio::OptionTopic& t : topics_) {
    r.Topics.push_back({.Key = valid(t.Key),
                        .Name = valid(t.Name),
                        .Doc = valid(t.Doc),
                        .Count = t.Count,
                        .Changed = t.Changed});
    // The comma joins both assignments into one statement, so both depend on the if.
    if (t.Key == topic_) r.Name = valid(t.Name), r.Doc = valid(t.Doc);
  }
  r.Top = std::min(top_, std::max<int64_t>(count() - 1, 0));
  // With neither a topic nor a search the topics are the list, so no options are sent.
  if (topic_.empty() && search_.empty()) return r;
  r.Total = std::max(total_, int64_t(options_.size()));
  // At most kOptionsShown rows go out, starting at Top: with 100 options and Top 5, indexes 5 to
  // 34.
  for (size_t i = size_t(r.Top); i < options_.size() && i < size_t(r.Top) + kOptionsShown; ++i) {
    exchange::StudioOption o = optionState(options_[i]);
    // Search results can mix topics, so the group gets its topic's name in front, as in "Progreso
    // · Niveles".
    if (!search_.empty()) {
      for (const studio::OptionTopic& t : topics_)
        if (!options_[i].Topic.empty() && t.Key == options_[i].Topic)
          o.Group = valid(t.Name) + " · " + o.Group;
    }
    r.Options.push_back(std::move(o));
  }
  return r;
}

}  // namespace tarvik::studiomode
