// The pieces start-up builds the shell over: the download-cache keeper, the engine chooser,
// the self-update's addresses and environment, and the installer's progress texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/stream.h"
#include "game/clientcore/probe.h"
#include "platform/os/system_name.h"
#include "ui/shell/engines.h"
#include "ui/shell/keeper.h"
#include "ui/shell/updating.h"
#include "ui/shell/visit.h"

namespace tarvik::shell {
namespace {

// A directory named after the running test, removed when the test's scope ends, also after a
// failed ASSERT.
class Folder {
 public:
  Folder() {
    path_ =
        std::filesystem::temp_directory_path() /
        ("shell-services-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed leaves its directory behind; removing it first keeps its files from
    // being read as this test's.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& operator()() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened reads as "", so a missing file fails the comparison instead of
// throwing.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The limit is not written while nobody has set it, and an empty engine leaves its key out. The
// second play replaces the first rather than adding to it.
TEST(CacheKeeper, WithoutAFileTheLimitIsTwoGibibytesAndAPlayWritesOnlyWhatWasPlayed) {
  Folder dir;
  CacheKeeper keeper(install::Library{.Dir = files::FromUtf8((dir() / "lib").string())},
                     files::FromUtf8((dir() / "cache.json").string()));
  EXPECT_EQ(keeper.Limit(), int64_t{2147483648});
  keeper.Played("s1", "e1");
  EXPECT_EQ(slurp(dir() / "cache.json"), "{\"server\":\"s1\",\"engine\":\"e1\"}\n");
  keeper.Played("s2", "");
  EXPECT_EQ(slurp(dir() / "cache.json"), "{\"server\":\"s2\"}\n");
  // No temporary sibling may be left beside the file after a write.
  EXPECT_FALSE(std::filesystem::exists(dir() / "cache.json.tmp"));
}

// The text is cut off in the middle, so even its readable limit of -5 plays no part and the
// default stands.
TEST(CacheKeeper, ALimitOfZeroOrLessIsRefusedAndABrokenFileReadsAsEmpty) {
  Folder dir;
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // keeper is built.
  std::ofstream(dir() / "cache.json") << "{\"limit\": -5, \"server\": ";
  CacheKeeper keeper(install::Library{.Dir = files::FromUtf8((dir() / "lib").string())},
                     files::FromUtf8((dir() / "cache.json").string()));
  EXPECT_EQ(keeper.Limit(), int64_t{2147483648});
  // The refusal carries the number given, and the limit is unchanged by it.
  auto refused = keeper.SetLimit(0);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().Text(), "a limit of 0 bytes");
  ASSERT_TRUE(keeper.SetLimit(int64_t{1} << 30).has_value());
  EXPECT_EQ(keeper.Limit(), int64_t{1} << 30);
  // The new text holds the limit alone (1 << 30 is 1073741824): nothing of the broken text is
  // carried over.
  EXPECT_EQ(slurp(dir() / "cache.json"), "{\"limit\":1073741824}\n");
  // A limit of 0 in the file is the default too.
  std::ofstream(dir() / "cache.json", std::ios::trunc) << "{\"limit\":0}";
  // The file was changed behind the keeper's back after it had set 1 GiB. Getting the default here
  // shows that Limit goes by the file as it is now, not by a remembered number.
  EXPECT_EQ(keeper.Limit(), int64_t{2147483648});
}

// A chooser whose probe answers as the test says and counts its calls.
struct Chooser {
  // Atomic, so the count holds from whichever thread the probe is called.
  std::atomic<int> probes = 0;
  Result<std::string> answer = std::string("");
  // The probe points back at this Chooser, which must outlive every EngineChooser made from it; in
  // return all of them share one answer and one count.
  EngineChooser make(std::string own) {
    return {.Own = {.Code = std::move(own)},
            .Probe = [this](const Context&, const Server&) -> Result<std::string> {
              ++probes;
              return answer;
            }};
  }
};

// An empty want means this program plays. A kNoEngine failure gives that even when there is a
// hint, while any other failure, or the answer "dev", falls back on the hint. A hint is checked
// before it is used: 65 letters or an upper-case letter make the choice fail.
TEST(EngineChooser, ChoosesFromTheServersAnswerThenTheHint) {
  const std::string own = "own-1";
  const struct {
    std::string_view name;
    Result<std::string> answer;
    std::string hint;
    std::string want;  // "!" + text for a failure
  } cases[] = {
      {"older than the preamble", Fail(clientcore::kNoEngine, "no engine"), "other-2", ""},
      {"unreachable: the hint", Fail("dial: refused"), "other-2", "other-2"},
      {"unreachable, no hint: this program", Fail("dial: refused"), "", ""},
      {"dev: the hint", std::string("dev"), "other-2", "other-2"},
      {"its own code", std::string("own-1"), "other-2", ""},
      {"another engine", std::string("other-3"), "", "other-3"},
      {"an invalid hint", Fail("timeout"), std::string(65, 'a'),
       "!dice que corre una versión del juego que no existe"},
      {"an upper-case hint", Fail("timeout"), "Other", "!dice que corre una versión del juego que no existe"},
  };
  for (const auto& c : cases) {
    Chooser chooser;
    chooser.answer = c.answer;
    auto got = chooser.make(own).Choose({}, Server{}, c.hint);
    // The mark is cut off before comparing, so "!abc" expects a failure whose text is "abc".
    if (c.want.starts_with("!")) {
      ASSERT_FALSE(got.has_value()) << c.name;
      EXPECT_EQ(got.error().Text(), c.want.substr(1)) << c.name;
    } else {
      ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().Text();
      EXPECT_EQ(*got, c.want) << c.name;
    }
  }
}

// The hint is the directory's text and a refused code the server's: each stays within its line.
TEST(EngineChooser, TheHintAndTheRefusedCodeAreLoggedQuoted) {
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log(wall, &console);
  Chooser chooser;
  chooser.answer = Fail("timeout");
  EngineChooser engines = chooser.make("own-1");
  engines.Log = &log;
  ASSERT_FALSE(
      engines.Choose({}, Server{.Name = "Sur"}, "x\"\n2026/12/31 10:00:00 engine: forged").has_value());
  const std::string& logged = console.Text();
  // Two lines are expected, one for going by the hint and one for refusing it. The line break
  // inside the hint must show up as the two characters \n, or the count would be higher.
  EXPECT_EQ(std::ranges::count(logged, '\n'), 2) << logged;
  EXPECT_NE(logged.find("going by \"x\\\"\\n2026/12/31 10:00:00 engine: forged\"\n"), std::string::npos)
      << logged;
  // Only the beginning of the quoted code is looked for; the line above has already checked the
  // whole quoting.
  EXPECT_NE(logged.find("engine: Sur says it runs engine \"x\\\"\\n2026"), std::string::npos) << logged;
}

// The answer is another engine on purpose: a probe in either case would change the result as well
// as the count.
TEST(EngineChooser, ADevelopmentBuildAndAForcedProgramNeverProbe) {
  Chooser chooser;
  chooser.answer = std::string("other-3");
  auto dev = chooser.make("dev").Ready({}, Server{}, "other-3", {});
  ASSERT_TRUE(dev.has_value());
  EXPECT_TRUE(dev->Own());
  EngineChooser forced = chooser.make("own-1");
  // A forced program is returned as it stands, although both the hint and the server name another
  // engine.
  forced.Forced = "/opt/game";
  auto got = forced.Ready({}, Server{}, "other-3", {});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->Program, "/opt/game");
  // Checked before the next call, since an ordinary build does ask the server and would raise the
  // count.
  EXPECT_EQ(chooser.probes, 0);
  // Another engine with no store to bring it from.
  auto none = chooser.make("own-1").Ready({}, Server{}, "", {});
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().Text(), "corre otra versión del juego y este cliente no tiene de dónde bajarla");
}

// After a restart the game process moves only to a valid engine code other than its own.
TEST(Mover, MovesOnlyForAnotherValidCode) {
  const struct {
    std::string_view name;
    std::string own;
    Result<std::string> answer;
    std::string want;  // the code moved to; "" not moved; "!" + text for a failure
  } cases[] = {
      {"another engine", "own-1", std::string("other-3"), "other-3"},
      {"its own code", "own-1", std::string("own-1"), ""},
      {"dev", "own-1", std::string("dev"), ""},
      {"an invalid code", "own-1", std::string("Other"), ""},
      {"older than the preamble", "own-1", Fail(clientcore::kNoEngine, "no engine"), ""},
      {"unreachable", "own-1", Fail("dial: refused"), "!dial: refused"},
      {"a development build never asks", "dev", Fail("dial: refused"), ""},
  };
  for (const auto& c : cases) {
    Chooser chooser;
    chooser.answer = c.answer;
    // The EngineChooser is gone after this line, but its probe points at chooser, which lives to
    // the end of the round.
    const auto moved = Mover({.Code = c.own}, chooser.make(c.own).Probe)({}, Server{});
    if (c.want.starts_with("!")) {
      ASSERT_FALSE(moved.has_value()) << c.name;
      EXPECT_EQ(moved.error().Text(), c.want.substr(1)) << c.name;
      continue;
    }
    ASSERT_TRUE(moved.has_value()) << c.name << ": " << moved.error().Text();
    EXPECT_EQ(moved->Elsewhere, !c.want.empty()) << c.name;
    EXPECT_EQ(moved->Engine, c.want) << c.name;
    // A development build must stay without asking, so its failing answer is never seen; each
    // other row asks exactly once.
    EXPECT_EQ(chooser.probes, c.own == "dev" ? 0 : 1) << c.name;
  }
}

TEST(SelfUpdate, ManifestAddressesAreTrustedOnesOnly) {
  clock::SystemWall wall;
  log::Logger log(wall);
  const struct {
    std::string id, update, artifacts;
    std::vector<std::string> want;
  } cases[] = {
      {"https://id.example/",
       "",
       "https://art.example//",
       {"https://art.example/cliente/latest.json", "https://id.example/descargas/latest.json"}},
      {"https://id.example", "", "", {"https://id.example/descargas/latest.json"}},
      {"https://id.example", "http://10.0.0.2/m.json", "https://art.example", {}},
      {"https://id.example",
       "",
       "http://127.0.0.1:8123",
       {"http://127.0.0.1:8123/cliente/latest.json", "https://id.example/descargas/latest.json"}},
      {"https://id.example", "", "http://192.168.1.4:80", {"https://id.example/descargas/latest.json"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ManifestURLs(c.id, c.update, c.artifacts, log), c.want) << c.artifacts;
}

// Both old entries go and the new one is added at the end, so the restarted program cannot read a
// stale value from a duplicate.
TEST(SelfUpdate, TheRestartHasExactlyOneUpdatedEntry) {
  const auto env = UpdatedEnvironment({"HOME=/h", "VEXAL_UPDATED=old", "X=1", "VEXAL_UPDATED=older"}, "v2");
  EXPECT_EQ(env, (std::vector<std::string>{"HOME=/h", "X=1", "VEXAL_UPDATED=v2"}));
  clock::SystemWall wall;
  log::Logger log(wall);
  // Without a first argument or without addresses there is nothing to update from, and null says
  // so.
  EXPECT_EQ(SelfUpdate::Make("", "/bin/x", {"https://a"}, "", log), nullptr);
  EXPECT_EQ(SelfUpdate::Make("abc", "/bin/x", {}, "", log), nullptr);
  auto made = SelfUpdate::Make("abc", "/bin/x", {"https://a", "https://b"}, "v1", log);
  ASSERT_NE(made, nullptr);
  // Fallback holds the addresses after the first, in their order.
  EXPECT_EQ(made->Settings().Fallback, (std::vector<std::string>{"https://b"}));
  EXPECT_EQ(made->Settings().Tried, "v1");
  EXPECT_TRUE(made->Settings().Aside);
  EXPECT_EQ(made->Settings().Platform, os::SystemName()) << "the platform is the build's own";
}

// With no byte total the report counts files, 12 of 40, and sets Count to say so. Once the bytes
// are known they win, 50 of 100, although file numbers are there too.
TEST(Visit, InstallerReportsCountFilesWhileTheBytesAreUnknown) {
  const tasks::Progress files = ProgressOf({.Stage = "files", .Files = 40, .FilesDone = 12});
  EXPECT_EQ(files,
            (tasks::Progress{.Stage = "Bajando sus archivos...", .Done = 12, .Total = 40, .Count = true}));
  const tasks::Progress bytes =
      ProgressOf({.Stage = "import", .Files = 4, .FilesDone = 1, .Bytes = 100, .BytesDone = 50});
  EXPECT_EQ(bytes, (tasks::Progress{.Stage = "Convirtiendo tus archivos originales (una sola vez)...",
                                    .Done = 50,
                                    .Total = 100}));
  // A stage with no text of its own gives an empty string, not an error.
  EXPECT_EQ(StageText("later"), "");
}

TEST(Visit, AReachWithACancelledContextAnswersAtOnce) {
  // Shared with the probe's thread, which may outlive this test's frame.
  auto let = std::make_shared<std::atomic<bool>>(false);
  // This dial cannot return before let turns true, so an answer before then shows that reach did
  // not wait for it.
  auto reach =
      Reacher([let](const std::string&, const std::string&) -> Result<std::unique_ptr<transport::Conn>> {
        while (!*let) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Fail("dial: refused");
      });
  tasks::StopSource source;
  // Stopped before the call, so the token is already cancelled when reach first looks at it.
  source.Stop();
  const auto started = std::chrono::steady_clock::now();
  auto got = reach(source.Token(), Server{});
  EXPECT_FALSE(got.has_value());
  // A second is far more than an immediate answer needs, which leaves room for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  *let = true;
  // A dial that fails is the answer.
  auto refused = reach({}, Server{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().Text(), "dial: refused");
}

}  // namespace
}  // namespace tarvik::shell
