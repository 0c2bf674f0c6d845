// The own-games tab as a creator meets it: the real launcher over the identity service stand-in,
// with the stand-in server program as the server of own games, the sample base beside it and the
// sample packs where packs are looked for, in a real window driven by faked clicks and keys and
// read back from the screen.
#include <fmt/ranges.h>

#include "foundation/clock/test_time.h"
#include "foundation/json/json.h"
#include "model/base/base.h"
#include "model/base/listing.h"
#include "sample/library.h"
#include "sample/packs.h"
#include "support/sample_world.h"
#include "tests/e2e/launcher_fixture.h"

namespace tarvik::e2e {
namespace {

// The launcher's window, centred on the 1280 by 800 screen.
constexpr int kLeft = 128, kTop = 100;

// Points of the launcher's controls, in the window.
struct Spot {
  int X, Y;
};
constexpr Spot kOwnTab{540, 30};
constexpr Spot kCreateServer{878, 93};
constexpr Spot kOpenRepo{664, 93};
constexpr Spot kCreate{894, 568};
constexpr Spot kExpPlus{978, 171};
constexpr Spot kPacksPoint{294, 288};
constexpr Spot kSlowPoint{294, 376};  // the second base of this machine
constexpr Spot kSmallMap{806, 451};
constexpr Spot kSecondGround{839, 486};
constexpr Spot kMakeCharacter{424, 548};  // Crear of the game's character creation
constexpr Spot kMagicPlus{840, 71};       // and the plus of its first skill
constexpr Spot kFirstPlay{180, 318};      // JUGAR of the first card
constexpr Spot kFirstUpload{339, 227};
constexpr Spot kSecondUpload{634, 227};
constexpr Spot kFirstDelete{363, 169};
constexpr Spot kUploadGo{680, 392};
constexpr Spot kRepoOpen{680, 426};

int goldIn(const image::Picture& s, int x0, int y0, int x1, int y1) {
  return GoldIn(s, x0, y0, x1, y1, kLeft, kTop);
}
int redIn(const image::Picture& s, int x0, int y0, int x1, int y1) {
  return RedIn(s, x0, y0, x1, y1, kLeft, kTop);
}

// The sample base and packs, made once for the test program.
struct Sample {
  files::Path Folder =
      std::filesystem::temp_directory_path() / fmt::format("tarvik-owngames-{}", os::OwnPid());
  files::Path Bases = Folder / "work" / "build" / "bases";
  files::Path Packs = Folder / "packs";
  bool Made = false;
  Sample() {
    std::filesystem::remove_all(Folder);
    auto world = testsupport::WriteSampleWorld(Bases);
    EXPECT_TRUE(world) << world.error().Text();
    if (!world) return;
    std::filesystem::remove_all(Bases / "mods");
    sample::LibraryMade library;
    auto made = sample::MakeLibrary(sample::MakeWorld(), world->Base, &library)
                    .and_then([&](const sample::Output&) { return sample::MakePacks(world->Base, library); })
                    .and_then([&](const sample::Output& packs) { return packs.Write(Packs); });
    EXPECT_TRUE(made) << made.error().Text();
    Made = made.has_value();
  }
  ~Sample() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }
};
const Sample& sampleMade() {
  static const Sample sample;
  return sample;
}

// What the tests read of a game's record.
struct Record {
  struct Options {
    double Exp = 0;
    static constexpr auto Fields(auto& f) { return f("exp", &Options::Exp); }
  };
  std::string Name, From, Character;
  Options Opts;
  std::vector<std::string> Packs;
  static constexpr auto Fields(auto& f) {
    return f("name", &Record::Name), f("from", &Record::From), f("character", &Record::Character),
           f("options", &Record::Opts), f("packs", &Record::Packs);
  }
};

class OwnGamesRoad : public LauncherFixture {
 public:
  void SetUp() override {
    ASSERT_TRUE(sampleMade().Made);
    // The service holds the sample base's media, as it holds the packs of the bases it serves.
    auto base = base::Load(sampleMade().Bases / "ferrow");
    ASSERT_TRUE(base) << base.error().Text();
    std::vector<repos::File> media = repos::PackFiles(*base);
    packs_ = {{.Base = "ferrow", .Served = repos::Served(media), .Files = std::move(media)}};
    LauncherFixture::SetUp();
  }

