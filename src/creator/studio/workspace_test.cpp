/*
 * Drives a workspace over a temporary base and state folder and checks what it returns and what it
 * leaves on disk, often byte for byte. The path rules, the map names and the hash are tested as
 * plain functions first; the rest seeds files, builds a workspace on the fixture's manual clock
 * and sends writes or removals through it. The steps within a test depend on each other: a write
 * names the hash of the content left by the one before, and ids count up through one shared
 * history.
 */
#include "creator/studio/workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "creator/studio/paths.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "model/base/listing.h"
#include "support/bases.h"

namespace tarvik::studio {
namespace {

// Stands in for the game's checks where a test is not about them. It has to be set, since a
// workspace with an empty Check refuses the write.
std::vector<Problem> noProblems(std::string_view, std::string_view) { return {}; }

// Every file below the folder, by "/"-separated relative path.
std::map<std::string, std::string> treeOf(const files::Path& folder) {
  // A map keeps the result independent of the order in which the folder is walked, so two trees
  // can be compared with one equality.
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are left out, so an emptied folder that stays behind does not show in the
    // comparison; a stray file does.
    if (!entry.is_regular_file()) continue;
    out[entry.path().lexically_relative(folder).generic_string()] = files::Read(entry.path()).value();
  }
  return out;
}

// Holds the clock that its workspaces point to, so a workspace must not outlive the fixture.
class WorkspaceTest : public files::TestFolder {
 protected:
  // Leaves Direct and Tools off and Apply empty. With these defaults the tests see rules/ files go
  // straight into the base and text/ files become drafts.
  Workspace space() const {
    Workspace w;
    w.Dir = root() / "base";
    w.State = root() / "state";
    // The workspace keeps a pointer, so a later at() also moves the time of a workspace built
    // earlier.
    w.Now = &wall_;
    w.Check = noProblems;
    return w;
  }
  void at(int64_t unixNanos) { wall_.Set({unixNanos, 0}); }
  clock::ManualWall wall_;
};

// Several paths break more than one rule, and the expected text shows which rule speaks first:
// shape, repository files, folders, maps, then kinds. For example, shared/maps/notes.md has an
// allowed ending but is refused as a map. Letter case counts for the top folder (SHARED/ is
// unknown) but not for maps/ below it, nor for the ending (.TOML passes).
TEST(EditableTest, TheRulesInTheirOrder) {
  const std::string folders =
      ": Studio edita lo que está en rules/, scripts/, server/, client/, ui/, text/, shared/, schema/ y "
      "base.toml";
  const std::string maps = ": los mapas se hacen con sus herramientas, no a mano";
  const std::string kinds = ": Studio edita archivos .toml, .lua, .luau, .json, .md, .txt";
  // The path is a std::string so that it can hold a zero byte. The explicit length 13 is 7 bytes
  // of "rules/a", the zero and 5 of ".toml"; without it the string would end at "rules/a".
  const struct {
    std::string path, error;
  } cases[] = {
      {"base.toml", ""},
      {"rules/combat.TOML", ""},
      {"scripts/a/b.luau", ""},
      {"text/en.toml", ""},
      {"", "\"\" no es una ruta de la base"},
      {"rules/../base.toml", "\"rules/../base.toml\" no es una ruta de la base"},
      {"rules/./a.toml", "\"rules/./a.toml\" no es una ruta de la base"},
      {"rules//a.toml", "\"rules//a.toml\" no es una ruta de la base"},
      {"rules/", "\"rules/\" no es una ruta de la base"},
      {"/rules/a.toml", "\"/rules/a.toml\" no es una ruta de la base"},
      {"../a.toml", "\"../a.toml\" no es una ruta de la base"},
      {"..", "\"..\" no es una ruta de la base"},
      {"rules\\a.toml", "\"rules\\\\a.toml\" no es una ruta de la base"},
      {std::string("rules/a\0.toml", 13), "\"rules/a\\x00.toml\" no es una ruta de la base"},
      {"README.md", "README.md es del repositorio, no del juego"},
      {"LICENSE", "LICENSE es del repositorio, no del juego"},
      {".git/config", ".git/config es del repositorio, no del juego"},
      {".claude/skills/a.md", ".claude/skills/a.md es del repositorio, no del juego"},
      {"notes.txt", "notes.txt" + folders},
      {"graphics/1.png", "graphics/1.png" + folders},
      {"server/maps/1.json", "server/maps/1.json" + maps},
      {"SHARED/maps/1.map", "SHARED/maps/1.map" + folders},
      {"shared/MAPS/1.map", "shared/MAPS/1.map" + maps},
      {"shared/maps/notes.md", "shared/maps/notes.md" + maps},
      {"ui/back.png", "ui/back.png" + kinds},
      {"rules/noext", "rules/noext" + kinds},
  };
  for (const auto& c : cases) {
    const auto result = Editable(c.path);
    EXPECT_EQ(result ? std::string() : result.error().Text(), c.error) << c.path;
  }
}

// The name must be the one spelling of its number, so 07 and +7 are refused, and each folder takes
// its own ending. The large values guard against narrowing to 16 bits: 65536 would wrap to 0 and
// 100000 to 34464, which looks valid. Unlike the editing rules, the match is case-sensitive
// throughout.
TEST(MapFileTest, CanonicalNumbersFromOneTo65535) {
  const struct {
    std::string_view path;
    int64_t number;  // 0: not a map file
    bool shared;
  } cases[] = {
      {"shared/maps/1.map", 1, true},       {"server/maps/65535.json", 65535, false},
      {"shared/maps/7.json", 0, false},     {"server/maps/7.map", 0, false},
      {"shared/maps/07.map", 0, false},     {"shared/maps/+7.map", 0, false},
      {"shared/maps/0.map", 0, false},      {"shared/maps/65536.map", 0, false},
      {"shared/maps/.map", 0, false},       {"Shared/maps/1.map", 0, false},
      {"shared/maps/1.MAP", 0, false},      {"shared/maps/a/1.map", 0, false},
      {"shared/maps/100000.map", 0, false},
  };
  for (const auto& c : cases) {
    const auto map = MapFile(c.path);
    // 0 can mean "no map" here because valid numbers start at 1.
    EXPECT_EQ(map ? map->Number : 0, c.number) << c.path;
    if (map) {
      EXPECT_EQ(map->Shared, c.shared) << c.path;
    }
  }
}

TEST(SumTest, IsTheLowerCaseHexOfSha256) {
  // Empty content has a full 64-digit hash of its own, so an empty file is not confused with the
  // empty `expected` that callers pass for a missing one.
  EXPECT_EQ(Sum(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// A scripted series of writes leaves exactly the state folder that the server's editor expects.
TEST_F(WorkspaceTest, ASeriesOfWritesLeavesTheExpectedStateFolder) {
  put("base/text/es.toml", "[notices.hola]\ntext = \"hola\"\n");
  put("base/text/m.txt", "base\n");
  // Deliberately unsorted and with text/a.txt twice. The list is put in order when the workspace
  // next rewrites it, which happens when text/m.txt is revived below.
  put("state/pending-deleted.json", R"(["text/z.txt","text/m.txt","text/a.txt","text/a.txt"])");
  const Workspace w = space();
  // The LL suffix makes the multiplication 64-bit; the product, about 1.77e18, would overflow an
  // int.
  constexpr int64_t kT0 = 1772600767LL * 1'000'000'000;  // 2026-03-04T05:06:07Z
  const std::string h1 = "cb78bd8a17f7b751fe0d4663366dcbc257204033ef7ddd64b1f2969573b5b2e2";  // a = 1
  const std::string h2 = "1382c01db535c28d9d2e3137ea7b6ff14ed03537bc4dab2e8d40182bd48bbd69";  // a = 2
  const std::string hEs = "d007c0001f89bb0d57214ddd4be414a57e792d1bf8cd106c7bc7c7de5f9e4287";
  const std::string hX = "4205c4809ab1b080fd32b6bf9640e5feaa6d1b69bf9fa684954ab710157ec141";  // x = 2
  const std::string hHola = "133ee989293f92736301280c6f14c89d521200c17dcdcecca30cd20705332d44";

  // The offsets are chosen for the trimmed fraction in the history: 250,000,000 ns gives ".25", a
  // whole second gives no fraction, and a single nanosecond keeps all nine digits.
  at(kT0 + 250'000'000);
  auto created = w.Write("ana", "rules/new.toml", "a = 1\n", "");
  ASSERT_TRUE(created) << created.error().Text();
  EXPECT_EQ(created->Hash, h1);
  EXPECT_EQ(created->ID, 1);
  EXPECT_FALSE(created->Pending);
  EXPECT_FALSE(created->Applied) << "no Apply, so nothing applied";

  at(kT0 + 1'000'000'000);
  auto edited = w.Write("ana", "rules/new.toml", "a = 2\n", h1);
  ASSERT_TRUE(edited) << edited.error().Text();
  EXPECT_EQ(edited->ID, 2);

  // The hash matches but the bytes are the same, so nothing is recorded. Id 0 reports that, and
  // the next real change still gets id 3.
  auto same = w.Write("ana", "rules/new.toml", "a = 2\n", h2);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->Hash, h2);
  EXPECT_EQ(same->ID, 0);

  // Four ways to be stale: the hash of an older version, an empty hash for a file that exists, a
  // hash for a file that does not, and an empty hash for a file that is so far only in the base.
  // The first pair is spelled out because the braced ones after it take their type from it.
  for (const auto& [path, expected] : {std::pair{"rules/new.toml", h1},
                                       {"rules/new.toml", ""},
                                       {"rules/other.toml", h1},
                                       {"text/es.toml", ""}}) {
    auto stale = w.Write("ana", path, "a = 3\n", expected);
    ASSERT_FALSE(stale) << path;
    EXPECT_EQ(stale.error().Text(), "el archivo cambió desde que lo abriste: volvé a abrirlo");
  }

  at(kT0 + 2'000'000'001);
  // No draft copy exists yet, so the expected hash is that of the base's bytes. The write after
  // this one must name hX instead, because the editor then sees the draft.
  auto drafted = w.Write("bea", "text/es.toml", "x = 2\n", hEs);
  ASSERT_TRUE(drafted) << drafted.error().Text();
  EXPECT_TRUE(drafted->Pending);
  EXPECT_EQ(w.Read("text/es.toml")->Bytes, "x = 2\n");
  EXPECT_TRUE(w.Read("text/es.toml")->Pending);

  at(kT0 + 3'123'456'780);
  // The draft copy disappears, but the change still gets its own history line, marked pending,
  // with hX as its old content.
  auto back = w.Write("bea", "text/es.toml", "[notices.hola]\ntext = \"hola\"\n", hX);
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_FALSE(w.Read("text/es.toml")->Pending) << "back to the base's bytes, the draft copy goes";

  const auto gone = w.Read("text/m.txt");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->Bytes.has_value()) << "deleted in the draft";
  EXPECT_TRUE(gone->Pending);
  at(kT0 + 4'000'000'000);
  // The base still has this file, yet the editor sees it as missing, so the caller passes an empty
  // hash and the history says "create" with no old content.
  auto revived = w.Write("bea", "text/m.txt", "hola\n", "");
  ASSERT_TRUE(revived) << revived.error().Text();

  // What is missing matters as much as what is listed: no blob for "a = 3\n", since stale writes
  // store nothing, none for "base\n", which was not seen as the old content, and no draft copy of
  // text/es.toml. Blobs are grouped by the first two digits, so h2 and hHola share the folder 13.
  // Fields at their zero value are left out of the history lines.
  const std::map<std::string, std::string> want = {
      {"blobs/cb/" + h1, "a = 1\n"},
      {"blobs/13/" + h2, "a = 2\n"},
      {"blobs/d0/" + hEs, "[notices.hola]\ntext = \"hola\"\n"},
      {"blobs/42/" + hX, "x = 2\n"},
      {"blobs/13/" + hHola, "hola\n"},
      {"pending/text/m.txt", "hola\n"},
      {"pending-deleted.json", R"(["text/a.txt","text/z.txt"])"},
      {"history.jsonl",
       R"({"id":1,"time":"2026-03-04T05:06:07.25Z","who":"ana","path":"rules/new.toml","action":"create","after":")" +
           h1 + "\"}\n" +
           R"({"id":2,"time":"2026-03-04T05:06:08Z","who":"ana","path":"rules/new.toml","action":"edit","before":")" +
           h1 + R"(","after":")" + h2 + "\"}\n" +
           R"({"id":3,"time":"2026-03-04T05:06:09.000000001Z","who":"bea","path":"text/es.toml","action":"edit","before":")" +
           hEs + R"(","after":")" + hX + "\",\"pending\":true}\n" +
           R"({"id":4,"time":"2026-03-04T05:06:10.12345678Z","who":"bea","path":"text/es.toml","action":"edit","before":")" +
           hX + R"(","after":")" + hEs + "\",\"pending\":true}\n" +
           R"({"id":5,"time":"2026-03-04T05:06:11Z","who":"bea","path":"text/m.txt","action":"create","after":")" +
           hHola + "\",\"pending\":true}\n"},
  };
  EXPECT_EQ(treeOf(root() / "state"), want);
  EXPECT_EQ(files::Read(root() / "base" / "rules" / "new.toml").value(), "a = 2\n");
  EXPECT_EQ(files::Read(root() / "base" / "text" / "m.txt").value(), "base\n");
}

// Without Direct the text/ write here would become a draft. With it, each write must also bring
// the listing up to date, or the base would no longer match its own listing.
TEST_F(WorkspaceTest, DirectWritesKeepTheListingAsTheBasePackageWritesItAndTheBaseVerified) {
  auto dir =
      testsupport::BaseBuilder(root() / "base").Content().File("rules/combat.toml", "luck = [1]\n").Build();
  ASSERT_TRUE(dir) << dir.error().Text();
  Workspace w = space();
  w.Direct = true;
  const std::string oldManifest = files::Read(*dir / "base.toml").value();
  const std::string oldTexts = files::Read(*dir / "text/es.toml").value();
  ASSERT_TRUE(w.Write("CREAR SERVIDOR", "rules/custom.toml", "a = 1\n", ""));
  ASSERT_TRUE(w.Write("CREAR SERVIDOR", "text/es.toml", oldTexts + "# más\n", Sum(oldTexts)));
  // Taken after the first two writes, which do change the listing, so that the comparison isolates
  // the write to base.toml.
  const std::string listingBefore = files::Read(*dir / "assets.manifest").value();
  ASSERT_TRUE(w.Write("CREAR SERVIDOR", "base.toml", oldManifest + "# nota\n", Sum(oldManifest)));
  EXPECT_EQ(files::Read(*dir / "assets.manifest").value(), listingBefore) << "base.toml is never listed";

  const auto listing = base::ReadFiles(*dir / "assets.manifest");
  ASSERT_TRUE(listing) << listing.error().Text();
  // Decoding the listing and encoding it again must give the same bytes, which pins the order and
  // layout as well as the entries.
  EXPECT_EQ(files::Read(*dir / "assets.manifest").value(), base::Encode(*listing).value());
  EXPECT_TRUE(listing->at("rules/custom.toml").Hand) << "a new entry is hand-made";
  EXPECT_FALSE(listing->at("text/es.toml").Hand) << "an old entry keeps its flag";
  EXPECT_EQ(base::Verify(*listing, *dir), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(root() / "state" / "pending"));
  const std::vector<Change> changes = Changes(w.State).value();
  EXPECT_EQ(changes.size(), 3u);
  for (const Change& change : changes) EXPECT_FALSE(change.Pending) << change.Path;
  // Temporaries are made in the target's own folder, so one left behind would lie inside the base.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*dir)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".studio-")) << entry.path();
  }
}

