// The record the interface kit draws the studio panel from (see states.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scripting/exchange/box.h"

namespace tarvik::exchange {

// One line of the conversation with the assistant.
struct StudioMessage {
  std::string Who;  // "tu", "agente", "accion", "error", anything else a line of the system
  std::string Text;
  friend bool operator==(const StudioMessage&, const StudioMessage&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Who", &StudioMessage::Who), f("Text", &StudioMessage::Text);
  }
};

// A box to type in.
struct StudioInput {
  std::string Text;
  bool Focus = false;
  bool Secret = false;  // shown as dots, at most 40
  std::string Hint;     // shown while empty
  friend bool operator==(const StudioInput&, const StudioInput&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Text", &StudioInput::Text), f("Focus", &StudioInput::Focus), f("Secret", &StudioInput::Secret),
           f("Hint", &StudioInput::Hint);
  }
};

struct StudioChange {
  std::string Label;
  std::string Action;  // "create", "edit", "delete" or "revert"
  friend bool operator==(const StudioChange&, const StudioChange&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Label", &StudioChange::Label), f("Action", &StudioChange::Action);
  }
};

// One entry of the history of changes.
struct StudioEntry {
  int64_t ID = 0;
  std::string When;
  std::string Who;
  std::string Label;
  std::string Action;  // as in StudioChange
  bool Undone = false;
  bool Revert = false;  // the entry is itself an undoing
  friend bool operator==(const StudioEntry&, const StudioEntry&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &StudioEntry::ID), f("When", &StudioEntry::When), f("Who", &StudioEntry::Who),
           f("Label", &StudioEntry::Label), f("Action", &StudioEntry::Action),
           f("Undone", &StudioEntry::Undone), f("Revert", &StudioEntry::Revert);
  }
};

struct StudioSub {
  std::string Key;
  std::string Label;
  friend bool operator==(const StudioSub&, const StudioSub&) = default;
  static constexpr auto Fields(auto& f) { return f("Key", &StudioSub::Key), f("Label", &StudioSub::Label); }
};

struct StudioRow {
  int64_t Num = 0;
  std::string Name;
  std::string Summary;
  std::string Image;  // a picture address
  std::string Path;   // files only
  int64_t Depth = 0;  // folder depth
  bool Folder = false;
  bool Open = false;  // an open folder
  friend bool operator==(const StudioRow&, const StudioRow&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Num", &StudioRow::Num), f("Name", &StudioRow::Name), f("Summary", &StudioRow::Summary),
           f("Image", &StudioRow::Image), f("Path", &StudioRow::Path), f("Depth", &StudioRow::Depth),
           f("Folder", &StudioRow::Folder), f("Open", &StudioRow::Open);
  }
};

struct StudioChoice {
  std::string Value;
  std::string Label;
  friend bool operator==(const StudioChoice&, const StudioChoice&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Value", &StudioChoice::Value), f("Label", &StudioChoice::Label);
  }
};

struct StudioField {
  std::string Key;
  std::string Label;
  std::string Doc;
  std::string Kind;  // "bool", "int", "choice"; other kinds have no control
  std::string Value;
  bool On = false;
  std::vector<StudioChoice> Choices;
  friend bool operator==(const StudioField&, const StudioField&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Key", &StudioField::Key), f("Label", &StudioField::Label), f("Doc", &StudioField::Doc),
           f("Kind", &StudioField::Kind), f("Value", &StudioField::Value), f("On", &StudioField::On),
           f("Choices", &StudioField::Choices);
  }
};

struct StudioRef {
  std::string Group;
  std::string Text;
  std::string Open;  // what opens it; empty for none
  std::string GoTo;  // where it goes; empty for none
  friend bool operator==(const StudioRef&, const StudioRef&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Group", &StudioRef::Group), f("Text", &StudioRef::Text), f("Open", &StudioRef::Open),
           f("GoTo", &StudioRef::GoTo);
  }
};

