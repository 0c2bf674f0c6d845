// The home screen's model against fake directory and visit functions: selection, the play flow,
// the re-reads that must keep the player's choice, and the dialogs' steps.
#include "ui/home/home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "ui/home/home_testing.h"
#include "ui/home/layout.h"

namespace tarvik::home {
namespace {

using namespace std::chrono_literals;

// The name follows the id, so a test can match a notice word for word: id "s" gives "Servidor s".
Server server(const std::string& id, bool online = true, std::string base = "ferrow@1.0") {
  Server s;
  s.ID = id;
  s.Name = "Servidor " + id;
  s.Base = std::move(base);
  s.Online = online;
  s.Players = 3;
  return s;
}

Character character(std::string serverId, std::string name) {
  Character c;
  c.Server = std::move(serverId);
  c.Name = std::move(name);
  c.Class = "Mago";
  return c;
}

class ReadyGame : public Prepared {};

// Backs the screen's services with plain fields: a test fills list, chars or charsFail, then reads
// played, wentHome, trusted and prefs. The service functions capture this fixture's address, so it
// must stay where it is and be declared before the Home that uses it; locals are destroyed in
// reverse order, so the screen goes first.
struct Fixture {
  std::vector<Server> list;
  std::vector<Character> chars;
  std::optional<Error> charsFail;
  clientcore::Prefs prefs;
  std::vector<Entry> played;
  std::vector<std::string> wentHome;
  int trusted = 0;
  tasks::Crew crew;
  clock::SystemMonotonic clock;

  // Jobs the screen left behind still read this fixture: they end before it does.
  ~Fixture() {
    // A destructor's body runs before the members are destroyed, so list, chars and prefs still
    // exist while these jobs end. The wait is bounded, so a stuck job cannot hold it for ever.
    crew.StopAll();
    crew.WaitIdle(5 * clock::kSecond);
  }

  Services services() {
    Services s;
    s.Servers = [this](const Context&) -> Result<std::vector<Server>> { return list; };
    s.Lookup = [this](const Context&, const std::string& id) -> Result<Server> {
      for (const Server& one : list) {
        if (one.ID == id) return one;
      }
      // An id that is not in list ends as a 404; the unknown code "zz9" takes this path.
      return Fail(idclient::Error{.Status = 404, .Why = "no"}.AsError());
    };
    // A set charsFail wins over chars, so a test can make the read fail without emptying the list.
    s.Characters = [this](const Context&, const std::string&) -> Result<std::vector<Character>> {
      if (charsFail) return std::unexpected(*charsFail);
      return chars;
    };
    s.VisitServer = [](const Context&, const Server&) -> Result<Visit> {
      return Visit{.Missing = 5'000'000};
    };
    s.Ready = [](const Context&, const Visit&, const std::string&, const tasks::ReportProgress&,
                 const Server&) -> Result<std::unique_ptr<Prepared>> {
      return std::make_unique<ReadyGame>();
    };
    s.Trust = [this](const Server&, const Visit&) { ++trusted; };
    // Only the entry is kept; the prepared game arrives by value and is destroyed when the call
    // returns.
    s.Play = [this](std::unique_ptr<Prepared>, const Entry& e) { played.push_back(e); };
    s.GoHome = [this](const std::string& m) { wentHome.push_back(m); };
    s.Prefs = [this]() -> const clientcore::Prefs& { return prefs; };
    // The edit works on the same prefs that Prefs returns by reference, so both the screen and the
    // test see it at once.
    s.Change = [this](const std::function<void(clientcore::Prefs&)>& edit) { edit(prefs); };
    // Seven units for each byte, whatever the font; a letter that takes two bytes in UTF-8, such
    // as the ú of "Música", counts as 14.
    s.Measure = [](std::string_view t, double, float) { return 7.0 * double(t.size()); };
    return s;
  }
};

// The two rules disagree on purpose here: "b" is the first server online, but both characters are
// on "c". Index 0 is Lira, the first character there.
TEST(HomeSelection, SettlesOnACharactersServerOverTheFirstOnline) {
  Fixture f;
  f.list = {server("a", false), server("b"), server("c")};
  f.chars = {character("c", "Lira"), character("c", "Tor")};
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !home.ListingServers() && !home.ListingCharacters(); }));
  EXPECT_EQ(home.selected, "c");
  EXPECT_EQ(home.chosen, 0);
  ASSERT_EQ(home.Rail().size(), 1u);  // only the characters' servers
  // Nothing pressed play, so this visit was started by the selection alone.
  EXPECT_TRUE(d.until([&] { return home.VisitOf("c") && home.VisitOf("c")->Done; }));
}

