// The own-games tab, its create form, pack picker and dialogs against fake local games: the
// steppers' and chips' rules, the delete confirmation, scrolling, the start job's three endings,
// the form's refusals, the picker's choices and licence, the paste, and the upload's checks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ui/home/home.h"
#include "ui/home/home_testing.h"

namespace tarvik::home {
namespace {

using namespace std::chrono_literals;

localgame::Game game(const std::string& id) {
  localgame::Game g;
  g.ID = id;
  g.Name = "Juego " + id;
  g.World = "ferrow";
  return g;
}

localgame::PackCard card(const std::string& id, std::vector<std::string> uses = {},
                         std::string licence = "CC BY 4.0", std::vector<packs::Suelo> grounds = {},
                         bool whole = false) {
  localgame::PackCard c;
  c.Info.Manifest.ID = id;
  c.Info.Manifest.Version = "1.2.0";
  c.Info.Manifest.Nombre = id;
  c.Info.Manifest.Usa = std::move(uses);
  c.Info.Manifest.Licencia = std::move(licence);
  c.Info.Manifest.Suelos = std::move(grounds);
  c.Info.Manifest.Completo = whole;
  return c;
}

struct Fixture {
  std::vector<localgame::Game> list;
  std::vector<std::string> deleted;
  std::vector<localgame::Spec> created;
  std::vector<std::pair<bool, std::string>> played;
  std::optional<Error> readyFails;
  bool slowCreate = false;
  std::vector<localgame::Source> sources;
  std::vector<localgame::PackCard> packs;
  std::string clipboard;
  clientcore::Prefs prefs;
  tasks::Crew crew;
  clock::SystemMonotonic clock;

  ~Fixture() {
    crew.StopAll();
    crew.WaitIdle(5 * clock::kSecond);
  }