// The entry open in the tab "juego".
struct StudioOpen {
  std::string Kind;
  std::string Name;
  std::string Summary;
  std::string Image;
  int64_t Num = 0;
  std::string GoTo;                   // where its button goes; empty for none
  std::vector<StudioField> Editable;  // "Fields" in the JSON form
  std::vector<StudioRef> Refs;
  int64_t Scroll = 0;
  std::string Picking;  // the field whose choices are open
  std::string Editing;  // the field being typed
  StudioInput Edit;
  std::string Error;
  friend bool operator==(const StudioOpen&, const StudioOpen&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Kind", &StudioOpen::Kind), f("Name", &StudioOpen::Name), f("Summary", &StudioOpen::Summary),
           f("Image", &StudioOpen::Image), f("Num", &StudioOpen::Num), f("GoTo", &StudioOpen::GoTo),
           f("Fields", &StudioOpen::Editable), f("Refs", &StudioOpen::Refs), f("Scroll", &StudioOpen::Scroll),
           f("Picking", &StudioOpen::Picking), f("Editing", &StudioOpen::Editing),
           f("Edit", &StudioOpen::Edit), f("Error", &StudioOpen::Error);
  }
};

struct StudioFile {
  std::string Path;
  std::vector<std::string> Lines;  // the lines shown
  int64_t Top = 0;                 // number of the first
  int64_t Total = 0;
  friend bool operator==(const StudioFile&, const StudioFile&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Path", &StudioFile::Path), f("Lines", &StudioFile::Lines), f("Top", &StudioFile::Top),
           f("Total", &StudioFile::Total);
  }
};

// The tab "juego".
struct StudioGame {
  std::string Sub;  // the sub-tab shown
  std::vector<StudioSub> Subs;
  StudioInput Search;
  std::vector<StudioRow> Rows;
  int64_t Top = 0;  // first row shown
  int64_t Total = 0;
  std::string Error;
  std::optional<StudioOpen> Entry;
  std::optional<StudioFile> File;
  friend bool operator==(const StudioGame&, const StudioGame&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Sub", &StudioGame::Sub), f("Subs", &StudioGame::Subs), f("Search", &StudioGame::Search),
           f("Rows", &StudioGame::Rows), f("Top", &StudioGame::Top), f("Total", &StudioGame::Total),
           f("Error", &StudioGame::Error), f("Entry", &StudioGame::Entry), f("File", &StudioGame::File);
  }
};

struct StudioTopic {
  std::string Key;
  std::string Name;
  std::string Doc;
  int64_t Count = 0;    // options
  int64_t Changed = 0;  // options not at the base's value
  friend bool operator==(const StudioTopic&, const StudioTopic&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Key", &StudioTopic::Key), f("Name", &StudioTopic::Name), f("Doc", &StudioTopic::Doc),
           f("Count", &StudioTopic::Count), f("Changed", &StudioTopic::Changed);
  }
};

struct StudioOption {
  std::string ID;
  std::string Name;
  std::string Doc;
  std::string Group;
  std::string Topic;
  std::string Kind;  // "bool", "int", "float", "choice", "text" or "advanced"
  std::string Value;
  bool On = false;
  std::string Original;  // the base's value when it differs; empty otherwise
  bool Restart = false;  // the change needs a restart
  std::vector<StudioChoice> Choices;
  bool Picking = false;
  bool Editing = false;
  StudioInput Edit;
  friend bool operator==(const StudioOption&, const StudioOption&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &StudioOption::ID), f("Name", &StudioOption::Name), f("Doc", &StudioOption::Doc),
           f("Group", &StudioOption::Group), f("Topic", &StudioOption::Topic), f("Kind", &StudioOption::Kind),
           f("Value", &StudioOption::Value), f("On", &StudioOption::On),
           f("Original", &StudioOption::Original), f("Restart", &StudioOption::Restart),
           f("Choices", &StudioOption::Choices), f("Picking", &StudioOption::Picking),
           f("Editing", &StudioOption::Editing), f("Edit", &StudioOption::Edit);
  }
};