TEST(HomeSelection, NothingToChooseSaysChooseAServer) {
  Fixture f;
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !home.ListingServers() && !home.ListingCharacters(); }));
  EXPECT_EQ(home.Selected(), nullptr);
  d.key(gfx::Key::Return);
  EXPECT_EQ(home.notice.Message, "Elegí un servidor.");
  EXPECT_TRUE(home.notice.Failed);
}

// The index counts only the characters on the given server, and the one just past them is the
// new-character card. Before the read, "s" has Ana at 0, Beto at 1 and the card at 2, with Zed on
// "x" skipped; afterwards it has three characters, which moves the card to 3.
TEST(HomeSelection, ARereadKeepsTheChosenCharacterByName) {
  const std::vector<Character> before{character("s", "Ana"), character("s", "Beto"), character("x", "Zed")};
  const std::vector<Character> after{character("s", "beto"), character("s", "Ana"), character("s", "Cid")};
  EXPECT_EQ(Rechosen(before, after, "s", 1), 0);  // Beto moved to the front, case aside
  EXPECT_EQ(Rechosen(before, after, "s", 2), 3);  // the new-character card stays that card
  // With no characters before, index 0 was the new-character card, yet the result is 0 and not 3:
  // a first read chooses the first character instead of staying on the card.
  EXPECT_EQ(Rechosen({}, after, "s", 0), 0);
  // Ana is gone from the new list, so the choice falls back to the first character.
  EXPECT_EQ(Rechosen(before, {character("s", "Otro")}, "s", 0), 0);
}

// Coming back from a game chooses the character played once; a later read leaves the player's
// own choice alone.
TEST(HomeSelection, TheWantedCharacterIsChosenOnceThenForgotten) {
  Fixture f;
  f.list = {server("s")};
  f.chars = {character("s", "Ana"), character("s", "Beto")};
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !home.ListingServers() && !home.ListingCharacters(); }));
  // The characters are already loaded, so the choice is made inside this call, before another
  // frame is stepped. "BETO" finds Beto at index 1 because case is ignored.
  home.CameBack("Saliste de Servidor s.", false, "s", "BETO", true);
  EXPECT_EQ(home.chosen, 1);
  EXPECT_TRUE(home.want.empty());
  d.key(gfx::Key::Right);  // onto the new-character card
  EXPECT_EQ(home.chosen, 2);
  // Both conditions are needed: with only the second, the wait could end before the later read has
  // begun, and the check below would prove nothing.
  ASSERT_TRUE(d.until([&] { return home.again == 0 && !home.ListingCharacters(); }));
  EXPECT_EQ(home.chosen, 2);
}

TEST(HomePlay, PlayBeforeTheVisitWaitsThenHandsOverWhatWasChosenAtStart) {
  Fixture f;
  f.list = {server("s")};
  f.chars = {character("s", "Ana")};
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return home.selected == "s" && !home.ListingCharacters(); }));
  // The click does not wait for VisitOf("s") to be done, so the screen has to remember the play
  // and carry it through the visit and the install by itself.
  d.click(centre(kPlayButton));
  ASSERT_TRUE(d.until([&] { return !f.played.empty(); }));
  EXPECT_EQ(f.played[0].Server.ID, "s");
  EXPECT_EQ(f.played[0].Character, "Ana");
  EXPECT_FALSE(f.played[0].Create);
  EXPECT_EQ(f.trusted, 1);
}

TEST(HomePlay, OfflineServerAndFailedInstallSayWhy) {
  Fixture f;
  f.list = {server("s", false)};
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return home.selected == "s"; }));
  d.key(gfx::Key::Return);
  EXPECT_EQ(home.notice.Message, "Servidor s está apagado.");

  // A second fixture and screen keep the notice and the jobs of the offline case out of this one.
  Fixture g;
  g.list = {server("t")};
  // OriginalsError holds a pointer to this kind, so it needs an address that outlasts the screen
  // and its jobs. Being static also lets the function below name it without a capture.
  static constexpr ErrorKind kOriginals{"test: originals"};
  Services s = g.services();
  s.OriginalsError = &kOriginals;
  s.Ready = [](const Context&, const Visit&, const std::string&, const tasks::ReportProgress&,
               const Server&) -> Result<std::unique_ptr<Prepared>> { return Fail(kOriginals, "hace falta"); };
  Home other(std::move(s), g.crew, g.clock, "");
  Driver e{other};
  // With the visit already done, the key press below leads straight to the failing Ready.
  ASSERT_TRUE(e.until([&] { return other.VisitOf("t") && other.VisitOf("t")->Done; }));
  e.key(gfx::Key::Return);
  ASSERT_TRUE(e.until([&] { return other.dialog == Dialog::Originals; }));
  EXPECT_EQ(other.originals.Rect, (gfx::Rect{312, 310, 712, 354}));
}

