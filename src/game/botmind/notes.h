// The bots' notes of a recorded bot game: the training grounds in the recording's header, and
// the note lines the bots' planner wrote among the recorded events ('m' a bot's mind, 'p' its
// choice of ground, 'b' the board of how full each ground is, 'r' the ranking of the grounds by
// level band). Folding the note lines up to a moment gives the state of every bot's mind then.
//
// Every record travels as JSON with short exact keys; a key may be missing and reads as zero.
// Options, ranks and stacks are arrays of numbers, not objects.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error/error.h"
#include "foundation/fields/fields.h"
#include "foundation/json/codec.h"
#include "game/recording/recording.h"

namespace tarvik::botmind {

using fields::kOmitAbsent;
using fields::kOmitEmpty;
using fields::kOmitZero;

inline constexpr ErrorKind kNotNote{"botmind: not a note"};

// A name and an amount; JSON [name, amount].
struct Stack {
  std::string Name;
  int64_t Amount = 0;
  bool operator==(const Stack&) const = default;
};

struct Ground {
  int64_t Place = 0;
  std::string Name;
  int64_t Map = 0;
  int64_t X = 0;
  int64_t Y = 0;
  std::array<int64_t, 4> Area{};  // left, top, width, height; a width of 0 or less: no area
  std::vector<Stack> Prey;
  static constexpr auto Fields(auto& f) {
    return f("p", &Ground::Place), f("n", &Ground::Name), f("m", &Ground::Map), f("x", &Ground::X),
           f("y", &Ground::Y), f("a", &Ground::Area, fields::kOmitAllZero), f("c", &Ground::Prey, kOmitEmpty);
  }
};

struct Catalog {
  std::optional<std::vector<Ground>> Grounds;  // absent: the recording has no bots' notes
  static constexpr auto Fields(auto& f) { return f("grounds", &Catalog::Grounds); }
};

struct Occupancy {
  int64_t Place = 0;
  int64_t Hunters = 0;
  int64_t Coming = 0;
  double Berths = 0;
  static constexpr auto Fields(auto& f) {
    return f("p", &Occupancy::Place), f("h", &Occupancy::Hunters, kOmitZero),
           f("c", &Occupancy::Coming, kOmitZero), f("b", &Occupancy::Berths, kOmitZero);
  }
};

struct Goal {
  std::string Kind;
  std::string Text;
  std::string Why;
  int64_t Map = 0;
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Place = 0;
  static constexpr auto Fields(auto& f) {
    return f("k", &Goal::Kind), f("t", &Goal::Text, kOmitZero), f("y", &Goal::Why, kOmitZero),
           f("m", &Goal::Map, kOmitZero), f("x", &Goal::X, kOmitZero), f("yy", &Goal::Y, kOmitZero),
           f("p", &Goal::Place, kOmitZero);
  }
};

struct Lumber {
  int64_t Carried = 0;
  int64_t Banked = 0;
  int64_t Felled = 0;
  int64_t Lent = 0;
  int64_t Taken = 0;
  int64_t Paid = 0;
  std::vector<std::string> Partners;
  static constexpr auto Fields(auto& f) {
    return f("c", &Lumber::Carried, kOmitZero), f("b", &Lumber::Banked, kOmitZero),
           f("f", &Lumber::Felled, kOmitZero), f("l", &Lumber::Lent, kOmitZero),
           f("t", &Lumber::Taken, kOmitZero), f("g", &Lumber::Paid, kOmitZero),
           f("p", &Lumber::Partners, kOmitEmpty);
  }
};

struct Deal {
  std::string With;
  bool Owes = false;
  std::string Kind;
  int64_t Wood = 0;
  int64_t Gold = 0;
  int64_t Boat = 0;
  int64_t Share = 0;
  std::string Item;
  int64_t Since = 0;  // ms
  static constexpr auto Fields(auto& f) {
    return f("w", &Deal::With), f("o", &Deal::Owes, kOmitZero), f("k", &Deal::Kind),
           f("wd", &Deal::Wood, kOmitZero), f("g", &Deal::Gold, kOmitZero), f("b", &Deal::Boat, kOmitZero),
           f("s", &Deal::Share, kOmitZero), f("i", &Deal::Item, kOmitZero), f("at", &Deal::Since);
  }
};

// One ground as a bot weighed it; JSON [place, expH, worth, risk, hunters, berths, flags,
// learned, walk] (flags: 1 good, 2 full).
struct Option {
  int64_t Place = 0;
  std::string Name;  // filled from the grounds when a snapshot is taken
  int64_t Map = 0;
  int64_t ExpH = 0;
  double Learned = 0;
  double Walk = 0;
  double Worth = 0;
  double Risk = 0;
  int64_t Hunters = 0;
  double Berths = 0;
  bool Good = false;
  bool Full = false;
};

struct Pick {
  uint32_t ID = 0;
  int64_t At = 0;  // ms
  int64_t Chosen = 0;
  std::string Why;  // a key of the reasons table
  std::vector<Option> Options;
  std::string Weighs;
  int64_t Short = 0;
  static constexpr auto Fields(auto& f) {
    return f("id", &Pick::ID), f("at", &Pick::At), f("c", &Pick::Chosen), f("y", &Pick::Why),
           f("o", &Pick::Options, kOmitEmpty), f("w", &Pick::Weighs, kOmitZero),
           f("s", &Pick::Short, kOmitZero);
  }
};

struct Mind {
  uint32_t ID = 0;
  std::string Name;
  std::string Class;
  std::string Race;
  std::string Talent;
  std::string Trade;
  int64_t Level = 0;
  int64_t Exp = 0;
  int64_t Gold = 0;
  int64_t Bank = 0;
  int64_t Map = 0;
  int64_t X = 0;
  int64_t Y = 0;
  bool Dead = false;
  bool Wicked = false;
  bool Criminal = false;
  bool Boat = false;
  int64_t Built = 0;
  int64_t Sold = 0;
  int64_t Wood = 0;
  int64_t Kills = 0;
  int64_t People = 0;
  int64_t Deaths = 0;
  std::vector<std::string> Spells;
  std::string Quest;
  int64_t Quests = 0;
  botmind::Goal Goal;
  std::optional<std::vector<Stack>> Vault;  // absent differs from empty
  std::optional<botmind::Lumber> Lumber;
  std::vector<Deal> Deals;
  std::optional<botmind::Pick> Pick;  // never in JSON: attached when the notes are folded
  static constexpr auto Fields(auto& f) {
    return f("id", &Mind::ID), f("n", &Mind::Name), f("c", &Mind::Class), f("r", &Mind::Race, kOmitZero),
           f("t", &Mind::Talent, kOmitZero), f("tr", &Mind::Trade, kOmitZero), f("l", &Mind::Level),
           f("x", &Mind::Exp), f("g", &Mind::Gold), f("b", &Mind::Bank, kOmitZero), f("m", &Mind::Map),
           f("px", &Mind::X), f("py", &Mind::Y), f("d", &Mind::Dead, kOmitZero),
           f("w", &Mind::Wicked, kOmitZero), f("pk", &Mind::Criminal, kOmitZero),
           f("bt", &Mind::Boat, kOmitZero), f("bb", &Mind::Built, kOmitZero), f("bs", &Mind::Sold, kOmitZero),
           f("wd", &Mind::Wood, kOmitZero), f("k", &Mind::Kills, kOmitZero),
           f("kp", &Mind::People, kOmitZero), f("dd", &Mind::Deaths, kOmitZero),
           f("s", &Mind::Spells, kOmitEmpty), f("q", &Mind::Quest, kOmitZero),
           f("qs", &Mind::Quests, kOmitZero), f("o", &Mind::Goal), f("bi", &Mind::Vault, kOmitEmpty),
           f("lb", &Mind::Lumber, kOmitAbsent), f("dl", &Mind::Deals, kOmitEmpty);
  }
};

// One ground in a band; JSON [place, expH, goldH, risk, berths, fit, reach, chosen, fitExpH],
// the floats written to three decimals.
struct Rank {
  int64_t Place = 0;
  int64_t ExpH = 0;
  int64_t FitExpH = 0;
  int64_t GoldH = 0;
  double Risk = 0;
  double Berths = 0;
  double Fit = 0;
  double Reach = 0;
  double Chosen = 0;
};

struct Band {
  int64_t Low = 0;
  int64_t High = 0;
  int64_t Bots = 0;
  int64_t Looks = 0;
  int64_t From = 0;  // ms
  int64_t At = 0;    // ms
  std::vector<botmind::Rank> Ranking;
  // One flag per rank: at least `share` of the first rank's experience an hour, at most 0.05
  // more risk. All false without ranks or when the first rank's experience is not above 0.
  std::vector<bool> Good(double share) const;
  static constexpr auto Fields(auto& f) {
    return f("lo", &Band::Low), f("hi", &Band::High), f("n", &Band::Bots), f("l", &Band::Looks),
           f("f", &Band::From), f("at", &Band::At), f("r", &Band::Ranking);
  }
};

struct Ranking {
  double GoodShare = 0;
  std::vector<botmind::Band> Bands;
  // The first band whose lowest level falls in band i, or null.
  const botmind::Band* Band(int64_t i) const;
  // The band number of the last band's lowest level, or -1 without bands.
  int64_t Last() const;
  static constexpr auto Fields(auto& f) { return f("g", &Ranking::GoodShare), f("b", &Ranking::Bands); }
};

// Level bands of five: levels 1 to 5 are band 0, 6 to 10 band 1.
int64_t BandOf(int64_t level);

// The state of every bot's mind at one moment.
struct Snapshot {
  std::map<uint32_t, botmind::Mind> Minds;
  std::optional<std::vector<Occupancy>> Board;  // absent differs from empty
  std::optional<botmind::Ranking> Ranking;
  bool Empty() const { return Minds.empty() && !Board && !Ranking; }
};

// Folds note lines in order: a line of a known kind that decodes replaces what it describes;
// any other line is skipped. Picks are attached to the minds of their bots at the end.
Snapshot Fold(const std::vector<recording::Bytes>& lines);

// The reader of the note lines up to a moment.
using NoteReader = std::function<std::vector<recording::Bytes>(recording::Span)>;

class Notes {
 public:
  Notes(std::vector<Ground> grounds, NoteReader reader)
      : grounds_(std::move(grounds)), reader_(std::move(reader)) {}
  const std::vector<Ground>& Grounds() const { return grounds_; }
  // The snapshot at t, with each option's name and map filled from the grounds.
  Snapshot At(recording::Span t) const;