// The tab "reglas".
struct StudioRules {
  StudioInput Search;
  std::vector<StudioTopic> Topics;
  std::string Topic;  // the open topic; empty for the list of topics
  std::string Name;
  std::string Doc;
  std::vector<StudioOption> Options;
  int64_t Top = 0;
  int64_t Total = 0;
  bool Loading = false;
  std::string Error;
  std::string Problem;
  friend bool operator==(const StudioRules&, const StudioRules&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Search", &StudioRules::Search), f("Topics", &StudioRules::Topics),
           f("Topic", &StudioRules::Topic), f("Name", &StudioRules::Name), f("Doc", &StudioRules::Doc),
           f("Options", &StudioRules::Options), f("Top", &StudioRules::Top), f("Total", &StudioRules::Total),
           f("Loading", &StudioRules::Loading), f("Error", &StudioRules::Error),
           f("Problem", &StudioRules::Problem);
  }
};

struct StudioChip {
  std::string Key;
  std::string Label;
  bool On = false;
  friend bool operator==(const StudioChip&, const StudioChip&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Key", &StudioChip::Key), f("Label", &StudioChip::Label), f("On", &StudioChip::On);
  }
};

struct StudioFolder {
  std::string Path;
  std::string Name;
  std::string What;
  int64_t Count = 0;
  friend bool operator==(const StudioFolder&, const StudioFolder&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Path", &StudioFolder::Path), f("Name", &StudioFolder::Name), f("What", &StudioFolder::What),
           f("Count", &StudioFolder::Count);
  }
};

struct StudioThumb {
  std::string ID;
  std::string Name;
  std::string Image;
  std::string Tag;
  bool Off = false;  // shown faded
  friend bool operator==(const StudioThumb&, const StudioThumb&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &StudioThumb::ID), f("Name", &StudioThumb::Name), f("Image", &StudioThumb::Image),
           f("Tag", &StudioThumb::Tag), f("Off", &StudioThumb::Off);
  }
};

struct StudioFact {
  std::string Label;
  std::string Value;
  friend bool operator==(const StudioFact&, const StudioFact&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Label", &StudioFact::Label), f("Value", &StudioFact::Value);
  }
};

struct StudioAsset {
  std::string ID;
  std::string Name;
  std::string Description;
  std::string Image;
  std::vector<StudioFact> Facts;
  std::vector<StudioChip> Mods;
  std::string License;
  std::string Licensed;
  std::vector<StudioThumb> Variants;
  std::vector<StudioThumb> Alike;
  std::string Paint;    // what painting with it does; empty when it cannot
  std::string NoPaint;  // why it cannot
  int64_t Scroll = 0;
  friend bool operator==(const StudioAsset&, const StudioAsset&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &StudioAsset::ID), f("Name", &StudioAsset::Name),
           f("Description", &StudioAsset::Description), f("Image", &StudioAsset::Image),
           f("Facts", &StudioAsset::Facts), f("Mods", &StudioAsset::Mods),
           f("License", &StudioAsset::License), f("Licensed", &StudioAsset::Licensed),
           f("Variants", &StudioAsset::Variants), f("Alike", &StudioAsset::Alike),
           f("Paint", &StudioAsset::Paint), f("NoPaint", &StudioAsset::NoPaint),
           f("Scroll", &StudioAsset::Scroll);
  }
};

// The tab "biblioteca".
struct StudioLibrary {
  bool Missing = false;  // no library is present
  std::string Where;     // where it was looked for
  std::string Error;
  bool Loading = false;
  StudioInput Search;
  std::vector<StudioChip> Mods;
  std::vector<StudioChip> Layers;
  std::vector<StudioChip> Crumbs;  // the folder path
  int64_t Count = 0;
  std::vector<StudioFolder> Folders;
  std::vector<StudioThumb> Items;
  int64_t Top = 0;
  int64_t Total = 0;
  std::optional<StudioAsset> Asset;
  friend bool operator==(const StudioLibrary&, const StudioLibrary&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Missing", &StudioLibrary::Missing), f("Where", &StudioLibrary::Where),
           f("Error", &StudioLibrary::Error), f("Loading", &StudioLibrary::Loading),
           f("Search", &StudioLibrary::Search), f("Mods", &StudioLibrary::Mods),
           f("Layers", &StudioLibrary::Layers), f("Crumbs", &StudioLibrary::Crumbs),
           f("Count", &StudioLibrary::Count), f("Folders", &StudioLibrary::Folders),
           f("Items", &StudioLibrary::Items), f("Top", &StudioLibrary::Top),
           f("Total", &StudioLibrary::Total), f("Asset", &StudioLibrary::Asset);
  }
};