TEST(HomeAccount, AnExpiredSessionGoesBackToSignIn) {
  Fixture f;
  // The session starts out filled so that the last check proves it was erased. The 401 from the
  // character read is what triggers both the erasing and the return to sign-in.
  f.prefs.Session = "secret";
  f.charsFail = idclient::Error{.Status = 401, .Why = "vencida"}.AsError();
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !f.wentHome.empty(); }));
  EXPECT_EQ(f.wentHome[0], "Tu sesión venció: entrá de nuevo.");
  EXPECT_TRUE(f.prefs.Session.empty());
}

TEST(HomeExplore, AnUnknownCodeSaysSoAndAnUnlistedOneIsRemembered) {
  Fixture f;
  f.list = {server("a")};
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !home.ListingServers(); }));
  home.tab = kExplore;
  home.explore.Search.Value = "zz9";
  d.key(gfx::Key::Return);
  ASSERT_TRUE(d.until([&] { return !home.notice.Message.empty(); }));
  EXPECT_EQ(home.notice.Message, "No hay ningún servidor con el código zz9.");

  Server hidden = server("priv");
  hidden.Unlisted = true;
  f.list.push_back(hidden);
  home.explore.Search.Value = "priv";
  // Cuts the screen's own list back to "a", so "priv" cannot already be in it and the key press
  // has to find it through Lookup.
  home.servers.resize(1);
  d.key(gfx::Key::Return);
  ASSERT_TRUE(d.until([&] { return home.tab == kPlay; }));
  EXPECT_EQ(home.selected, "priv");
  EXPECT_EQ(f.prefs.Unlisted, std::vector<std::string>{"priv"});
}

// Scroll limits hold after the search narrows, not only on a wheel turn.
TEST(HomeExplore, ScrollIsHeldWhenTheSearchNarrows) {
  Fixture f;
  // Seven servers at three a row fill three rows, and two rows show at once.
  for (int i = 0; i < 7; ++i) f.list.push_back(server("s" + std::to_string(i)));
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !home.ListingServers(); }));
  home.tab = kExplore;
  gfx::Input wheel;
  wheel.WheelY = -5;
  d.step(wheel);
  EXPECT_EQ(home.explore.Scroll, 1);  // three rows scroll by one at most
  // One server matches, so one row is left. No wheel turns in the next frame: the plain step
  // itself must bring Scroll back from 1 to 0, or the only card would sit above the view.
  home.explore.Search.Value = "s3";
  d.step();
  EXPECT_EQ(home.explore.Scroll, 0);
}

TEST(HomeCharacters, ScrollLimitsAndAServerThatLeft) {
  Fixture f;
  f.list = {server("s")};
  // Sixteen characters at three a row fill six rows; a limit of 2 means that four rows show at
  // once. The first character is on "gone", which the directory does not list.
  for (int i = 0; i < 16; ++i) f.chars.push_back(character(i == 0 ? "gone" : "s", "P" + std::to_string(i)));
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !home.ListingCharacters() && home.characters.size() == 16; }));
  home.tab = kCharacters;
  gfx::Input wheel;
  wheel.WheelY = -9;
  d.step(wheel);
  EXPECT_EQ(home.charsScroll, 2);
  // Scrolls back to the top so that card 0 is where GridRect with scroll 0 places it for the
  // click.
  wheel.WheelY = 9;
  d.step(wheel);
  d.click(centre(GridRect(0, 0, 130, 92)));
  EXPECT_EQ(home.notice.Message, "Ese servidor ya no está en el directorio.");
}

TEST(HomeDialogs, CreditsStayOpenOverTheReleaseOfTheClickThatOpenedThem) {
  Fixture f;
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  home.dialog = Dialog::Menu;
  // The driver's click takes two frames, a press and then a release at the same point. The dialog
  // is already open when the release arrives, and that release falls outside any press of its own.
  d.click(centre(home.MenuItems()[0].Rect));
  EXPECT_EQ(home.dialog, Dialog::Credits);
  d.click(gfx::Point{10, 10});
  EXPECT_EQ(home.dialog, Dialog::None);
}

