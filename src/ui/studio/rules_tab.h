// The tab "reglas": the base's options by topic, a search over all of them, and their controls.
// A value is checked with the option's own literal rules before it changes locally and goes to
// the studio's ordered setter as typed; the options are read again only once the setter is empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/request.h"
#include "scripting/exchange/studio_state.h"
#include "ui/studio/focus.h"
#include "ui/studio/studio.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

// Limits what one State() carries, not what is loaded; scrolling moves the window over options_.
inline constexpr size_t kOptionsShown = 30;

// Can't be copied because its two boxes refer back to it and Focus holds their addresses. The
// studio and the focus are kept by reference and must outlive the tab.
class RulesTab final : public Tab {
 public:
  RulesTab(Studio& studio, Focus& focus);
  ~RulesTab() override;
  RulesTab(const RulesTab&) = delete;
  RulesTab& operator=(const RulesTab&) = delete;

  std::string_view Key() const override { return "reglas"; }
  // Reads again on every opening; what was loaded before stays visible meanwhile.
  void Open(Studio& s) override { Read(s); }
  void Leave(Studio& s) override;
  bool Press(Studio& s, std::string_view action) override;
  void Fill(const Studio&, exchange::StudioState& state) const override { state.Rules = State(); }
  std::string Looking() const override { return about_; }

  void Read(Studio& s);
  void ShowTopic(Studio& s, std::string key);
  void Search(Studio& s, std::string text);
  void SetOption(Studio& s, std::string_view id, std::string_view typed);
  void ResetOption(Studio& s, std::string_view id);
  void Nudge(Studio& s, std::string_view id, bool up);
  void Toggle(Studio& s, std::string_view id);
  void Choose(Studio& s, std::string_view id, int64_t number);
  void StartEdit(std::string_view id);
  void EndEdit(Studio& s, bool commit);
  void AskAbout(std::string_view id);
  exchange::StudioRules State() const;

  const std::vector<studio::Option>& Options() const { return options_; }
  const std::string& Problem() const { return problem_; }
  bool Loading() const { return loading_; }

 private:
  // Searches as the text changes, so Enter has nothing left to start and only gives up the
  // keyboard. Setting the same text again asks nothing.
  class SearchBox final : public TextBox {
   public:
    explicit SearchBox(RulesTab& tab) : tab_(tab) {}
    std::string Text() const override { return tab_.search_; }
    void Set(Studio& s, std::string text) override {
      if (text != tab_.search_) tab_.Search(s, std::move(text));
    }
    void Enter(Studio&) override { tab_.focus_.Drop(); }
    void Escape(Studio&) override {}

   private:
    RulesTab& tab_;
  };
  // Typing only changes edit_; the option is checked and sent when EndEdit commits.
  class EditBox final : public TextBox {
   public:
    explicit EditBox(RulesTab& tab) : tab_(tab) {}
    std::string Text() const override { return tab_.edit_; }
    void Set(Studio&, std::string text) override { tab_.edit_ = std::move(text); }
    void Enter(Studio& s) override { tab_.EndEdit(s, true); }
    void Escape(Studio& s) override { tab_.EndEdit(s, false); }

   private:
    RulesTab& tab_;
  };

  const studio::Option* option(std::string_view id) const;
  void replace(std::string_view id, const std::string& literal);
  void queue(Studio& s, studio::Request request);
  void changed(Studio& s, const Result<studio::Reply>& reply);
  int64_t count() const;
  std::string topicName(std::string_view key) const;
  std::string aboutTopic() const;
  exchange::StudioOption optionState(const studio::Option& o) const;

  Studio& studio_;
  Focus& focus_;
  // The boxes are built before the strings they read, which works because their constructors only
  // store the reference.
  SearchBox searchBox_{*this};
  EditBox editBox_{*this};

  // Both go into each read, so a search made inside a topic carries that topic as well.
  std::string topic_, search_;
  std::vector<studio::OptionTopic> topics_;
  std::vector<studio::Option> options_;
  // top_ is the first row shown, and asked_ numbers the reads so that a late answer can be told
  // from the latest one.
  int64_t total_ = 0, top_ = 0, asked_ = 0;
  bool loading_ = false;
  // failed_ comes from reading, problem_ from checking or setting a value. picking_ and editing_
  // hold option ids and are empty when nothing is open; edit_ is the raw text of the open edit.
  std::string failed_, problem_, picking_, editing_, edit_, about_;
};

}  // namespace tarvik::studiomode
