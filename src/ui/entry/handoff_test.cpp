/*
 * Exercises the two JSON files that pass between launcher and game: the request (entrega) on the
 * way in and the result on the way back. The pure tests change one well-formed request, or build a
 * result, then marshal and parse it, so the checks meet the data in its file form. The fixture
 * tests do the same on disk, covering folder and file modes, where a result goes, and how the
 * result file and the exit code are weighed together.
 */
#include "ui/entry/handoff.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/files/file.h"
#include "foundation/files/scratch.h"

namespace tarvik::entry {
namespace {

// The smallest request these tests use that passes the checks; a case breaks it in one place, so
// the error can only come from that place. Resume, Window, Sound and Result keep their defaults.
Entrega valid() {
  Entrega r;
  r.Server = {.ID = "srv", .Name = "Sur", .Address = "127.0.0.1:7666", .Key = "ab12"};
  r.Ticket = "t.k";
  r.Character = "Ana";
  r.Dirs = {.Config = "/c", .Cache = "/l"};
  return r;
}

// The error texts are compared whole, so rewording one in the parser breaks its row here.
TEST(HandoffTest, EachCheckOfARequestRefusesWithItsOwnWords) {
  const struct {
    const char* name;
    std::function<void(Entrega&)> change;
    const char* error;  // empty: passes
  } cases[] = {
      {"valid", [](Entrega&) {}, ""},
      {"version 0", [](Entrega& r) { r.Version = 0; }, "entrega: no version"},
      {"version 2", [](Entrega& r) { r.Version = 2; }, "entrega: version 2, newer than 1"},
      {"no key", [](Entrega& r) { r.Server.Key.clear(); },
       "entrega: the server needs its id, address and key"},
      {"both", [](Entrega& r) { r.Create = true; }, "entrega: a character to enter, or create, and not both"},
      {"neither", [](Entrega& r) { r.Character.clear(); },
       "entrega: a character to enter, or create, and not both"},
      {"resume without token", [](Entrega& r) { r.Resume = HandedResume{}; },
       "entrega: a resume needs its token and the character"},
      {"resume, no ticket",
       [](Entrega& r) {
         // A resume token stands in for the ticket: with the ticket cleared the request still
         // passes, because Character is still "Ana".
         r.Ticket.clear();
         r.Resume = HandedResume{.Token = {std::byte{1}}};
       },
       ""},
      {"no ticket", [](Entrega& r) { r.Ticket.clear(); }, "entrega: no ticket"},
      {"no cache", [](Entrega& r) { r.Dirs.Cache.clear(); }, "entrega: the client's folders are missing"},
      {"negative position",
       [](Entrega& r) {
         // A window's position may be negative, while the next case shows that a negative width is
         // refused.
         r.Window.X = -40;
         r.Window.Y = -1;
       },
       ""},
      {"width -1", [](Entrega& r) { r.Window.Width = -1; }, "entrega: a window of negative size"},
      {"music 1", [](Entrega& r) { r.Sound.Music = 1; }, ""},
      {"sounds above 1", [](Entrega& r) { r.Sound.Sounds = 1.0001; }, "entrega: sound levels go from 0 to 1"},
  };
  for (const auto& c : cases) {
    Entrega r = valid();
    c.change(r);
    // Through the file form, as the game process meets it.
    const auto parsed = ParseEntrega(*Marshal(r));
    // An empty expected text marks a row that must parse.
    if (*c.error == '\0') {
      // The message is evaluated only when the expectation fails, so error() is not called on a
      // parsed request.
      EXPECT_TRUE(parsed) << c.name << ": " << parsed.error().Text();
    } else {
      // ASSERT leaves the test here if the request parsed, so the next line does not ask for an
      // error that isn't there.
      ASSERT_FALSE(parsed) << c.name;
      EXPECT_EQ(parsed.error().Text(), c.error) << c.name;
    }
  }
  // Only the first 15 characters, exactly "entrega: json: ", are compared; what follows is the
  // decoder's own wording.
  EXPECT_EQ(ParseEntrega(R"({"version":1,"sound":{"music":"loud"}})").error().Text().substr(0, 15),
            "entrega: json: ");
}

TEST(HandoffTest, ARequestKeepsEveryFieldThroughItsFile) {
  Entrega r = valid();
  // 0xfe is not valid UTF-8 and 0 would end a C string, so the token survives only if it is
  // encoded as bytes and not copied as text.
  r.Resume = HandedResume{.Token = {std::byte{0xfe}, std::byte{0}},
                          .Until = text::Time::FromUnix(1767000000, 0, 3600)};
  r.Window = {.X = -5, .Y = 7, .Width = 1280, .Height = 720, .Fullscreen = true};
  r.Sound = {.MuteMusic = true, .Music = 0.125, .Sounds = 0};
  r.Studio = true;
  // The text is kept so its layout can be checked before it is parsed back.
  const std::string text = *Marshal(r);
  // Pins the layout too: two spaces per level, with the id first inside the server.
  EXPECT_NE(text.find("\n  \"server\": {\n    \"id\": \"srv\""), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find("\"create\""), std::string::npos) << "an unset switch is left out";
  // The Unix time is 09:20 in UTC; the 3600 second offset shows it as 10:20 with +01:00, so the
  // zone is kept as well as the moment.
  EXPECT_NE(text.find("\"until\": \"2025-12-29T10:20:00+01:00\""), std::string::npos) << text;
  const auto back = ParseEntrega(text);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(back->Resume->Token, r.Resume->Token);
  EXPECT_TRUE(back->Resume->Until.Same(r.Resume->Until));
  EXPECT_EQ(back->Window.X, -5);
  EXPECT_TRUE(back->Window.Fullscreen);
  // 0.125 is exact in binary, so plain equality is enough.
  EXPECT_EQ(back->Sound.Music, 0.125);
  EXPECT_TRUE(back->Studio);
}

// A relaunch reason is checked whatever the kind: "volver" with reason "otra" fails although
// "volver" alone passes.
TEST(HandoffTest, ResultsAreCheckedAndTheirKindsAreExitCodes) {
  const struct {
    PlayResult result;
    const char* error;
  } cases[] = {
      {{.Kind = "volver"}, ""},
      {{.Version = 3, .Kind = "volver"}, "result: version 3, newer than 1"},
      {{.Kind = "quit"}, "result: kind \"quit\""},
      {{.Kind = "error"}, "result: an error without its message"},
      {{.Kind = "relanzar"}, "result: relanzar without why"},
      {{.Kind = "volver", .Relaunch = Relaunch{.Reason = "otra"}}, "result: relaunch reason \"otra\""},
      {{.Kind = "relanzar", .Relaunch = Relaunch{.Reason = "entrar"}}, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseResult(*Marshal(c.result));
    // A parsed result counts as the empty text, so one comparison serves both passing and failing
    // rows.
    EXPECT_EQ(parsed ? "" : parsed.error().Text(), c.error);
  }
  EXPECT_EQ(ExitCode("volver"), 0);
  EXPECT_EQ(ExitCode("error"), 3);
  EXPECT_EQ(ExitCode("relanzar"), 4);
  EXPECT_EQ(ExitCode("salir"), 5);
  // ParseResult refuses "quit", yet ExitCode still answers for it, with the same 0 as "volver".
  EXPECT_EQ(ExitCode("quit"), 0);
}

TEST(HandoffTest, HandedLevelsBecomeWholePercentsQuieter) {
  // The value is the percentage taken away, with halves going up: 0.125 leaves 87.5 to remove and
  // gives 88, and 0.875 leaves 12.5 and gives 13.
  const std::pair<double, int64_t> cases[] = {{1, 0}, {0, 100}, {0.125, 88}, {0.6, 40}, {0.875, 13}};
  for (const auto& [level, quiet] : cases) EXPECT_EQ(QuietOf(level), quiet) << level;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files.
class HandoffFiles : public ::testing::Test {
 protected:
  files::ScratchFolder scratch{"handoff"};
  // Declared after scratch because members are initialized in order and this one reads it.
  files::Path dir = scratch.Root();
};

TEST_F(HandoffFiles, WritingMakesAPrivateFolderEachTimeWithTheResultBeside) {
  // Two writes of the same request into the same folder must not share a subfolder, or their
  // results would overwrite each other.
  const auto first = WriteEntrega(dir, valid());
  const auto second = WriteEntrega(dir, valid());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->parent_path(), second->parent_path());
  EXPECT_EQ(first->filename(), "entrega.json");
  EXPECT_TRUE(first->parent_path().filename().string().starts_with("vexal-entrega-"));
#ifndef _WIN32  // modes are POSIX's; on Windows the folder is as private as its parent's access list
  // The mask keeps only the permission bits: 0600 lets the owner read and write, and 0700 below
  // also lets the owner enter the folder.
  EXPECT_EQ(files::Info(*first)->ModeBits & 0777, 0600u);
  EXPECT_EQ(files::Info(first->parent_path())->ModeBits & 0777, 0700u);
#endif
  const auto read = ReadEntrega(*first);
  ASSERT_TRUE(read) << read.error().Text();
  // valid() names no result path, so this one was filled in on the way through the file, next to
  // the request.
  EXPECT_EQ(files::FromUtf8(read->Result), first->parent_path() / "resultado.json");

  // A file that cannot be read reports under the same "entrega: " prefix as one that fails its
  // checks.
  const auto missing = ReadEntrega(dir / "nowhere.json");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Text().starts_with("entrega: ")) << missing.error().Text();
}

TEST_F(HandoffFiles, EmittingWritesVersionOneToTheResultPathOrElseTheWriter) {
  files::StringWriter out;
  Entrega handed = valid();
  // Result is still empty, so the output goes to the writer. The caller's version 7 is replaced by
  // 1; ParseResult would refuse 7 as too new.
  ASSERT_TRUE(EmitResult(out, handed, {.Version = 7, .Kind = "salir"}));
  EXPECT_TRUE(ParseResult(out.Text())) << out.Text();
  EXPECT_NE(out.Text().find("\"version\": 1"), std::string::npos);

  // With a path set, the file gets the result and the writer must stay empty.
  handed.Result = files::ToUtf8(dir / "resultado.json");
  files::StringWriter unused;
  ASSERT_TRUE(EmitResult(unused, handed, {.Kind = "volver", .Character = "Ana", .Played = true}));
  EXPECT_TRUE(unused.Text().empty());
#ifndef _WIN32  // modes are POSIX's
  EXPECT_EQ(files::Info(dir / "resultado.json")->ModeBits & 0777, 0600u);
#endif
  // Exit code 0 is the one that belongs to "volver", so file and code agree and the result is
  // returned.
  const auto read = Outcome(dir / "resultado.json", 0);
  ASSERT_TRUE(read) << read.error().Text();
  EXPECT_TRUE(read->Played);
  EXPECT_EQ(read->Character, "Ana");
}

TEST_F(HandoffFiles, AnOutcomeAtOddsWithItsExitCodeIsACrash) {
  files::StringWriter unused;
  Entrega handed = valid();
  handed.Result = files::ToUtf8(dir / "resultado.json");
  ASSERT_TRUE(EmitResult(unused, handed, {.Kind = "volver"}));
  // Code 3 belongs to "error" while the file says "volver"; the disagreement is reported as a
  // crash, not settled in favour of either.
  const auto odd = Outcome(dir / "resultado.json", 3);
  ASSERT_FALSE(odd);
  EXPECT_TRUE(odd.error().Is(kCrashed));
  EXPECT_EQ(odd.error().Text(), "el juego se cerró de golpe: exit code 3 with a result \"volver\"");

  // With no result file the error still carries the exit code, followed by the reason the file
  // could not be read.
  const auto missing = Outcome(dir / "missing.json", 1);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(kCrashed));
  EXPECT_TRUE(missing.error().Text().starts_with("el juego se cerró de golpe (exit code 1): result: "))
      << missing.error().Text();
}

}  // namespace
}  // namespace tarvik::entry