TEST(HomeDialogs, CacheLimitSteps) {
  // Declared before the fixture and so destroyed after it: jobs that read the limit have been
  // waited for by then.
  int64_t limit = 3 * kGiB;
  Fixture f;
  Services s = f.services();
  s.CacheLimit = [&] { return limit; };
  s.SetCacheLimit = [&](int64_t l) -> Result<void> {
    limit = l;
    return {};
  };
  // The first measuring waits until the test has clicked while it runs.
  std::promise<void> measure;
  // A shared future can be copied along with the function and waited on more than once, so after
  // the one release every later measuring passes straight through.
  s.CacheUsage = [measuring = measure.get_future().share()]() -> Result<int64_t> {
    measuring.wait();
    return int64_t{1610612736};
  };
  Home home(std::move(s), f.crew, f.clock, "");
  // A failure before the release below must not leave the measuring waiting for ever.
  const std::shared_ptr<void> release(nullptr, [&](void*) {
    try {
      measure.set_value();
    } catch (const std::future_error&) {
    }
  });
  Driver d{home};
  home.dialog = Dialog::Menu;
  ASSERT_EQ(home.MenuItems().size(), 3u);
  d.click(centre(home.MenuItems()[1].Rect));
  ASSERT_EQ(home.dialog, Dialog::Cache);
  d.click(centre(kCacheMore.Rect));  // still measuring: nothing
  EXPECT_EQ(home.cache.Limit, 3 * kGiB);
  measure.set_value();
  ASSERT_TRUE(d.until([&] { return home.cache.Measured; }));
  // The reported 1,610,612,736 bytes are 1.5 times 2^30, written with a decimal comma.
  EXPECT_EQ(CacheWords(home.cache.Used, home.cache.Limit, true, home.cache.Err), "Ocupa 1,5 GB de 3 GB");
  d.click(centre(kCacheMore.Rect));
  // The limit moves along fixed steps, not by a fixed amount. The starting 3 is not one of them,
  // so More goes up to 5, and Less then goes from 5 down to 2 instead of back to 3.
  EXPECT_EQ(home.cache.Limit, 5 * kGiB);
  // A change of the limit measures again, and the buttons ignore clicks until that is done, so the
  // test waits before the next click.
  ASSERT_TRUE(d.until([&] { return home.cache.Measured; }));
  d.click(centre(kCacheLess.Rect));
  ASSERT_TRUE(d.until([&] { return home.cache.Measured; }));
  EXPECT_EQ(limit, 2 * kGiB);
}

TEST(HomeDialogs, SettingsSwitchesAndDrag) {
  Fixture f;
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  home.dialog = Dialog::Settings;
  const SettingsRow& music = kSettingsRows[0];
  d.click(centre(music.Switch));
  EXPECT_TRUE(f.prefs.MuteMusic);
  EXPECT_EQ(f.prefs.QuietMusic, 0);  // the level stays
  // A press just above the thin bar starts a drag, which follows the pointer past the end.
  gfx::Input press;
  press.ButtonPressed[0] = true;
  // The bar spans Y 311 to 317 and this press lands at 303, so the area that takes hold is taller
  // than the bar.
  d.step(press, {.Cursor = {500, music.Slider.Y0 - 8}, .Held = true, .Pressed = true});
  // Held without a new press, at X 10, far left of the bar's start at 444: the drag must go on
  // outside the bar and stop at the end value. The left end is the quietest, 100.
  d.step({}, {.Cursor = {10, 300}, .Held = true});
  EXPECT_EQ(f.prefs.QuietMusic, 100);
  d.key(gfx::Key::Escape);
  EXPECT_EQ(home.dialog, Dialog::None);
  EXPECT_EQ(home.sliding, 0);
}