TEST_F(WorkspaceTest, RefusalsBeforeAnythingIsWritten) {
  put("base/base.toml", "id = \"x\"\n");
  Workspace w = space();
  w.Check = [](std::string_view, std::string_view bytes) {
    if (bytes.starts_with("bad"))
      return std::vector<Problem>{{3, "want a value"}, {2, "línea 2, columna 1: x"}, {0, "y"}};
    return std::vector<Problem>{};
  };
  const std::string limit(kMaxEditedBytes, 'a');
  EXPECT_TRUE(w.Write("a", "text/big.txt", limit, "")) << "exactly 4 MiB passes";
  const auto big = w.Write("a", "text/big2.txt", limit + "a", "");
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().Text(), "text/big2.txt: el archivo pasa de 4 MB");
  const auto bad = w.Write("a", "rules/a.toml", "bad", "");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "rules/a.toml: línea 3: want a value; línea 2, columna 1: x; y");
  EXPECT_FALSE(w.Write("a", "rules/a:b.toml", "a = 1\n", ""))
      << "a stream or drive name never reaches the disk";
  // Both refused rules/ writes would have created this folder, so its absence shows that the
  // refusals come before any folder is made.
  EXPECT_FALSE(std::filesystem::exists(root() / "base" / "rules"));
  // Calling an empty std::function throws, so the workspace has to notice it first and return an
  // error.
  w.Check = nullptr;
  EXPECT_FALSE(w.Write("a", "rules/a.toml", "a = 1\n", "")) << "no checks, no write";
}