  // The launcher with the stand-in as the server of own games, the sample packs where packs are
  // looked for, and the sample base beside its working folder.
  void start() {
    std::vector<std::string> env = os::Environment();
    env.push_back("VEXAL_PACKS=" + files::ToUtf8(sampleMade().Packs));
    if (!path_.empty()) {
      for (std::string& e : env) {
        if (e.starts_with("PATH=")) e.insert(5, path_ + ":");
      }
    }
    LauncherFixture::start({"--local-server", STANDIN}, env, files::ToUtf8(sampleMade().Folder / "work"));
  }

  // Whether the screen shows what `match` looks for within a few seconds.
  bool seen(const std::function<bool(const image::Picture&)>& match) {
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(5s);
    while (std::chrono::steady_clock::now() < until) {
      if (match(display_->Screen())) return true;
    }
    return false;
  }

  void click(Spot at, std::chrono::milliseconds after = 400ms) {
    display_->MoveTo(kLeft + at.X, kTop + at.Y);
    clock::Settle(80ms);
    display_->Click(1);
    clock::Settle(after);
  }

  void signIn() {
    start();
    display_->MoveTo(512, 300);
    ASSERT_TRUE(Eventually([this] { return goldIn(display_->Screen(), 0, 0, 1024, 600) > 2000; }))
        << "the log-in screen\n"
        << said();
    display_->Tap("Tab");
    display_->Type(kPassword);
    display_->Tap("Return");
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(30s);
    while (files::Read(root() / "config" / "options.json").value_or("").find("\"session\"") ==
           std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << said();
      std::this_thread::sleep_for(100ms);
    }
    clock::Settle(2000ms);
  }

  // The games of the library folder, by folder name, with their records.
  std::map<std::string, Record> games() const {
    std::map<std::string, Record> out;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "config" / "juegos", ignored)) {
      auto text = files::Read(entry.path() / "juego.json");
      if (!text) continue;
      if (auto record = json::Decode<Record>(*text)) out.emplace(entry.path().filename().string(), *record);
    }
    return out;
  }

  // Waits for the game process that the start job hands the game to.
  void waitForGame() {
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(120s);
    while (ChildWith(child_->Pid(), "--entrega") == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << said();
      std::this_thread::sleep_for(200ms);
    }
  }

  // Leaves the game process and waits until the launcher shows again.
  void leaveGame() {
    const size_t before = ended_;
    display_->MoveTo(kLeft + 512, kTop + 300);
    display_->Tap("Escape");
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(60s);
    while (count(files::Read(root() / "config" / "client.log").value_or(""), "game: ended") <= before) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << said();
      std::this_thread::sleep_for(100ms);
    }
    ended_ = before + 1;
    // Not scaled: the launcher's notice of the ended game shows for a while on the wall clock.
    std::this_thread::sleep_for(2000ms);
  }

  static size_t count(std::string_view text, std::string_view word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }

  size_t ended_ = 0;
  std::string path_;  // a folder to look in first for programs
};