TEST(HomeWords, FormattersAndRules) {
  EXPECT_EQ(SizeWords(1'610'612'736), "1,5 GB");
  EXPECT_EQ(SizeWords(524'288'000), "500 MB");
  // Downloads count in thousands, unlike the sizes above, which use powers of 1024. Just over one
  // thousand bytes already reads as 2 KB, so kilobytes round up.
  EXPECT_EQ(DownloadSize(5'400'000), "5 MB");
  EXPECT_EQ(DownloadSize(1'001), "2 KB");
  // The rows sit on the edges between wordings. Hours are cut, not rounded, so 23 h 59 min is
  // still 23 h, and "ayer" runs from 24 h up to just before 48 h.
  const struct {
    int64_t seconds;
    const char* words;
  } ago[] = {{59, "recién"},      {60, "hace 1 min"},  {23 * 3600 + 59 * 60, "hace 23 h"},
             {24 * 3600, "ayer"}, {47 * 3600, "ayer"}, {48 * 3600, "hace 2 días"}};
  for (const auto& row : ago) EXPECT_EQ(Ago(row.seconds), row.words) << row.seconds;
  const gfx::Rect slider = kSettingsRows[0].Slider;
  EXPECT_EQ(QuietAt(slider, slider.X0 - 50), 100);
  EXPECT_EQ(QuietAt(slider, slider.X1 + 50), 0);
  // Index 4 at three a row is row 1, column 1; scrolling by 1 brings that row to the top, so Y
  // runs from 168 to 168 + 196 = 364.
  EXPECT_EQ(GridRect(4, 1, 168, 196), (gfx::Rect{419, 168, 698, 364}));
}

TEST(HomeRail, AddButtonWithoutLocalGamesSaysSo) {
  Fixture f;
  for (int i = 0; i < 9; ++i) f.list.push_back(server("s" + std::to_string(i)));
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  ASSERT_TRUE(d.until([&] { return !home.ListingServers(); }));
  // Nine servers, but the button stops at slot 7, which spans Y 522 to 574. Slot 8 would end at
  // 638, below the 600-pixel screen.
  EXPECT_EQ(home.AddRect(), RailRect(7));
  d.click(centre(home.AddRect()));
  EXPECT_EQ(home.tab, kOwnGames);
  EXPECT_EQ(home.notice.Message, "Este cliente no crea juegos propios.");
}

// The rail is drawn every frame over lists whose length the directory picks: a scan of the
// servers for each one railed took minutes for these, and the frame loop waited.
TEST(HomeRail, ListsOfAHundredThousandAreRailedAtOnce) {
  constexpr int kMany = 100'000;
  Fixture f;
  Home home(f.services(), f.crew, f.clock, "");
  // The lists are filled directly and no frame is stepped, so Rail works on exactly these.
  for (int i = 0; i < kMany; ++i) home.servers.push_back(server("s" + std::to_string(i)));
  std::vector<Character> reversed;
  for (int i = kMany - 1; i >= 0; --i) {
    reversed.push_back(character("s" + std::to_string(i), "Lira"));
    reversed.push_back(character("gone" + std::to_string(i), "Tor"));  // on no listed server
  }
  // Without characters the rail keeps the directory's order; with them it follows theirs, here
  // reversed. The "gone" ids match no server and add nothing, so both cases give 100,000 entries.
  const struct {
    std::vector<Character> characters;
    std::string first, last;
  } cases[] = {{{}, "s0", "s99999"}, {reversed, "s99999", "s0"}};
  for (const auto& c : cases) {
    home.characters = c.characters;
    const std::vector<const Server*> rail = home.Rail();
    ASSERT_EQ(rail.size(), size_t(kMany));
    EXPECT_EQ(rail.front()->ID, c.first);
    EXPECT_EQ(rail.back()->ID, c.last);
  }
}

TEST(HomeRail, CharactersServersOnceInTheirOrderThenTheSelected) {
  Fixture f;
  Home home(f.services(), f.crew, f.clock, "");
  home.servers = {server("a"), server("b"), server("b"), server("c"), server("d")};
  home.characters = {character("c", "Lira"), character("x", "Tor"), character("b", "Ana"),
                     character("c", "Eco")};
  home.selected = "d";
  // "c" and "b" come from the characters, "x" has no server, the second "c" is dropped, and "d" is
  // added last because it is selected. "a" has no character and is left out.
  const std::vector<const Server*> rail = home.Rail();
  ASSERT_EQ(rail.size(), 3u);
  // Comparing addresses shows that the rail points into home.servers and holds no copies, so its
  // pointers last only as long as that list is unchanged.
  EXPECT_EQ(rail[0], &home.servers[3]);
  EXPECT_EQ(rail[1], &home.servers[1]);  // the first of the two that share an id
  EXPECT_EQ(rail[2], &home.servers[4]);
}

}  // namespace
}  // namespace tarvik::home