TEST_F(WorkspaceTest, AWorldThatRefusesTheChangeGetsItUndone) {
  auto dir =
      testsupport::BaseBuilder(root() / "base").Content().File("rules/combat.toml", "luck = [1]\n").Build();
  ASSERT_TRUE(dir);
  const std::string listing = files::Read(*dir / "assets.manifest").value();
  Workspace w = space();
  int applied = 0;
  // Counts its calls, so the test can tell a draft that skips Apply from one whose refusal was
  // ignored.
  w.Apply = [&]() -> Result<void> {
    ++applied;
    return Fail("la regla no cierra");
  };
  const auto refused = w.Write("a", "rules/combat.toml", "luck = [2]\n", Sum("luck = [1]\n"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "el mundo rechazó el cambio, que se deshizo: la regla no cierra");
  EXPECT_EQ(files::Read(*dir / "rules/combat.toml").value(), "luck = [1]\n");
  // The listing is changed together with the file, so undoing must restore both; otherwise it
  // would describe the refused bytes.
  EXPECT_EQ(files::Read(*dir / "assets.manifest").value(), listing);
  EXPECT_TRUE(Changes(w.State)->empty()) << "a refused change is not recorded";
  const auto draft = w.Write("a", "text/es.toml", "x = 1\n", Sum(files::Read(*dir / "text/es.toml").value()));
  ASSERT_TRUE(draft);
  // The count also shows that undoing the refused change did not call Apply a second time.
  EXPECT_EQ(applied, 1) << "a draft is not applied";

  w.Apply = [] { return Result<void>(); };
  // The same expected hash works again because the undo put the old bytes back.
  const auto taken = w.Write("a", "rules/combat.toml", "luck = [2]\n", Sum("luck = [1]\n"));
  ASSERT_TRUE(taken);
  EXPECT_TRUE(taken->Applied);
}

TEST_F(WorkspaceTest, HistoryIdsFollowTheLastReadableLine) {
  const Workspace w = space();
  // The id is taken from the last line that decodes to a positive id. Reading back from the end,
  // the blank line, -3 and 0 are passed over and 5 is found, so the next id is 6. The same lines
  // are left out of Changes.
  put("state/history.jsonl",
      "{\"id\":1,\"path\":\"a\"}\n{\"id\":2}\nnot json\n{\"id\":5}\n{\"id\":0}\n{\"id\":-3}\n\n");
  auto first = w.Write("a", "rules/a.toml", "a = 1\n", "");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ID, 6);
  std::vector<int64_t> ids;
  const std::vector<Change> changes = Changes(w.State).value();
  for (const Change& change : changes) ids.push_back(change.ID);
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 5, 6}));

  // Another writer's crash left a torn line: the next record stands on a line of its own.
  const files::Path history = root() / "state" / "history.jsonl";
  // The torn line mentions id 7 but does not decode, so 7 is still free and the next record takes
  // it.
  std::string torn = files::Read(history).value() + "{\"id\":7,\"ti";
  ASSERT_TRUE(files::WriteInPlace(history, torn));
  auto next = w.Write("a", "rules/a.toml", "a = 2\n", Sum("a = 1\n"));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->ID, 7);
  auto after = w.Write("a", "rules/a.toml", "a = 3\n", Sum("a = 2\n"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->ID, 8);
  const std::string text = files::Read(history).value();
  EXPECT_TRUE(text.ends_with("\"}\n")) << text;
  EXPECT_NE(text.find("{\"id\":7,\"ti\n{\"id\":7,"), std::string::npos) << text;
}

