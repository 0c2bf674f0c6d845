/*
 * Drives a BotsView as the spectator screen would, with ticks of keys, "bots:" actions and
 * repeated calls to State, and checks the record, the requests and the view's own state. Fixture
 * feeds it note lines from memory and a clock that moves only by hand, so reads can be counted
 * exactly. The helpers mind, seen, hold and press build one note line, one tick's knowledge and
 * one tick's keys. A snapshot exists only after State has run with a playback time, so tests that
 * depend on levels or grounds call State before they press anything.
 */
#include "ui/spectator/bots/bots.h"

#include <gtest/gtest.h>

#include "foundation/text/utf8.h"

namespace tarvik::bots {
namespace {

using namespace std::chrono_literals;
using gfx::Key;

// A bots view over note lines that the test may change, with a wall clock it moves by hand.
struct Fixture {
  // Lines, counter and clock are shared pointers because the view keeps its own copies of the
  // lambdas, and both sides must reach the same objects. They are declared before the view, whose
  // initializer captures them.
  std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<int> reads = std::make_shared<int>(0);
  std::shared_ptr<std::chrono::steady_clock::time_point> wall =
      std::make_shared<std::chrono::steady_clock::time_point>();
  BotsView view;

  explicit Fixture(std::vector<std::string> notes, std::vector<botmind::Ground> grounds = {})
      : view(botmind::Notes(std::move(grounds),
                            [lines = lines, reads = reads](recording::Span) {
                              // Counts calls of the reader, which shows when Refresh really read
                              // and when it returned early.
                              ++*reads;
                              // Each read takes a copy of the lines and hands it over along with
                              // every span, so the bytes do not point into a vector the test may
                              // change later.
                              auto hold = std::make_shared<std::vector<std::string>>(*lines);
                              std::vector<recording::Bytes> out;
                              for (const std::string& t : *hold)
                                out.emplace_back(
                                    hold, std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
                              return out;
                            }),
             [wall = wall] { return *wall; }) {
    *lines = std::move(notes);
  }
};

// Builds one "m" line; the doubled braces are how fmt writes a single one. The extra text is
// spliced in after the last field, so it must begin with a comma. An "o" given there follows the
// idle one already in the line, and the hunting tests count on it taking over.
std::string mind(uint32_t id, std::string_view name, int level, std::string_view extra = "") {
  return fmt::format(
      R"(m{{"id":{},"n":"{}","c":"mago","l":{},"x":0,"g":0,"m":1,"px":5,"py":5,"o":{{"k":"idle"}}{}}})", id,
      name, level, extra);
}

// By default the playback stands at 0 s and nobody is watched. Map 404 has no grid, and every
// other map measures 50 x 40, which the ground tests use to see positions being clamped.
Seen seen(std::optional<recording::Span> at = 0s, std::string watched = "") {
  return Seen{.Playback = at,
              .Watched = std::move(watched),
              .View = {0, 0, 1300, 850},
              .Grid = [](int64_t map) -> std::optional<MapSize> {
                if (map == 404) return std::nullopt;
                return MapSize{.Width = 50, .Height = 40};
              }};
}

// One tick of keys: those held with their tick counts, the text typed, and those pressed.
struct Tick {
  gfx::Input input;
  // The result refers to this Tick, both through Input and through the lambda, so it must not
  // outlive it. Calls such as press(k).keys() inside an argument list are fine, since the
  // temporary lives until the whole expression ends. A key counts as pressed when its held count
  // is exactly 1.
  Keys keys() const {
    return Keys{.Input = input, .Pressed = [this](Key k) { return input.Held(k) == 1; }};
  }
};
Tick hold(std::initializer_list<std::pair<Key, uint32_t>> held, std::string typed = "") {
  Tick t;
  for (const auto& [k, n] : held) t.input.KeyTicks[static_cast<size_t>(k)] = n;
  t.input.Typed = std::move(typed);
  return t;
}
Tick press(Key k) { return hold({{k, 1}}); }

// The clock stands still except for the one step made by hand, so each expected count tests a
// single condition of Refresh.
TEST(BotsView, NotesAreReadAgainByPlaybackAndWallTime) {
  Fixture f({mind(1, "Ana", 3)});
  EXPECT_EQ(f.view.State(seen(std::nullopt)).List, std::nullopt);
  EXPECT_EQ(*f.reads, 0);  // no playback status yet: never read
  f.view.State(seen(10s));
  EXPECT_EQ(*f.reads, 1);
  f.view.State(seen(10400ms));
  EXPECT_EQ(*f.reads, 1);  // 0.4 s on
  f.view.State(seen(10600ms));
  EXPECT_EQ(*f.reads, 1);  // 0.6 s on, but not 200 ms of wall time
  *f.wall += 200ms;
  // Playback time is the same as in the call before; only the clock has moved, which shows that a
  // skipped call leaves the time of the last read untouched.
  f.view.State(seen(10600ms));
  EXPECT_EQ(*f.reads, 2);
  f.view.State(seen(10599ms));
  EXPECT_EQ(*f.reads, 3);  // any step back reads again at once
  // Standing still is no step back, so nothing is read.
  f.view.State(seen(10599ms));
  EXPECT_EQ(*f.reads, 3);
}

// The lines do hold a bot and a board, but without a playback time they are never read, so both
// panels are built from an empty snapshot.
TEST(BotsView, BeforeThePlaybackStatusTheListIsEmptyAndTheRankingHasNoRanking) {
  Fixture f({mind(1, "Ana", 3), R"(r{"g":0.7,"b":[{"lo":1,"r":[[1,10,0,0,1,0,0,0]]}]})"});
  Requests out;
  EXPECT_TRUE(f.view.Press("bots:list", seen(std::nullopt), out));
  const exchange::WatchBots list = f.view.State(seen(std::nullopt));
  ASSERT_TRUE(list.List);
  EXPECT_EQ(list.List->Total, 0);
  EXPECT_TRUE(list.List->Rows.empty());
  // Opening the ranking also closes the list opened above.
  f.view.Press("bots:rank", seen(std::nullopt), out);
  const exchange::WatchBots rank = f.view.State(seen(std::nullopt));
  ASSERT_TRUE(rank.Ranking);
  EXPECT_TRUE(rank.Ranking->Empty.starts_with("Esta grabación no trae")) << rank.Ranking->Empty;
  EXPECT_TRUE(out.empty());
}

TEST(BotsView, TheFilterTakesThirtyCharactersAndBackspaceTakesWholeOnes) {
  Fixture f({});
  Requests out;
  f.view.Press("bots:list", seen(), out);
  f.view.Press("bots:filter", seen(), out);
  ASSERT_TRUE(f.view.Typing());
  f.view.TypeIn(hold({}, "a\tÑ\x01").keys());  // characters below 32 are skipped
  EXPECT_EQ(f.view.List().Filter, "aÑ");
  // The filter already holds 2 characters; 27 more make 29 and the "y" makes 30, so "z" and the
  // euro sign find no room.
  f.view.TypeIn(hold({}, std::string(27, 'x') + "yz€").keys());
  EXPECT_EQ(f.view.List().Filter, "aÑ" + std::string(27, 'x') + "y");  // 30 characters; the rest dropped
  // A broken byte would count as one character, and the full filter takes none.
  f.view.TypeIn(hold({}, "\xff").keys());
  EXPECT_EQ(text::CountCodePoints(f.view.List().Filter), 30u);

  // A second view starts with an empty filter: six letters and one replacement character make
  // seven, and the four removals below leave three.
  Fixture g({});
  g.view.Press("bots:list", seen(), out);
  g.view.Press("bots:filter", seen(), out);
  g.view.TypeIn(hold({}, "ÑÑÑÑÑÑ").keys());
  g.view.TypeIn(hold({}, "\xff").keys());  // a broken byte is kept as a whole replacement character
  EXPECT_EQ(g.view.List().Filter, "ÑÑÑÑÑÑ\uFFFD");
  // Backspace held: one character on its first tick, then on the 36th, 42nd and every sixth.
  std::vector<uint32_t> removedAt;
  for (uint32_t tick = 1; tick <= 48; ++tick) {
    const std::string before = g.view.List().Filter;
    g.view.TypeIn(hold({{Key::Backspace, tick}}).keys());
    // Comparing the text before and after each tick records the ticks on which something was
    // really removed.
    if (g.view.List().Filter != before) removedAt.push_back(tick);
  }
  EXPECT_EQ(removedAt, (std::vector<uint32_t>{1, 36, 42, 48}));
  EXPECT_EQ(g.view.List().Filter, "ÑÑÑ");  // whole two-byte characters went

  // Escape in the filter takes only the focus; a second Escape closes the list.
  g.view.TypeIn(press(Key::Escape).keys());
  EXPECT_FALSE(g.view.Typing());
  EXPECT_TRUE(g.view.List().Open);
  // With the focus gone, the screen would send the key to TakeKeys instead of TypeIn.
  EXPECT_TRUE(g.view.TakeKeys(press(Key::Escape).keys(), seen(), out));
  EXPECT_FALSE(g.view.List().Open);
  EXPECT_FALSE(g.view.TakeKeys(press(Key::Escape).keys(), seen(), out));  // nothing left to close
}

// Walks through the switch in both directions, by key and by action, and checks each time that
// opening one closes the other.
TEST(BotsView, TheListAndTheRankingPanelNeverShowTogether) {
  Fixture f({});
  Requests out;
  EXPECT_TRUE(f.view.TakeKeys(press(Key::R).keys(), seen(), out));
  EXPECT_TRUE(f.view.Rank().Open);
  EXPECT_TRUE(f.view.TakeKeys(press(Key::B).keys(), seen(), out));
  EXPECT_TRUE(f.view.List().Open);
  EXPECT_FALSE(f.view.Rank().Open);
  // Gives the filter the keyboard, so the next R has a focus to clear as well as a list to close.
  f.view.Press("bots:filter", seen(), out);
  EXPECT_TRUE(f.view.TakeKeys(press(Key::R).keys(), seen(), out));
  EXPECT_TRUE(f.view.Rank().Open);
  EXPECT_FALSE(f.view.List().Open);
  EXPECT_FALSE(f.view.List().Focus);
  // Escape closes the panel first.
  f.view.Press("bots:list", seen(), out);
  f.view.Press("bots:rank", seen(), out);
  EXPECT_TRUE(f.view.TakeKeys(press(Key::Escape).keys(), seen(), out));
  EXPECT_FALSE(f.view.Rank().Open);
  // Closing the ranking does not bring back the list that it replaced, so neither part is in the
  // record.
  const exchange::WatchBots s = f.view.State(seen());
  EXPECT_FALSE(s.Listed || s.Ranked || s.List || s.Ranking);
  EXPECT_TRUE(out.empty());
}

TEST(BotsView, SwitchesAndUnknownActions) {
  Fixture f({});
  Requests out;
  Seen s = seen();
  EXPECT_FALSE(f.view.Press("free:toggle", s, out));
  // Lacks the colon, so it does not carry the prefix and is left for others. "bots:" does carry
  // it: its empty verb changes nothing, yet the action counts as taken.
  EXPECT_FALSE(f.view.Press("bots", s, out));
  EXPECT_TRUE(f.view.Press("bots:hold", s, out));
  EXPECT_TRUE(f.view.Press("bots:", s, out));
  EXPECT_TRUE(f.view.Press("bots:zones", s, out));
  // The mind panel starts on and the zones start off, so one switch of each leaves them reversed.
  EXPECT_TRUE(f.view.TakeKeys(press(Key::I).keys(), s, out));
  const exchange::WatchBots state = f.view.State(s);
  EXPECT_TRUE(state.Zones);
  EXPECT_FALSE(state.MindOn);
  EXPECT_FALSE(f.view.TakeKeys(press(Key::Down).keys(), s, out));  // the list is closed
  EXPECT_FALSE(f.view.TakeKeys(hold({}).keys(), s, out));
  EXPECT_FALSE(NewBotsView(std::nullopt));
}

// Names, levels and gold each put the three bots in a different order, so every expected list
// points to one sort only.
TEST(BotsView, SortingPresses) {
  Fixture f({mind(1, "Cy", 3, R"(,"g":10)"), mind(2, "Ana", 9, R"(,"g":5)"), mind(3, "Bo", 1, R"(,"g":99)")});
  Requests out;
  // Asks for the whole state each time, so the order checked is the one the screen would receive.
  const auto order = [&] {
    std::vector<std::string> names;
    const exchange::WatchBots state = f.view.State(seen());
    for (const auto& row : state.List->Rows) names.push_back(row.Name);
    return names;
  };
  // One mark per column: 1 for ascending, -1 for descending and 0 for a column that does not sort.
  const auto sorted = [&] {
    std::vector<int64_t> marks;
    const exchange::WatchBots state = f.view.State(seen());
    for (const auto& c : state.List->Columns) marks.push_back(c.Sorted);
    return marks;
  };
  f.view.Press("bots:list", seen(), out);
  // Before any column is chosen, the bots come with the highest level first: 9, 3, 1.
  EXPECT_EQ(order(), (std::vector<std::string>{"Ana", "Cy", "Bo"}));
  f.view.Press("bots:sort:name", seen(), out);
  EXPECT_EQ(order(), (std::vector<std::string>{"Ana", "Bo", "Cy"}));
  EXPECT_EQ(sorted()[0], 1);
  f.view.Press("bots:sort:name", seen(), out);
  EXPECT_EQ(order(), (std::vector<std::string>{"Cy", "Bo", "Ana"}));
  EXPECT_EQ(sorted()[0], -1);
  // Gold starts from the largest amount on its first press, while the name started from A.
  f.view.Press("bots:sort:gold", seen(), out);
  EXPECT_EQ(order(), (std::vector<std::string>{"Bo", "Cy", "Ana"}));
  // A column that does not exist drops the chosen sort: the opening order returns and none of the
  // 13 columns is marked.
  f.view.Press("bots:sort:nada", seen(), out);
  EXPECT_EQ(order(), (std::vector<std::string>{"Ana", "Cy", "Bo"}));
  EXPECT_EQ(sorted(), std::vector<int64_t>(13, 0));
}

TEST(BotsView, Scrolling) {
  std::vector<std::string> notes;
  // The numbers are padded to two digits, so sorting by name gives the same order as counting.
  for (uint32_t i = 1; i <= 60; ++i) notes.push_back(mind(i, fmt::format("b{:02}", i), 1));
  Fixture f(notes);
  Requests out;
  const Seen s = seen();  // 1300 x 850: a window 742 high, (742 - 112) / 17 = 37 rows
  f.view.Press("bots:list", s, out);
  f.view.Press("bots:sort:name", s, out);
  EXPECT_EQ(ListFit(s.View), 37);
  const auto first = [&] { return f.view.State(s).List->First; };
  f.view.Press("bots:scroll:-3", s, out);
  EXPECT_EQ(first(), 0);
  f.view.Press("bots:scroll:3", s, out);
  EXPECT_EQ(first(), 3);
  // None of these is a whole number that fits in 64 bits, so each press is taken but the position
  // stays at 3.
  for (const char* bad :
       {"bots:scroll:tres", "bots:scroll:", "bots:scroll:1.5", "bots:scroll:99999999999999999999"}) {
    f.view.Press(bad, s, out);
    EXPECT_EQ(first(), 3) << bad;
  }
  f.view.Press("bots:scroll:9223372036854775807", s, out);
  f.view.Press("bots:scroll:9223372036854775807", s, out);  // first + n saturates
  EXPECT_EQ(first(), 23);                                   // the last row is the window's last line
  const exchange::WatchList list = *f.view.State(s).List;
  ASSERT_EQ(list.Rows.size(), 37u);
  EXPECT_EQ(list.Rows.back().Name, "b60");
  // One page up from 23 would be 23 - 37 = -14, which stops at 0.
  EXPECT_TRUE(f.view.TakeKeys(press(Key::PageUp).keys(), s, out));
  EXPECT_EQ(first(), 0);
  EXPECT_TRUE(f.view.TakeKeys(hold({{Key::Down, 1}}).keys(), s, out));
  EXPECT_FALSE(f.view.TakeKeys(hold({{Key::Down, 2}}).keys(), s, out));  // held, not repeating yet
  EXPECT_EQ(first(), 1);
  // One page down from 1 would be 38, which stops at 60 - 37 = 23.
  EXPECT_TRUE(f.view.TakeKeys(press(Key::PageDown).keys(), s, out));
  EXPECT_EQ(first(), 23);
  // The filter starts the list again from its top.
  f.view.Press("bots:filter", s, out);
  f.view.TypeIn(hold({}, "b1").keys());
  EXPECT_EQ(first(), 0);
  // Only b10 to b19 contain "b1"; b01 does not, because of its zero.
  EXPECT_EQ(f.view.State(s).List->Shown, 10);

  Fixture few({mind(1, "a", 1), mind(2, "b", 1)});
  few.view.Press("bots:list", s, out);
  few.view.Press("bots:scroll:3", s, out);
  EXPECT_EQ(few.view.State(s).List->First, 0);  // a list shorter than the window never scrolls
}

TEST(BotsView, TheListWindowOverTheMapView) {
  // For each view: the expected window, the width of the goal column and the number of rows that
  // fit.
  struct Case {
    exchange::Box view, box;
    int64_t goal, fit;
  };
  const Case cases[] = {
      {{0, 0, 1300, 850}, {149, 44, 1002, 742}, 236, 37},  // wider than it needs: 1002, centred
      {{0, 0, 1050, 600}, {24, 44, 1002, 492}, 236, 22},   // exactly 1002 inside
      {{10, 20, 900, 500}, {34, 64, 852, 392}, 100, 16},   // narrower: the goal column keeps 100
      {{0, 0, 950, 500}, {24, 44, 902, 392}, 136, 16},     // the goal column takes what is left
      {{0, 0, 300, 150}, {24, 44, 252, 42}, 100, 1},       // no row fits: still one
  };
  for (const Case& c : cases) {
    // Checked twice, first through the free functions and then through the record, so the two
    // cannot drift apart.
    EXPECT_EQ(ListBox(c.view), c.box) << c.view[2];
    EXPECT_EQ(ListFit(c.view), c.fit) << c.view[2];
    Fixture f({mind(1, "a", 1)});
    Requests out;
    Seen s = seen();
    s.View = c.view;
    f.view.Press("bots:list", s, out);
    const exchange::WatchList list = *f.view.State(s).List;
    EXPECT_EQ(list.Box, c.box);
    EXPECT_EQ(list.RowsY, c.box[1] + 86);
    EXPECT_EQ(list.RowH, 17);
    EXPECT_EQ(list.Fit, c.fit);
    // The width check below goes by position, so this makes sure that column 11 is still the goal.
    EXPECT_EQ(list.Columns[11].Key, "goal");
    EXPECT_EQ(list.Columns[11].Width, c.goal) << c.view[2];
  }
}

TEST(BotsView, WatchedMindsFollowedRowsAndDuplicateNames) {
  // The two bots called Ana have different levels, so the level alone tells which one was picked;
  // the lower id is not the first line.
  Fixture f({mind(7, "Ana", 30), mind(3, "Ana", 12), mind(5, "Bo", 4)});
  Requests out;
  f.view.Press("bots:list", seen(), out);
  const exchange::WatchBots nobody = f.view.State(seen());
  EXPECT_FALSE(nobody.Mind);
  for (const auto& row : nobody.List->Rows) EXPECT_FALSE(row.Followed);
  EXPECT_EQ(f.view.FollowedLevel(seen()), 0);

  const exchange::WatchBots ana = f.view.State(seen(0s, "Ana"));
  ASSERT_TRUE(ana.Mind);
  ASSERT_NE(f.view.Watched("Ana"), nullptr);
  EXPECT_EQ(f.view.Watched("Ana")->ID, 3u);  // the lowest id of the name
  EXPECT_EQ(f.view.FollowedLevel(seen(0s, "Ana")), 12);
  EXPECT_EQ(f.view.Watched("ana"), nullptr);  // byte for byte
  // A watched character without a mind, such as a player who is not a bot in the notes: the level
  // falls back to the game's own and no mind panel is built.
  Seen stranger = seen(0s, "Zed");
  stranger.OwnLevel = 17;
  EXPECT_EQ(f.view.FollowedLevel(stranger), 17);
  EXPECT_FALSE(f.view.State(stranger).Mind);

  f.view.Press("bots:mind", seen(), out);
  // Ana still has a mind in the snapshot; only the switch keeps it out of the record.
  EXPECT_FALSE(f.view.State(seen(0s, "Ana")).Mind);  // the switch is off

  f.view.Press("bots:follow:Bo", seen(), out);
  EXPECT_EQ(out, (Requests{Follow{"Bo"}}));
  // Following a bot from the list closes the list, so the map is free to see.
  EXPECT_FALSE(f.view.List().Open);
  f.view.Press("bots:follow:", seen(), out);
  EXPECT_EQ(out.back(), Request(Follow{""}));  // the screen leaves the camera and follows nobody new
}

TEST(BotsView, TheRankingPanelsBands) {
  // Ana is at level 23 and the board has bands starting at 6 and 11. Bands are five levels wide
  // and counted from 0, so 21-25 is band 4 and the board's own are bands 1 and 2.
  Fixture f({mind(1, "Ana", 23), mind(2, "Bo", 0),
             R"(r{"g":0.7,"b":[{"lo":6,"r":[[1,10,0,0,1,0,0,0]]},{"lo":11,"r":[[1,10,0,0,1,0,0,0]]}]})"});
  Requests out;
  f.view.State(seen());  // the screen builds the state every frame, before the keys
  EXPECT_TRUE(f.view.TakeKeys(press(Key::R).keys(), seen(0s, "Ana"), out));
  EXPECT_EQ(f.view.Rank().Band, 4);
  exchange::WatchRanking r = *f.view.State(seen(0s, "Ana")).Ranking;
  EXPECT_EQ(r.Band, "21-25");
  EXPECT_FALSE(r.Next);
  EXPECT_TRUE(r.Followed);
  // 4 - 9 would be -5, which stops at band 0.
  f.view.Press("bots:band:-9", seen(0s, "Ana"), out);
  EXPECT_EQ(f.view.Rank().Band, 0);
  // Six steps from band 0 would reach 6. The limit is 4, although the board itself ends at band 2,
  // because Ana's level raises it.
  for (int i = 0; i < 6; ++i) f.view.TakeKeys(hold({{Key::Right, 1}}).keys(), seen(0s, "Ana"), out);
  EXPECT_EQ(f.view.Rank().Band, 4);  // up to the followed bot's band
  // Not a number, so the band moves by 0.
  f.view.Press("bots:band:x", seen(0s, "Ana"), out);
  EXPECT_EQ(f.view.Rank().Band, 4);

  // The first press closes the panel and the second opens it again, which makes it choose the
  // starting band afresh, this time for Bo.
  f.view.Press("bots:rank", seen(), out);
  f.view.Press("bots:rank", seen(0s, "Bo"), out);  // level 0: the ranking's first band
  EXPECT_EQ(f.view.Rank().Band, 1);
  // Bo's level 0 does not raise the limit, so 1 + 9 stops at the board's last band, 2.
  f.view.Press("bots:band:9", seen(0s, "Bo"), out);
  EXPECT_EQ(f.view.Rank().Band, 2);
  EXPECT_TRUE(f.view.TakeKeys(hold({{Key::Left, 1}}).keys(), seen(0s, "Bo"), out));
  EXPECT_EQ(f.view.Rank().Band, 1);
  EXPECT_TRUE(out.empty());
}

TEST(BotsView, GoingToAGroundAndFollowingItsHunters) {
  // Each ground covers one case: an area to take the centre from, a map without a grid, and a
  // place listed twice whose last entry lies outside its map.
  const std::vector<botmind::Ground> grounds = {
      {.Place = 5, .Name = "Cueva", .Map = 2, .X = 9, .Y = 9, .Area = {40, 30, 40, 30}},
      {.Place = 6, .Name = "Lejos", .Map = 404, .X = 1, .Y = 1},
      {.Place = 7, .Name = "Vieja", .Map = 2, .X = 3, .Y = 3},
      {.Place = 7, .Name = "Nueva", .Map = 2, .X = 70, .Y = -5},  // a later ground replaces
  };
  // Place 5 is the cave. Cy and Bo, at levels 12 and 13, belong to the band 11-15 chosen below,
  // while Ana, at level 3, hunts there from outside it.
  const std::string hunt = R"(,"o":{"k":"hunt","p":5})";
  Fixture f({mind(1, "Cy", 12, hunt), mind(2, "Ana", 3, hunt), mind(3, "Bo", 13, hunt),
             R"(r{"g":0.7,"b":[{"lo":11,"r":[[5,100,0,0,4,0,0,0]]}]})"},
            grounds);
  Requests out;
  f.view.State(seen());
  f.view.Press("bots:rank", seen(), out);
  f.view.Press("bots:band:2", seen(), out);
  f.view.Press("bots:go:5", seen(), out);
  ASSERT_EQ(out.size(), 1u);
  // The cave's own X and Y, 9 and 9, would fit inside the map unchanged, so the 50 and 40 show
  // that the centre comes from the area.
  const GoToGround cave{.Map = 2, .X = 50, .Y = 40, .Zoom = 1};  // the centre, kept within 50 x 40
  EXPECT_EQ(out[0], Request(cave));
  EXPECT_FALSE(f.view.Rank().Open);
  // The target outlives the panel that set it: the panel is closed by now, yet the record still
  // has rank, band and hunters.
  exchange::WatchBots s = f.view.State(seen());
  ASSERT_TRUE(s.Target);
  EXPECT_EQ(s.Target->Name, "Cueva");
  EXPECT_EQ(s.Target->Rank, 1);
  EXPECT_EQ(s.Target->Band, "11-15");
  // Ana is counted too, although her level lies outside the band.
  EXPECT_EQ(s.Target->Hunters, 3);

  // "Seguir" goes round the hunters, those of the target's band first.
  std::vector<std::string> followed;
  std::string watched;
  // The name followed in one round is the one watched in the next, as on the screen. Three hunters
  // and four rounds show the circle closing on Bo.
  for (int i = 0; i < 4; ++i) {
    out.clear();
    f.view.Press("bots:hunt:5", seen(0s, watched), out);
    ASSERT_EQ(out.size(), 1u);
    watched = std::get<Follow>(out[0]).Name;
    followed.push_back(watched);
  }
  EXPECT_EQ(followed, (std::vector<std::string>{"Bo", "Cy", "Ana", "Bo"}));

  out.clear();
  Seen far = seen();
  far.Zoom = 3;
  // The position 70, -5 is pulled to 50, 1, the nearest tile on the map.
  f.view.Press("bots:go:7", far, out);  // no area: the zoom stays
  EXPECT_EQ(out, (Requests{GoToGround{.Map = 2, .X = 50, .Y = 1, .Zoom = 3}}));
  // In order: a map without a grid, a place no ground has, a word that reads as place 0, an
  // unknown place to hunt at, and a known ground without hunters.
  for (const char* nothing : {"bots:go:6", "bots:go:99", "bots:go:x", "bots:hunt:99", "bots:hunt:7"}) {
    out.clear();
    f.view.Press(nothing, seen(), out);
    EXPECT_TRUE(out.empty()) << nothing;
  }
  f.view.Press("bots:go:5", seen(std::nullopt), out);  // not playing a recording back
  EXPECT_TRUE(out.empty());
  Seen blind = seen();
  blind.Grid = nullptr;  // no content to size the map with
  f.view.Press("bots:go:5", blind, out);
  EXPECT_TRUE(out.empty());
  // The failed attempts since then have not moved the target away from place 7.
  EXPECT_EQ(f.view.TargetPlace(), 7);
  EXPECT_EQ(f.view.Grounds().at(7).Name, "Nueva");
  // The notes keep all four entries as listed, while the map by place holds three, with the later
  // one at 7.
  EXPECT_EQ(f.view.NoteGrounds().size(), 4u);
  f.view.Press("bots:untarget", seen(), out);
  EXPECT_FALSE(f.view.State(seen()).Target);
  EXPECT_FALSE(f.view.TargetPlace());
  EXPECT_TRUE(out.empty());
}

// The note says "cazar en el mapa 2", and the name of place 5 takes the place of "el mapa 2" when
// the notes are read.
TEST(BotsView, GoalTextsTakeTheirGroundsNamesOnEachRead) {
  Fixture f({mind(1, "Ana", 3, R"(,"o":{"k":"hunt","t":"cazar en el mapa 2","m":2,"p":5})")},
            {{.Place = 5, .Name = "Cueva", .Map = 2}});
  Requests out;
  f.view.Press("bots:list", seen(), out);
  const exchange::WatchBots s = f.view.State(seen(0s, "Ana"));
  EXPECT_EQ(s.Mind->Goal, "cazar en Cueva");
  // Cell 11 belongs to the goal column, so the list and the mind panel show the same text.
  EXPECT_EQ(s.List->Rows[0].Cells[11], "cazar en Cueva");
  f.view.Press("bots:filter", seen(), out);
  f.view.TypeIn(hold({}, "CUEVA").keys());
  // "Cueva" is not in the note line, so a match proves that the filter searches the replaced text,
  // and that it ignores case.
  EXPECT_EQ(f.view.State(seen()).List->Shown, 1);
}

}  // namespace
}  // namespace tarvik::bots