struct StudioPrefabRow {
  std::string ID;
  std::string Name;
  std::string Description;
  std::string Image;
  std::string Size;
  std::string From;  // the mod it comes from
  std::string License;
  std::string Off;  // why it cannot be placed; empty when it can
  friend bool operator==(const StudioPrefabRow&, const StudioPrefabRow&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &StudioPrefabRow::ID), f("Name", &StudioPrefabRow::Name),
           f("Description", &StudioPrefabRow::Description), f("Image", &StudioPrefabRow::Image),
           f("Size", &StudioPrefabRow::Size), f("From", &StudioPrefabRow::From),
           f("License", &StudioPrefabRow::License), f("Off", &StudioPrefabRow::Off);
  }
};

// The tab "prefabs".
struct StudioPrefabs {
  bool Missing = false;
  std::string Where;
  std::vector<StudioChip> Kinds;
  StudioInput Search;
  std::vector<StudioPrefabRow> Rows;
  int64_t Top = 0;
  int64_t Total = 0;
  std::string Placing;  // the prefab being placed; empty for none
  friend bool operator==(const StudioPrefabs&, const StudioPrefabs&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Missing", &StudioPrefabs::Missing), f("Where", &StudioPrefabs::Where),
           f("Kinds", &StudioPrefabs::Kinds), f("Search", &StudioPrefabs::Search),
           f("Rows", &StudioPrefabs::Rows), f("Top", &StudioPrefabs::Top), f("Total", &StudioPrefabs::Total),
           f("Placing", &StudioPrefabs::Placing);
  }
};

struct StudioBotClass {
  std::string ID;
  std::string Name;
  int64_t Percent = 0;
  friend bool operator==(const StudioBotClass&, const StudioBotClass&) = default;
  static constexpr auto Fields(auto& f) {
    return f("ID", &StudioBotClass::ID), f("Name", &StudioBotClass::Name),
           f("Percent", &StudioBotClass::Percent);
  }
};

struct StudioBotRow {
  std::string Name;
  std::string About;
  std::string Where;
  std::string Doing;
  std::string GoTo;
  bool Gladiator = false;
  friend bool operator==(const StudioBotRow&, const StudioBotRow&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Name", &StudioBotRow::Name), f("About", &StudioBotRow::About), f("Where", &StudioBotRow::Where),
           f("Doing", &StudioBotRow::Doing), f("GoTo", &StudioBotRow::GoTo),
           f("Gladiator", &StudioBotRow::Gladiator);
  }
};

// The tab "bots".
struct StudioBots {
  bool Loading = false;
  bool Applying = false;
  std::string Error;
  std::string Problem;
  bool Draft = false;
  int64_t Playing = 0;  // bots playing now
  int64_t Wanted = 0;
  int64_t Kept = 0;     // bots kept from before
  bool Edited = false;  // the form differs from what plays
  int64_t Count = 0;
  int64_t Low = 0;
  int64_t High = 0;  // the band of levels
  int64_t MaxLevel = 0;
  bool Reuse = false;
  std::vector<StudioBotClass> Classes;
  std::string PvP;  // "off", "low" or "normal"
  bool Breaks = false;
  std::vector<StudioChip> Trades;
  int64_t Workers = 0;  // percent working a trade
  bool Train = false;   // workers start at level 1
  bool Arena = false;   // the base has an arena
  int64_t Gladiators = 0;
  int64_t ArenaLevel = 0;
  int64_t Speed = 0;            // times faster the world runs
  std::vector<int64_t> Speeds;  // the speeds offered
  bool Speeding = false;        // a speed change is on its way
  std::string Editing;          // "count", "low", "high", "workers", "arena" or "arenalevel"
  StudioInput Edit;
  int64_t Top = 0;
  std::vector<StudioBotRow> Bots;
  friend bool operator==(const StudioBots&, const StudioBots&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Loading", &StudioBots::Loading), f("Applying", &StudioBots::Applying),
           f("Error", &StudioBots::Error), f("Problem", &StudioBots::Problem), f("Draft", &StudioBots::Draft),
           f("Playing", &StudioBots::Playing), f("Wanted", &StudioBots::Wanted), f("Kept", &StudioBots::Kept),
           f("Edited", &StudioBots::Edited), f("Count", &StudioBots::Count), f("Low", &StudioBots::Low),
           f("High", &StudioBots::High), f("MaxLevel", &StudioBots::MaxLevel), f("Reuse", &StudioBots::Reuse),
           f("Classes", &StudioBots::Classes), f("PvP", &StudioBots::PvP), f("Breaks", &StudioBots::Breaks),
           f("Trades", &StudioBots::Trades), f("Workers", &StudioBots::Workers),
           f("Train", &StudioBots::Train), f("Arena", &StudioBots::Arena),
           f("Gladiators", &StudioBots::Gladiators), f("ArenaLevel", &StudioBots::ArenaLevel),
           f("Speed", &StudioBots::Speed), f("Speeds", &StudioBots::Speeds),
           f("Speeding", &StudioBots::Speeding), f("Editing", &StudioBots::Editing),
           f("Edit", &StudioBots::Edit), f("Top", &StudioBots::Top), f("Bots", &StudioBots::Bots);
  }
};