// The other writer's last id may be the largest there is: no record takes a number past it.
TEST_F(WorkspaceTest, NoIdComesAfterTheLargest) {
  const Workspace w = space();
  const std::string last = "{\"id\":9223372036854775807,\"path\":\"rules/a.toml\"}\n";
  put("state/history.jsonl", last);
  auto written = w.Write("a", "rules/a.toml", "a = 1\n", "");
  ASSERT_FALSE(written) << written->ID;
  EXPECT_EQ(files::Read(root() / "state" / "history.jsonl").value(), last);
}

TEST_F(WorkspaceTest, LastIdReadsBackwardsAcrossChunks) {
  // At about 61 bytes a line the records come to some 180 KB, and the wanted one sits just before
  // the torn tail, so the reader has to go back past 70,000 bytes without a line feed to reach it.
  std::string lines;
  for (int i = 1; i <= 3000; ++i)
    lines += fmt::format("{{\"id\":{},\"who\":\"{}\"}}\n", i, std::string(40, 'w'));
  lines += std::string(70'000, 'x');  // a torn line longer than one chunk
  put("state/history.jsonl", lines);
  EXPECT_EQ(LastID(root() / "state").value(), 3000);
  put("state/history.jsonl", std::string((1 << 20) + 10, 'x'));
  // Answering 0 here would pass for an empty history and let ids start again from 1.
  EXPECT_FALSE(LastID(root() / "state")) << "a line over 1 MiB is an error of the read";
  EXPECT_EQ(LastID(root() / "nothing").value(), 0);
}

}  // namespace
}  // namespace tarvik::studio