TEST_F(OwnGamesRoad, CreatesFromTheSampleBaseAndFromPacksThroughTheBusyOverlay) {
  signIn();
  click(kOwnTab, 1500ms);
  EXPECT_GT(goldIn(shot("own-empty"), 148, 170, 500, 200), 100) << "the empty state's title";
  click(kCreateServer, 1500ms);
  click(kCreate, 300ms);  // no name yet
  EXPECT_GT(redIn(shot("own-unnamed"), 400, 60, 700, 100), 50) << "the failed notice";
  display_->Type("Mi Pueblo");
  click(kExpPlus);
  shot("own-form");
  click(kCreate, 0ms);
  EXPECT_TRUE(seen([](const image::Picture& s) { return goldIn(s, 324, 190, 784, 410) > 200; }))
      << "the busy overlay";
  shot("own-busy");
  // Into the game process: a first entry makes the character.
  waitForGame();
  clock::Settle(4000ms);
  shot("own-base-creation");
  display_->MoveTo(kLeft + 512, kTop + 300);
  display_->Type("Anita");
  for (int i = 0; i < 10; ++i) click(kMagicPlus, 100ms);  // the ten free skill points
  click(kMakeCharacter, 200ms);
  clock::Settle(4000ms);
  shot("own-base-game");
  leaveGame();
  EXPECT_TRUE(seen([](const image::Picture& s) { return goldIn(s, 350, 64, 760, 96) > 100; }))
      << "the notice that the game waits here";
  shot("own-back");
  std::map<std::string, Record> made = games();
  ASSERT_EQ(made.size(), 1u) << said();
  const Record base = made.begin()->second;
  EXPECT_EQ(base.Name, "Mi Pueblo");
  EXPECT_EQ(base.From, "ferrow");
  EXPECT_EQ(base.Opts.Exp, 2);
  EXPECT_EQ(base.Character, "Anita") << said();

  // JUGAR enters again with that character: no creation this time.
  click(kFirstPlay, 200ms);
  waitForGame();
  clock::Settle(4000ms);
  EXPECT_EQ(goldIn(shot("own-again-game"), 180, 20, 460, 70), 0) << "no character creation";
  leaveGame();

  click(kCreateServer, 1500ms);
  display_->Type("Con Packs");
  click(kPacksPoint, 800ms);
  click(kSmallMap);
  click(kSecondGround);
  shot("own-packs-form");
  click(kCreate, 200ms);
  waitForGame();
  clock::Settle(3000ms);
  shot("own-packs-game");
  leaveGame();
  made = games();
  ASSERT_EQ(made.size(), 2u) << said();
  const auto packs = std::ranges::find_if(made, [](const auto& g) { return g.second.From == "packs"; });
  ASSERT_NE(packs, made.end());
  EXPECT_EQ(packs->second.Name, "Con Packs");
  EXPECT_TRUE(std::ranges::any_of(packs->second.Packs, [](const std::string& p) {
    return p.starts_with(std::string(sample::kTerrainPack) + "@");
  })) << fmt::format("{}", fmt::join(packs->second.Packs, " "));
  shot("own-two");

  // SUBIR of the game made from the base: the quota, the stages, and the sentence at the end.
  click(kSecondUpload, 2500ms);
  const image::Picture quota = shot("own-upload-quota");
  EXPECT_GT(
      PixelsIn(
          quota, 348, 422, 760, 440,
          [](image::Color c) { return c.R > 150 && c.G > 140 && c.B > 120 && c.R - c.B < 40; }, kLeft, kTop),
      30)
      << "the quota line";
  click(kUploadGo, 300ms);
  shot("own-upload-local-stages");
  clock::Settle(10000ms);
  const image::Picture up = shot("own-upload-local-said");
  EXPECT_GT(goldIn(up, 348, 246, 760, 320), 100) << "the upload's sentence" << said();
  EXPECT_EQ(redIn(up, 348, 246, 760, 320), 0);
  display_->MoveTo(kLeft + 512, kTop + 300);
  display_->Tap("Escape");  // closes the dialog
  clock::Settle(500ms);
  display_->Tap("Escape");
  EXPECT_EQ(ending(), 0) << said();
}

// Cancelar while the base is copied: the form stays as it was, nothing is left of the game.
TEST_F(OwnGamesRoad, CancellingMidCopyLeavesTheFormOpenAndNoFolder) {
  const files::Path slow = sampleMade().Bases / "lenta";
  std::filesystem::copy(sampleMade().Bases / "ferrow", slow, std::filesystem::copy_options::recursive);
  auto manifest = files::Read(slow / "base.toml");
  ASSERT_TRUE(manifest);
  const std::string_view was = "id = \"ferrow\"";
  const size_t id = manifest->find(was);
  ASSERT_NE(id, std::string::npos);
  manifest->replace(id, was.size(), "id = \"lenta\"");
  ASSERT_TRUE(files::WriteInPlace(slow / "base.toml", *manifest));
  ASSERT_TRUE(files::MakeFolders(slow / "docs" / "relleno"));
  const std::string page(8192, 'x');
  for (int i = 0; i < 30000; ++i)
    ASSERT_TRUE(files::WriteInPlace(slow / "docs" / "relleno" / fmt::format("{:05}.txt", i),
                                    page + std::to_string(i)));
  auto listing = base::Scan(slow);
  ASSERT_TRUE(listing) << listing.error().Text();
  ASSERT_TRUE(base::Write(*listing, slow));
  auto loaded = base::Load(slow);
  ASSERT_TRUE(loaded) << loaded.error().Text();
  ASSERT_EQ(loaded->Manifest.ID, "lenta");
  struct Gone {
    files::Path Folder;
    ~Gone() { std::filesystem::remove_all(Folder); }
  } gone{slow};

  signIn();
  click(kOwnTab, 1500ms);
  click(kCreateServer, 2500ms);
  display_->Type("Lento");
  click(kSlowPoint, 600ms);
  shot("own-slow-form");
  click(kCreate, 0ms);
  // Cancelled as soon as the copy shows on the busy overlay's bar, while no notice shows yet.
  image::Picture busy;
  EXPECT_TRUE(seen([&](const image::Picture& s) {
    busy = s;
    return goldIn(s, 354, 286, 754, 296) > 20;
  }));
  display_->Tap("Escape", 20ms);
  keep("own-slow-busy", busy);
  EXPECT_EQ(goldIn(busy, 450, 64, 660, 96), 0) << "a notice before the cancel";
  // The notice shows for a number of frames, so it is looked for on every screenshot until it
  // shows: a slow build draws fewer frames a second.
  image::Picture back;
  EXPECT_TRUE(seen([&](const image::Picture& s) {
    back = s;
    return goldIn(s, 450, 64, 660, 96) > 30;
  })) << "Cancelado. in gold";
  keep("own-cancelled", back);
  EXPECT_EQ(redIn(back, 450, 64, 660, 96), 0);
  EXPECT_GT(goldIn(back, 124, 64, 460, 94), 300) << "the form's title: the form stays open";
  clock::Settle(1000ms);
  EXPECT_TRUE(games().empty());
  std::error_code ignored;
  EXPECT_FALSE(std::filesystem::exists(root() / "config" / "juegos" / "lento", ignored)) << said();
  display_->Tap("Escape");  // closes the form
  display_->Tap("Escape");  // ends the launcher
  EXPECT_EQ(ending(), 0) << said();
}

