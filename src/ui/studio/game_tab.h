// The tab "juego": the game's catalogues of creatures, objects, spells and quests as searchable
// lists held in a window of 80 rows, an entry's fields with their controls and what refers to it,
// and the base's files as a folder tree with a file open for reading. Every read is a background
// step whose answer is dropped when a newer question was asked; field changes go through the
// studio's ordered setter, and only once it is empty is the entry read again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "creator/studio/request.h"
#include "scripting/exchange/studio_state.h"
#include "ui/studio/file_tree.h"
#include "ui/studio/focus.h"
#include "ui/studio/studio.h"
#include "ui/studio/tab.h"

namespace tarvik::studiomode {

inline constexpr int64_t kListWindow = 80;  // rows asked at a time
inline constexpr int64_t kListShown = 40;   // rows the panel shows
inline constexpr int64_t kListBefore = 20;  // rows asked above the first shown
inline constexpr int64_t kFileShown = 80;   // lines of an open file

// The offset of a list request for a first row shown.
constexpr int64_t ListOffset(int64_t top) { return top > kListBefore ? top - kListBefore : 0; }
// Whether the held window [from, from + held) still covers what is shown from `top`.
constexpr bool Covers(int64_t top, int64_t from, int64_t held, int64_t total) {
  return top >= from && (from + held >= top + kListShown || from + held >= total);
}

// An entry's field as the panel shows it: integers grouped, switches by their raw value being
// exactly true, texts and choices decoded, a choice by its label.
exchange::StudioField FieldState(const studio::Field& field);
// The picture address of an entry's look; empty when it has none.
std::string LookImage(const studio::Look& look);

class GameTab final : public Tab {
 public:
  GameTab(Studio& studio, Focus& focus);
  ~GameTab() override;
  GameTab(const GameTab&) = delete;
  GameTab& operator=(const GameTab&) = delete;

  std::string_view Key() const override { return "juego"; }
  void Open(Studio& s) override;
  bool Press(Studio& s, std::string_view action) override;
  void Fill(const Studio& s, exchange::StudioState& state) const override;
  std::string Looking() const override;

  void ShowSub(Studio& s, std::string_view key);
  void List(Studio& s);
  void ScrollList(Studio& s, int64_t delta);
  void SearchFor(Studio& s, std::string text);
  void OpenEntry(Studio& s, std::string kind, int64_t num);
  void ReadEntry(Studio& s, std::string kind, int64_t num);
  void ScrollDetail(int64_t delta);
  void Back(Studio& s);
  void SetField(Studio& s, std::string_view key, std::string value);
  void Nudge(Studio& s, std::string_view key, bool up);
  void Flip(Studio& s, std::string_view key);
  void Choose(Studio& s, std::string_view key, std::string_view value);
  void StartEdit(std::string_view key);
  void EndEdit(Studio& s, bool commit);
  void GoTo(Studio& s, std::string_view target);
  void ReadFiles(Studio& s);
  void OpenFile(Studio& s, const std::string& path);
  // Views into the files held: good until they are read again.
  std::vector<FileRow> Tree() const;
  exchange::StudioGame State() const;

  const std::string& Sub() const { return sub_; }
  const std::optional<studio::EntryInfo>& Entry() const { return entry_; }
  const std::string& Problem() const { return problem_; }
  const std::string& Failed() const { return failed_; }
  int64_t Top() const { return top_; }

 private:
  struct Looked {
    std::string Kind;
    int64_t Num = 0;
    std::string Name;
  };
  class SearchBox final : public TextBox {
   public:
    explicit SearchBox(GameTab& tab) : tab_(tab) {}
    std::string Text() const override;
    void Set(Studio& s, std::string text) override;
    void Enter(Studio&) override { tab_.focus_.Drop(); }
    void Escape(Studio&) override {}

   private:
    GameTab& tab_;
  };
  class EditBox final : public TextBox {
   public:
    explicit EditBox(GameTab& tab) : tab_(tab) {}
    std::string Text() const override { return tab_.edit_; }
    void Set(Studio&, std::string text) override { tab_.edit_ = std::move(text); }
    void Enter(Studio& s) override { tab_.EndEdit(s, true); }
    void Escape(Studio& s) override { tab_.EndEdit(s, false); }
    void Left(Studio& s) override { tab_.EndEdit(s, true); }

   private:
    GameTab& tab_;
  };

  std::string sub() const { return sub_.empty() ? "npc" : sub_; }
  const studio::Field* field(std::string_view key) const;
  int64_t detailRows() const;
  void changed(Studio& s, const studio::Request& request, const Result<studio::Reply>& reply);
  exchange::StudioOpen openState() const;

  Studio& studio_;
  Focus& focus_;
  SearchBox searchBox_{*this};
  EditBox editBox_{*this};

  std::string sub_;
  std::optional<std::vector<std::string>> kinds_;
  std::map<std::string, std::string, std::less<>> search_;
  std::vector<studio::CatalogEntry> rows_;
  int64_t from_ = 0, total_ = 0, top_ = 0, asked_ = 0;
  std::string listing_;
  std::string failed_;
  std::optional<studio::EntryInfo> entry_;
  int64_t detail_ = 0;
  std::string picking_, editing_, edit_, problem_;
  std::optional<std::vector<studio::File>> files_;
  std::set<std::string, std::less<>> open_;
  std::string file_;
  std::vector<std::string> lines_;
  int64_t fileTop_ = 0;
  Looked looking_;
};

}  // namespace tarvik::studiomode