namespace tarvik::studio {
namespace {

TEST_F(WorkspaceTest, RemoveDeletesInTheDraftOrTheBaseWithItsHistoryLine) {
  put("base/base.toml", "id = \"x\"\n");
  put("base/text/a.txt", "hola\n");
  put("base/text/b.txt", "chau\n");
  Workspace w = space();
  const auto stale = w.Remove("gm", "text/a.txt", Sum("otra\n"));
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().Text(), "el archivo cambió desde que lo abriste: volvé a abrirlo");
  auto removed = w.Remove("gm", "text/a.txt", Sum("hola\n"));
  ASSERT_TRUE(removed) << removed.error().Text();
  EXPECT_TRUE(removed->Pending);
  EXPECT_TRUE(std::filesystem::exists(root() / "base" / "text" / "a.txt")) << "the draft keeps the base";
  const auto read = w.Read("text/a.txt");
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->Bytes);
  EXPECT_TRUE(read->Pending);
  // The hash is still that of the file in the base, but the check runs against what the editor
  // sees, and there the file is already deleted.
  EXPECT_FALSE(w.Remove("gm", "text/a.txt", Sum("hola\n"))) << "already gone";
  // Switches the same workspace over while the draft still holds the deletion of text/a.txt; the
  // direct removal of another file works beside it.
  w.Direct = true;
  ASSERT_TRUE(w.Remove("gm", "text/b.txt", Sum("chau\n")));
  EXPECT_FALSE(std::filesystem::exists(root() / "base" / "text" / "b.txt"));
  const auto history = Changes(root() / "state");
  ASSERT_TRUE(history);
  // The two refused removals left no line.
  ASSERT_EQ(history->size(), 2u);
  EXPECT_EQ(history->back().Action, "delete");
  EXPECT_TRUE(history->back().After.empty());
  // The old content stays named by its blob, so a deletion loses no bytes.
  EXPECT_FALSE(history->back().Before.empty());
}

TEST_F(WorkspaceTest, OnlyTheMapToolsWriteMapFiles) {
  put("base/base.toml", "id = \"x\"\n");
  Workspace w = space();
  const auto hand = w.Write("gm", "server/maps/1.json", "{}\n", "");
  ASSERT_FALSE(hand);
  EXPECT_EQ(hand.error().Text(), "server/maps/1.json: los mapas se hacen con sus herramientas, no a mano");
  // Opens map paths to this workspace, but under the strict names: 01 is refused although it reads
  // as the number 1.
  w.Tools = true;
  EXPECT_TRUE(w.Write("gm", "server/maps/1.json", "{}\n", ""));
  EXPECT_FALSE(w.Write("gm", "server/maps/01.json", "{}\n", "")) << "only canonical map names";
  // This would lead to a valid map file once resolved, but the path is judged as written.
  EXPECT_FALSE(w.Write("gm", "scripts/../server/maps/2.json", "{}\n", ""));
}

}  // namespace
}  // namespace tarvik::studio