// The studio panel.
struct StudioState {
  exchange::Box Side{};  // the panel's box
  std::string Title;     // "Studio" when empty
  bool Draft = false;    // changes go to the draft rather than live
  std::string Tab;       // "agente", "juego", "biblioteca", "prefabs", "reglas", "bots" or "cambios"
  std::string Notice;    // what just happened; empty for none
  bool Error = false;    // the notice is an error
  std::string View;      // the view the view button switches to; empty hides the button
  std::string ViewKey;   // the key that does the same
  std::vector<StudioMessage> Messages;  // oldest first
  int64_t Scroll = 0;                   // steps of 16 pixels the conversation is scrolled up from the newest
  bool Busy = false;                    // the assistant is working
  std::string Auth;                     // "none" when no assistant token is kept
  bool Claude = false;                  // the assistant program is installed
  StudioInput Input;
  std::vector<StudioChange> Drafted;
  std::vector<StudioEntry> History;
  std::string Confirm;  // "discard" while the discard button waits for a second click
  std::optional<StudioGame> Game;
  std::optional<StudioRules> Rules;
  std::optional<StudioLibrary> Library;
  std::optional<StudioPrefabs> Prefabs;
  std::optional<StudioBots> Bots;
  std::string Last;       // the last thing the assistant said
  std::string Selecting;  // what the assistant asks to be marked in the world; empty when nothing
  std::string License;    // the licence notice of graphics not for commercial use; empty otherwise
  std::string Paid;       // why a paying server may not run the game with these graphics; empty otherwise
  std::string Install;    // the assistant program's download page, while it is missing; empty otherwise
  friend bool operator==(const StudioState&, const StudioState&) = default;
  static constexpr auto Fields(auto& f) {
    return f("Side", &StudioState::Side), f("Title", &StudioState::Title), f("Draft", &StudioState::Draft),
           f("Tab", &StudioState::Tab), f("Notice", &StudioState::Notice), f("Error", &StudioState::Error),
           f("View", &StudioState::View), f("ViewKey", &StudioState::ViewKey),
           f("Messages", &StudioState::Messages), f("Scroll", &StudioState::Scroll),
           f("Busy", &StudioState::Busy), f("Auth", &StudioState::Auth), f("Claude", &StudioState::Claude),
           f("Input", &StudioState::Input), f("Drafted", &StudioState::Drafted),
           f("History", &StudioState::History), f("Confirm", &StudioState::Confirm),
           f("Game", &StudioState::Game), f("Rules", &StudioState::Rules),
           f("Library", &StudioState::Library), f("Prefabs", &StudioState::Prefabs),
           f("Bots", &StudioState::Bots), f("Last", &StudioState::Last),
           f("Selecting", &StudioState::Selecting), f("License", &StudioState::License),
           f("Paid", &StudioState::Paid), f("Install", &StudioState::Install);
  }
};

}  // namespace tarvik::exchange