  Services services() {
    Services s;
    s.Prefs = [this]() -> const clientcore::Prefs& { return prefs; };
    s.Measure = [](std::string_view t, double, float) { return 7.0 * double(t.size()); };
    OwnGames o;
    o.List = [this] { return Result<std::vector<localgame::Game>>(list); };
    o.Facts = [](const std::string&) -> Result<localgame::Facts> {
      return localgame::Facts{.Repo = {.Git = true, .Repo = true}};
    };
    o.Delete = [this](const std::string& id) -> Result<void> {
      deleted.push_back(id);
      std::erase_if(list, [&](const localgame::Game& g) { return g.ID == id; });
      return {};
    };
    o.Create = [this](const Context& c, const localgame::Spec& spec,
                      const localgame::ProgressFn&) -> Result<localgame::Game> {
      created.push_back(spec);
      while (slowCreate) {
        TRY_VOID(c.Check());
        std::this_thread::sleep_for(2ms);
      }
      return game("nuevo");
    };
    o.Ready = [this](const Context&, const std::string& id, const localgame::Account&) -> Result<LocalReady> {
      if (readyFails) return std::unexpected(*readyFails);
      return LocalReady{.Game = game(id)};
    };
    o.Play = [this](bool studio, const LocalReady& r) { played.emplace_back(studio, r.Game.ID); };
    o.Sources = [this] { return sources; };
    o.Packs = [this] { return packs; };
    o.Clipboard = [this](const Context&) -> Result<std::string> { return clipboard; };
    s.LocalGames = std::move(o);
    return s;
  }
};

TEST(OwnGamesRules, StepsChipsAndHosts) {
  struct Rate {
    bool Up;
    double From, To;
  };
  for (const Rate& r :
       {Rate{true, 1, 2}, Rate{false, 1, 1}, Rate{true, 2, 3}, Rate{false, 2, 1}, Rate{true, 2.5, 3},
        Rate{false, 2.5, 2}, Rate{true, 25, 25}, Rate{true, 40, 25}, Rate{false, 40, 25}}) {
    EXPECT_EQ(RateStep(r.Up, r.From), r.To) << r.Up << " " << r.From;
  }
  EXPECT_EQ(RateText(2), "×2");
  EXPECT_EQ(RateText(2.5), "×2.5");
  struct Level {
    bool Up;
    int64_t From, Top, To;
  };
  for (const Level& l :
       {Level{false, 50, 60, 45}, Level{true, 50, 60, 55}, Level{true, 55, 60, 60}, Level{true, 60, 60, 60},
        Level{false, 7, 60, 5}, Level{true, 7, 60, 10}, Level{false, 5, 60, 5}}) {
    EXPECT_EQ(LevelStep(l.Up, l.From, l.Top), l.To) << l.Up << " " << l.From;
  }
  const auto measure = [](std::string_view t, double, float) { return 10.0 * double(t.size()); };
  const std::vector<gfx::Rect> chips = Choices({854, 10, 994, 40}, {"Sí", "No"}, measure);
  EXPECT_EQ(chips[1], (gfx::Rect{950, 11, 994, 39}));
  EXPECT_EQ(chips[0], (gfx::Rect{890, 11, 944, 39}));  // "Sí" is three bytes

  EXPECT_EQ(HostName("https://github.com/ana/base.git"), "GitHub");
  EXPECT_EQ(HostName("git@gitlab.example.org:ana/base.git"), "GitLab");
  EXPECT_EQ(HostName("https://ana:clave@codeberg.org:8443/ana/base"), "Codeberg");
  EXPECT_EQ(HostName("https://github-espejo@ejemplo.org/ana/base"), "su repo") << "the user is no host";
  EXPECT_EQ(HostName("file:///srv/repos/base.git"), "su repo");
  EXPECT_EQ(HostName("/home/ana/github/base"), "GitHub") << "a folder is looked at whole";
}

TEST(OwnGamesTab, DeletesOnASecondClickWithinTheConfirmationAndScrollsByRows) {
  Fixture f;
  for (int i = 0; i < 10; ++i) f.list.push_back(game(std::to_string(i)));
  Home home(f.services(), f.crew, f.clock, "");
  home.tab = kOwnGames;
  Driver d{home};
  // The fixture has no server directory: its listing fails on a task of its own, and that notice
  // must be in before the ones under test.
  ASSERT_TRUE(
      d.until([&] { return home.own.listed && home.own.facts.size() == 10 && !home.ListingServers(); }));

  const GameButtons first = GameButtonsOf(GameCard(0, 0));
  d.click(first.Delete);
  EXPECT_EQ(home.own.confirm, "0");
  d.frame += kConfirmFrames + 1;
  d.click(first.Delete);  // too late: arms again
  EXPECT_TRUE(f.deleted.empty());
  d.click(GameButtonsOf(GameCard(1, 0)).Delete);  // another card moves the confirmation
  EXPECT_EQ(home.own.confirm, "1");
  d.click(first.Delete);
  d.click(first.Delete);
  EXPECT_EQ(f.deleted, std::vector<std::string>{"0"});
  EXPECT_EQ(home.notice.Message, "Juego 0 se borró.");
  ASSERT_TRUE(d.until([&] { return home.own.games.size() == 9; }));

  gfx::Input wheel;
  wheel.WheelY = -5;
  d.step(wheel);
  EXPECT_EQ(home.own.scroll, 1) << "nine games: three rows, one row hidden";
  f.list.push_back(game("x"));
  home.own.Load();
  ASSERT_TRUE(d.until([&] { return home.own.games.size() == 10; }));
  d.step(wheel);
  EXPECT_EQ(home.own.scroll, 2) << "ten games: four rows";
  // A card cut by the window's bottom shows its pills, which do not react.
  home.own.scroll = 0;
  d.click(GameButtonsOf(GameCard(6, 0)).Delete);
  EXPECT_EQ(home.own.confirm, "");
}

TEST(OwnGamesTab, TheStartJobEndsCancelledFailedOrHandedOver) {
  Fixture f;
  f.sources = {localgame::Source{.ID = "ferrow", .Name = "Ferrow", .Ready = true}};
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  // The server list's failure notice must be in before the ones under test.
  ASSERT_TRUE(d.until([&] { return !home.ListingServers(); }));
  d.click(home.AddRect());
  ASSERT_TRUE(home.own.form);
  ASSERT_TRUE(d.until([&] { return home.own.form->listed; }));
  EXPECT_EQ(home.own.form->from, "ferrow");
  d.type("Mi juego");
  f.slowCreate = true;
  d.click(kCreateOk);
  ASSERT_TRUE(home.own.Busy());
  d.key(gfx::Key::Escape);  // the busy overlay takes it: the form is not closed by it
  ASSERT_TRUE(d.until([&] { return !home.own.Busy(); }));
  EXPECT_EQ(home.notice.Message, "Cancelado.");
  EXPECT_FALSE(home.notice.Failed);
  ASSERT_TRUE(home.own.form) << "the form stays open";
  ASSERT_EQ(f.created.size(), 1u);
  EXPECT_EQ(f.created[0].Name, "Mi juego");
  EXPECT_EQ(f.created[0].From, "ferrow");

  f.slowCreate = false;
  f.readyFails = Fail("el servidor no arrancó: nada").error();
  d.key(gfx::Key::Return, true);  // Enter with Alt does not create
  EXPECT_FALSE(home.own.Busy());
  d.key(gfx::Key::Return);
  ASSERT_TRUE(d.until([&] { return !home.own.Busy(); }));
  EXPECT_EQ(home.notice.Message, "el servidor no arrancó: nada");
  EXPECT_TRUE(home.notice.Failed);
  EXPECT_TRUE(home.own.form);

  f.readyFails.reset();
  d.key(gfx::Key::Return);
  ASSERT_TRUE(d.until([&] { return !f.played.empty(); }));
  EXPECT_EQ(f.played[0], std::make_pair(true, std::string("nuevo")));
  EXPECT_FALSE(home.own.form);
}

TEST(OwnGamesTab, ACardsUploadPillWaitsForItsFactsAndJugarIsNoStudio) {
  Fixture f;
  f.list = {game("a")};
  Home home(f.services(), f.crew, f.clock, "");
  home.tab = kOwnGames;
  Driver d{home};
  // The facts the listing asks for arrive on a task: they must be in before they are taken away.
  ASSERT_TRUE(d.until([&] { return home.own.listed && !home.own.ReadingFacts(); }));
  home.own.facts.clear();
  const GameButtons b = GameButtonsOf(GameCard(0, 0));
  d.click(b.Upload);
  EXPECT_FALSE(home.own.upload) << "no facts yet";
  home.own.facts["a"] = {};
  d.click(b.Upload);
  ASSERT_TRUE(home.own.upload);
  d.key(gfx::Key::Escape);
  EXPECT_FALSE(home.own.upload);
  d.click(b.Play);
  ASSERT_TRUE(d.until([&] { return !f.played.empty(); }));
  EXPECT_EQ(f.played[0], std::make_pair(false, std::string("a")));
}

TEST(OwnGamesTab, WithoutLocalGamesTheActionsSaySo) {
  Fixture f;
  Services s = f.services();
  s.LocalGames.reset();
  Home home(std::move(s), f.crew, f.clock, "");
  Driver d{home};
  // The fixture has no server directory: its listing fails on a task of its own, and that notice
  // must be in before the one under test.
  ASSERT_TRUE(d.until([&] { return home.notice.Message.starts_with("No se pudo leer la lista"); }));
  d.click(home.AddRect());
  EXPECT_EQ(home.tab, kOwnGames);
  EXPECT_EQ(home.notice.Message, "Este cliente no crea juegos propios.");
  home.own.OpenRepo();
  EXPECT_EQ(home.notice.Message, "Este cliente no abre juegos propios.");
  d.click(kCreateServer);
  EXPECT_FALSE(home.own.form);
}

TEST(CreateForm, RefusesInOrderAndBuildsTheRequest) {
  Fixture f;
  const OwnGames own = *f.services().LocalGames;
  {
    CreateForm form(f.crew, own);  // no base ready: the empty game, without maps
    for (int i = 0; i < 400 && !form.listed; ++i) {
      form.Poll();
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(form.from, "vacio");
    EXPECT_EQ(form.Spec().error().Text(), "Ponele un nombre a tu juego.");
    form.name.Value = "  Nada  ";
    EXPECT_EQ(form.Spec().error().Text(), "El juego vacío necesita los mapas de una base de esta máquina.");
  }
  f.sources = {localgame::Source{.ID = "mirrak", .Why = "No está en esta máquina."},
               localgame::Source{.ID = "ferrow", .Name = "Ferrow", .Ready = true}};
  CreateForm form(f.crew, own);
  for (int i = 0; i < 400 && !(form.listed && form.packs->listed); ++i) {
    form.Poll();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(form.from, "ferrow");
  form.name.Value = " Mío ";
  form.welcome.Value = "   ";
  form.opts.Exp = 3;
  auto spec = form.Spec();
  ASSERT_TRUE(spec) << spec.error().Text();
  EXPECT_EQ(spec->Name, "Mío");
  EXPECT_EQ(spec->Options.Exp, 3);
  EXPECT_EQ(spec->Options.Welcome, "") << "blanks keep the base's message";
  EXPECT_EQ(form.Usable("mirrak"), std::make_pair(false, std::string("No está en esta máquina.")));
  EXPECT_EQ(form.Usable("packs").second, "No hay packs en esta máquina: se arman con make packs.");
  form.Choose("vacio");
  EXPECT_EQ(form.world, "ferrow");
  EXPECT_EQ(form.opts.Exp, 3) << "the options survive a change of starting point";
  EXPECT_EQ(form.Spec()->World, "ferrow");
}

TEST(PackPicker, ChoosesWithDependenciesGroundsAndTheStrictestLicence) {
  Fixture f;
  const packs::Suelo grass{.Categoria = "pasto", .Nombre = "Pasto"};
  const packs::Suelo snow{.Categoria = "nieve", .Nombre = "Nieve"};
  f.packs = {card("tarvik/animados", {"tarvik/personajes@1"}, "CC BY-NC 4.0"),
             card(std::string(kDefaultPack), {"tarvik/otro@1", "no es una referencia"}, "CC BY 4.0", {grass}),
             card("tarvik/nieve", {}, "CC BY-NC-ND 4.0", {snow}),
             card("c"),
             card("d"),
             card("e"),
             card("septimo", {}, "CC BY 4.0", {}),
             card("tarvik/todo", {}, "CC BY 4.0", {}, true)};
  PackPicker p(f.crew, [&] { return f.packs; });
  for (int i = 0; i < 400 && !p.listed; ++i) {
    p.Poll();
    std::this_thread::sleep_for(2ms);
  }
  p.Start();
  EXPECT_EQ(p.chosen, (std::set<std::string>{std::string(kDefaultPack), "tarvik/otro"}));
  EXPECT_EQ(p.ground, "pasto");
  EXPECT_EQ(p.Refs(), std::vector<std::string>{"tarvik/terreno-clasico@1"});
  EXPECT_EQ(p.Licence().Label, "CC BY 4.0");
  EXPECT_TRUE(p.Licence().Commercial);
  p.Toggle("tarvik/animados");
  EXPECT_TRUE(p.Chosen("tarvik/personajes")) << "pulled in, though not on this machine";
  EXPECT_EQ(p.Licence().Label, "CC BY-NC 4.0");
  EXPECT_FALSE(p.Licence().Commercial);
  p.Toggle("tarvik/nieve");
  EXPECT_EQ(p.Licence().Label, "CC BY-NC-ND: no comercial");
  p.Toggle(std::string(kDefaultPack));
  EXPECT_TRUE(p.Chosen("tarvik/otro")) << "what it pulled in stays";
  EXPECT_EQ(p.ground, "nieve");
  p.Toggle("tarvik/nieve");
  EXPECT_EQ(p.ground, "") << "no chosen pack brings a ground";
  // The seventh themed pack has no card to click.
  const auto measure = [](std::string_view t, double, float) { return 7.0 * double(t.size()); };
  for (int i = 0; i < 6; ++i) {
    const gfx::Rect r = PackPicker::CardRect(i);
    p.Update({.Cursor = {(r.X0 + r.X1) / 2, (r.Y0 + r.Y1) / 2}, .Held = true, .Pressed = true}, measure);
  }
  EXPECT_FALSE(p.Chosen("septimo"));
  ASSERT_EQ(p.WholeChips(measure).size(), 1u);
  EXPECT_EQ(p.WholeChips(measure)[0].Label, "tarvik/todo");
  EXPECT_EQ(p.size, 1);
}

TEST(RepoDialog, PastesJoinedWordsAndRefusesAnEmptyTarget) {
  Fixture f;
  f.clipboard = "  https://github.com/ana/\n\n base.git  \n";
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  home.own.OpenRepo();
  ASSERT_TRUE(home.own.repo);
  d.type("   ");
  d.key(gfx::Key::Return);
  EXPECT_EQ(home.own.repo->said, "Escribí la carpeta de un clon o la dirección del repositorio.");
  EXPECT_TRUE(home.own.repo->failed);
  home.own.repo->where.Value = "ya";
  gfx::Input paste;
  paste.Pressed.push_back(gfx::Key::V);
  paste.KeyTicks[size_t(gfx::Key::V)] = 1;
  paste.KeyTicks[size_t(gfx::Key::LeftControl)] = 4;
  paste.Typed = "v";
  d.step(paste);
  ASSERT_TRUE(d.until([&] { return home.own.repo->where.Value != "ya"; }));
  EXPECT_EQ(home.own.repo->where.Value, "ya https://github.com/ana/ base.git") << "no typed v with Ctrl held";
}

TEST(UploadDialog, AFirstUploadChecksTheProjectNameAndTypingWaitsForTheJob) {
  Fixture f;
  localgame::Game g = game("ab");
  g.Name = "Ab";
  Home home(f.services(), f.crew, f.clock, "");
  Driver d{home};
  home.own.OpenUpload(g);
  ASSERT_TRUE(home.own.upload);
  EXPECT_EQ(home.own.upload->name.Value, "juego-ab");
  home.own.upload->name.Value = "No Vale";
  d.key(gfx::Key::Return);
  EXPECT_EQ(home.own.upload->said, "El nombre del proyecto va en minúsculas, números y guiones, de 3 a 40.");
  EXPECT_FALSE(home.own.upload->Working());
  ASSERT_TRUE(d.until([&] { return !home.own.upload->quotaLine.empty(); }));
  EXPECT_EQ(home.own.upload->quotaLine, "No se pudo leer tu cuota: no hay servicio de proyectos");

  home.own.facts["ab"].Origin = "https://ana:clave@github.com/ana/base.git";
  home.own.OpenUpload(g);
  EXPECT_TRUE(home.own.upload->Outside());
  d.type("xyz");
  EXPECT_EQ(home.own.upload->name.Value, "juego-ab") << "no name to choose for an origin";
  d.key(gfx::Key::Return);
  ASSERT_TRUE(d.until([&] { return !home.own.upload->Working(); }));
  EXPECT_EQ(home.own.upload->said, "este cliente no sube juegos propios");
  EXPECT_TRUE(home.own.upload->quotaLine.empty()) << "no quota for an origin";
}

}  // namespace
}  // namespace tarvik::home