// A base's repository over file://, pasted into ABRIR REPO, becomes a REPO card; SUBIR publishes
// it back to that origin; Borrar twice deletes the clone.
TEST_F(OwnGamesRoad, OpensARepositoryUploadsToItAndDeletesTwice) {
  const files::Path upstream = root() / "arriba", bare = root() / "origen.git";
  std::filesystem::copy(sampleMade().Bases / "ferrow", upstream, std::filesystem::copy_options::recursive);
  const auto git = [](const files::Path& in, std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", files::ToUtf8(in), "-c", "user.name=Ana", "-c",
                               "user.email=ana@ejemplo.com", "-c", "commit.gpgsign=false"});
    auto ran = os::Run(os::Command{.program = "git", .args = std::move(args)});
    return ran && ran->exit.Success();
  };
  ASSERT_TRUE(git(upstream, {"init", "-q", "-b", "main"}));
  ASSERT_TRUE(git(upstream, {"add", "-A"}));
  ASSERT_TRUE(git(upstream, {"commit", "-q", "-m", "primera"}));
  ASSERT_TRUE(git(root(), {"clone", "-q", "--bare", files::ToUtf8(upstream), files::ToUtf8(bare)}));
  const std::string address = "file://" + files::ToUtf8(bare);
  // The clipboard as the system's reader gives it: with a line end and blanks around.
  ASSERT_TRUE(files::MakeFolders(root() / "bin"));
  ASSERT_TRUE(files::WriteInPlace(root() / "bin" / "xclip",
                                  fmt::format("#!/bin/sh\nprintf '  {}\\n'\n", address), files::Mode{0755}));
  path_ = files::ToUtf8(root() / "bin");

  signIn();
  click(kOwnTab, 1500ms);
  click(kOpenRepo, 800ms);
  shot("own-repo-empty");
  display_->Press("Control_L");
  display_->Tap("v");
  display_->Release("Control_L");
  clock::Settle(1500ms);
  shot("own-repo-pasted");
  click(kRepoOpen, 500ms);
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(90s);
  while (games().empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << said();
    std::this_thread::sleep_for(200ms);
  }
  clock::Settle(2500ms);
  const image::Picture card = shot("own-repo-card");
  EXPECT_GT(goldIn(card, 134, 158, 180, 180), 20) << "the REPO label";
  EXPECT_GT(goldIn(card, 300, 64, 800, 96), 100) << "the notice of the opened game";

  click(kFirstUpload, 800ms);
  shot("own-upload-open");
  click(kUploadGo, 300ms);
  shot("own-upload-stages");
  clock::Settle(8000ms);
  const image::Picture uploaded = shot("own-upload-said");
  EXPECT_GT(goldIn(uploaded, 348, 246, 760, 320), 100) << "the upload's sentence" << said();
  EXPECT_EQ(redIn(uploaded, 348, 246, 760, 320), 0);
  display_->Tap("Escape");
  clock::Settle(600ms);

  click(kFirstDelete, 300ms);
  EXPECT_GT(redIn(shot("own-delete-armed"), 331, 158, 395, 180), 10) << "¿Seguro?";
  click(kFirstDelete, 1500ms);
  shot("own-deleted");
  EXPECT_TRUE(games().empty()) << said();
  display_->Tap("Escape");
  EXPECT_EQ(ending(), 0) << said();
}

}  // namespace
}  // namespace tarvik::e2e