 private:
  std::vector<Ground> grounds_;
  NoteReader reader_;
};

Result<Catalog> DecodeCatalog(std::string_view text);
// The recording's notes, or nothing when its header has no list of grounds.
std::optional<Notes> Open(const std::shared_ptr<const recording::Recording>& rec);

// The text shown for a pick's reason; an unknown key answers itself.
std::string_view WhyText(std::string_view key);

// The JSON readers of the records, exact keys: for the note lines and tests.
Result<Mind> DecodeMind(std::string_view text);
Result<Pick> DecodePick(std::string_view text);
Result<Ranking> DecodeRanking(std::string_view text);
Result<std::vector<Occupancy>> DecodeBoard(std::string_view text);

}  // namespace tarvik::botmind

namespace tarvik::json {

template <>
struct Codec<botmind::Stack> {
  static void Write(Writer& w, const botmind::Stack& s);
  static Result<void> Read(Reader& r, const Value& v, botmind::Stack& into);
  static bool IsZero(const botmind::Stack& s) { return s.Name.empty() && s.Amount == 0; }
};
template <>
struct Codec<botmind::Option> {
  static void Write(Writer& w, const botmind::Option& o);
  static Result<void> Read(Reader& r, const Value& v, botmind::Option& into);
  static bool IsZero(const botmind::Option&) { return false; }
};
template <>
struct Codec<botmind::Rank> {
  static void Write(Writer& w, const botmind::Rank& k);
  static Result<void> Read(Reader& r, const Value& v, botmind::Rank& into);
  static bool IsZero(const botmind::Rank&) { return false; }
};

}  // namespace tarvik::json
