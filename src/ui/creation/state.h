// The creation form as the base interface sees it: the record handed to it once a frame as JSON.
// The keys keep this order, and null differs from an empty list: null says "not on this screen"
// (no fixed attributes, no dice yet, no help box), [] says "here, and empty".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::creation {

struct ListedOption {
  int64_t Index = 0;
  std::string Text;
  static constexpr auto Fields(auto& f) {
    return f("index", &ListedOption::Index), f("text", &ListedOption::Text);
  }
};

// A picture that follows a selector's chosen option, with its place.
struct PlacedPicture {
  std::string Path;
  int64_t X = 0, Y = 0;
  static constexpr auto Fields(auto& f) {
    return f("path", &PlacedPicture::Path), f("x", &PlacedPicture::X), f("y", &PlacedPicture::Y);
  }
};

struct SelectorState {
  std::string Key;  // "Class", "Race", "Gender" or "Home"
  int64_t Index = 0;
  std::string Text;
  bool Open = false;
  std::vector<ListedOption> Listed;  // every non-empty option, in option order
  std::vector<PlacedPicture> Pictures;
  static constexpr auto Fields(auto& f) {
    return f("key", &SelectorState::Key), f("index", &SelectorState::Index), f("text", &SelectorState::Text),
           f("open", &SelectorState::Open), f("listed", &SelectorState::Listed),
           f("pictures", &SelectorState::Pictures);
  }
};

struct SkillsState {
  std::string Free;
  std::vector<std::string> Names;
  std::vector<int64_t> Points;
  static constexpr auto Fields(auto& f) {
    return f("free", &SkillsState::Free), f("names", &SkillsState::Names), f("points", &SkillsState::Points);
  }
};

// The five attributes are always strength, agility, intelligence, charisma, constitution.
struct CreationState {
  bool Details = false;
  std::string Name;  // the typed name and a "_" caret
  std::optional<std::vector<SelectorState>> Selectors;
  bool Fixed = false;
  std::optional<std::vector<int64_t>> Values;     // the class's fixed attributes
  std::optional<std::vector<std::string>> Bonus;  // the race's bonuses beside them
  std::optional<std::vector<int64_t>> Dice;
  std::optional<std::vector<std::string>> RaceBonus;
  std::optional<SkillsState> Skills;
  std::vector<std::string> Message;  // never null
  std::optional<std::vector<std::string>> Help;
  std::string Character;    // "body/head" for the preview, or ""
  int64_t HeadGraphic = 0;  // the chosen head facing south, or 0
  static constexpr auto Fields(auto& f) {
    using S = CreationState;
    return f("details", &S::Details), f("name", &S::Name), f("selectors", &S::Selectors),
           f("fixed", &S::Fixed), f("values", &S::Values), f("bonus", &S::Bonus), f("dice", &S::Dice),
           f("raceBonus", &S::RaceBonus), f("skills", &S::Skills), f("message", &S::Message),
           f("help", &S::Help), f("character", &S::Character), f("headGraphic", &S::HeadGraphic);
  }
};

}  // namespace tarvik::creation
