/*
 * Runs a real mirror in a test folder against a game server kept in memory, and checks both sides
 * after each synchronisation. A test usually brings the files down once so that the record holds
 * their hashes, then changes the disk, the server or both, and synchronises again. What happened
 * shows in four places: the notes of a download, the outcomes of an upload, the bytes on disk and
 * the list of requests the server received. That list grows until it is cleared, so a test clears
 * it just before the step it wants to measure.
 */
#include "creator/agent/mirror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "creator/agent/test_studio.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"

namespace tarvik::agent {
namespace {

class MirrorTest : public files::TestFolder {
 protected:
  MirrorTest() : mirror(root() / "espejo", studio) {
    studio.Put("rules/combat.toml", "golpe = 3\n");
    studio.Put("scripts/main.lua", "print('hola')\n");
  }
  std::string local(std::string_view path) {
    auto read = files::Read(mirror.PathOf(path));
    return read ? *read : "<none>";
  }
  std::vector<std::string> down() {
    std::vector<std::string> notes;
    Result<void> done = mirror.Down({}, notes);
    EXPECT_TRUE(done) << done.error().Text();
    return notes;
  }
  std::vector<Sent> up() {
    std::vector<Sent> sent;
    Result<void> done = mirror.Up({}, sent);
    EXPECT_TRUE(done) << done.error().Text();
    return sent;
  }

  // Declared before the mirror, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  TestStudio studio;
  Mirror mirror;
};

TEST_F(MirrorTest, FirstDownFetchesEverythingAndASecondSendsOnlyTheList) {
  EXPECT_TRUE(down().empty());
  EXPECT_EQ(local("rules/combat.toml"), "golpe = 3\n");
  EXPECT_EQ(local("scripts/main.lua"), "print('hola')\n");
  EXPECT_EQ(mirror.Synced().at("rules/combat.toml"), TestStudio::Hash("golpe = 3\n"));
  // One space a level, keys sorted.
  auto record = files::Read(root() / "espejo" / ".studio" / "synced.json");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->starts_with("{\n \"rules/combat.toml\": \"")) << *record;
  studio.ClearRequests();
  down();
  EXPECT_EQ(studio.Ops(), std::vector<std::string>{"files"});
  EXPECT_TRUE(up().empty());
  EXPECT_EQ(studio.Ops(), std::vector<std::string>{"files"});
}

TEST_F(MirrorTest, ChangesGoUpWithTheHashLastSynchronisedAndTheOutcomeFollowsTheFlags) {
  down();
  const std::string before = TestStudio::Hash("golpe = 3\n");
  ASSERT_TRUE(WriteFile(mirror.PathOf("rules/combat.toml"), "golpe = 4\n"));
  ASSERT_TRUE(WriteFile(mirror.PathOf("rules/magic.toml"), "mana = 1\n"));
  down();  // a change only in the mirror is left alone
  EXPECT_EQ(local("rules/combat.toml"), "golpe = 4\n");
  studio.ClearRequests();
  struct Case {
    bool live, pending;
    std::string text;
  };
  // The first pass sends both changed files, the later ones just combat.toml, whose text differs
  // each time. The flags in the server's reply pick the wording: live, pending, or neither.
  for (const Case& c :
       {Case{true, false, "aplicado en vivo"}, Case{false, true, "se aplica al reiniciar el servidor"},
        Case{false, false, "guardado en la base"}}) {
    studio.Live = c.live, studio.Pending = c.pending;
    ASSERT_TRUE(WriteFile(mirror.PathOf("rules/combat.toml"), "golpe = " + c.text + "\n"));
    const std::vector<Sent> sent = up();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].Path, "rules/combat.toml");
    EXPECT_EQ(sent[0].Text, c.text);
  }
  // Requests of the three passes have piled up, so the first two are those of the first pass, in
  // path order.
  const auto asked = studio.Requests();
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[0].Op, "write");
  EXPECT_EQ(asked[0].Sha256, before);
  EXPECT_EQ(asked[1].Path, "rules/magic.toml");
  EXPECT_EQ(asked[1].Sha256, "");  // a new file
  EXPECT_EQ(studio.Files().at("rules/magic.toml"), "mana = 1\n");
}

TEST_F(MirrorTest, BothChangedTheServerWinsWithANote) {
  down();
  // Three contents are in play: the record holds the hash of 3, the mirror has 9 and the server 5.
  // Neither side matches the record, which is what makes this a conflict rather than a change on
  // one side.
  ASSERT_TRUE(WriteFile(mirror.PathOf("rules/combat.toml"), "golpe = 9\n"));
  studio.Put("rules/combat.toml", "golpe = 5\n");
  EXPECT_EQ(down(),
            std::vector<std::string>{
                "rules/combat.toml cambió en el servidor y en el espejo: queda la versión del servidor."});
  EXPECT_EQ(local("rules/combat.toml"), "golpe = 5\n");
  EXPECT_TRUE(up().empty());
}

TEST_F(MirrorTest, ServerRemovalsAndMirrorDeletions) {
  down();
  // Both files vanish from the server, but one has local work in it: its hash differs from the
  // record, and that decides whether the copy is removed.
  ASSERT_TRUE(WriteFile(mirror.PathOf("scripts/main.lua"), "cambiado\n"));
  studio.Drop("scripts/main.lua");
  studio.Drop("rules/combat.toml");
  down();
  EXPECT_EQ(local("rules/combat.toml"), "<none>");     // untouched: gone
  EXPECT_EQ(local("scripts/main.lua"), "cambiado\n");  // changed: kept, sent as new
  // Forgetting the path is what turns the kept copy into a new file; with the old hash still
  // recorded it would go up as a change to a file the server no longer has.
  EXPECT_FALSE(mirror.Synced().contains("scripts/main.lua"));
  const std::vector<Sent> sent = up();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(studio.Requests().back().Sha256, "");

  // Deletions go in ascending order with the recorded hash; a refused one stays recorded.
  studio.Put("rules/a.toml", "a");
  studio.Put("rules/b.toml", "b");
  down();
  // Removed in the opposite order, so the ascending requests below cannot come from the order of
  // removal.
  std::filesystem::remove(mirror.PathOf("rules/b.toml"));
  std::filesystem::remove(mirror.PathOf("rules/a.toml"));
  studio.Refuse = {"rules/a.toml"};
  studio.ClearRequests();
  const std::vector<Sent> deleted = up();
  EXPECT_EQ(studio.Ops(), (std::vector<std::string>{"delete rules/a.toml", "delete rules/b.toml"}));
  EXPECT_EQ(studio.Requests()[0].Sha256, TestStudio::Hash("a"));
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[0].Err, "rules/a.toml: no me gusta");
  EXPECT_EQ(deleted[1].Text, "borrado · aplicado en vivo");
  EXPECT_TRUE(mirror.Synced().contains("rules/a.toml"));
  studio.Refuse.clear();
  studio.ClearRequests();
  up();
  EXPECT_EQ(studio.Ops(), std::vector<std::string>{"delete rules/a.toml"});
}

TEST_F(MirrorTest, WhatIsNeverSent) {
  down();
  ASSERT_TRUE(WriteFile(mirror.PathOf(".git/config"), "x"));
  ASSERT_TRUE(WriteFile(mirror.PathOf(".claude/skills/a.md"), "x"));
  ASSERT_TRUE(WriteFile(mirror.PathOf(".studio/otro.json"), "x"));
  ASSERT_TRUE(WriteFile(mirror.PathOf("CLAUDE.md"), "x"));
  ASSERT_TRUE(WriteFile(mirror.PathOf("rules/CLAUDE.md"), "sí se sube"));
  ASSERT_TRUE(WriteFile(mirror.PathOf("shared/maps/1.map"), "mapa"));
  ASSERT_TRUE(WriteFile(mirror.PathOf("rules/raro.toml"), "\xff\xfe"));
  // A link is never sent either, where this system makes links.
  if (!LinksRefused()) {
    std::filesystem::create_symlink(mirror.PathOf("rules/combat.toml"), mirror.PathOf("rules/enlace.toml"));
  }
  studio.ClearRequests();
  // Three outcomes for one request: the two refusals are decided in the mirror without asking the
  // server. The state and assistant files and the link leave no outcome.
  const std::vector<Sent> sent = up();
  EXPECT_EQ(studio.Ops(), std::vector<std::string>{"write rules/CLAUDE.md"});
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].Path, "rules/CLAUDE.md");
  EXPECT_EQ(sent[1].Path, "rules/raro.toml");
  EXPECT_EQ(sent[1].Err, "no se sube: no es texto UTF-8");
  EXPECT_EQ(sent[2].Path, "shared/maps/1.map");
  EXPECT_TRUE(sent[2].Err.starts_with("no se sube: ")) << sent[2].Err;
}

// A link the assistant left in the mirror leads out of it: nothing past it is written or
// removed, whether the link stands for a folder on the way or for the file itself.
TEST_F(MirrorTest, NothingIsWrittenOrRemovedPastALink) {
  if (LinksRefused()) GTEST_SKIP() << *LinksRefused();
  studio.Put("text/es.toml", "hola = 1\n");
  down();
  const files::Path outside = root() / "fuera";
  put("fuera/combat.toml", "mío\n");
  put("fuera/main.lua", "print('hola')\n");  // what the record holds for scripts/main.lua
  put("fuera/es.toml", "mío\n");
  std::filesystem::remove_all(mirror.PathOf("rules"));
  std::filesystem::remove_all(mirror.PathOf("scripts"));
  std::filesystem::remove(mirror.PathOf("text/es.toml"));
  std::filesystem::create_directory_symlink(outside, mirror.PathOf("rules"));
  std::filesystem::create_directory_symlink(outside, mirror.PathOf("scripts"));
  std::filesystem::create_symlink(outside / "es.toml", mirror.PathOf("text/es.toml"));
  // Gives the download a reason to write through each kind of link: a changed file and a new one
  // under a linked folder, and a file that is itself a link.
  studio.Put("rules/combat.toml", "golpe = 5\n");
  studio.Put("rules/nuevo.toml", "nuevo = 1\n");
  studio.Put("text/es.toml", "hola = 2\n");
  // The copy past the link matches the record, so by hash alone it would count as untouched and be
  // removed.
  studio.Drop("scripts/main.lua");
  const std::vector<std::string> notes = down();
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "rules/combat.toml pasa por un enlace simbólico del espejo: no se baja.",
                       "rules/nuevo.toml pasa por un enlace simbólico del espejo: no se baja.",
                       "text/es.toml pasa por un enlace simbólico del espejo: no se baja.",
                   }));
  EXPECT_EQ(files::Read(outside / "combat.toml").value_or("<none>"), "mío\n");
  EXPECT_FALSE(files::Exists(outside / "nuevo.toml"));
  EXPECT_EQ(files::Read(outside / "main.lua").value_or("<none>"), "print('hola')\n");
  EXPECT_EQ(files::Read(outside / "es.toml").value_or("<none>"), "mío\n");
  EXPECT_TRUE(std::filesystem::is_symlink(mirror.PathOf("text/es.toml")));

  // Nor is the record kept past a link in place of the state folder: a folder takes its place.
  put("otra/nada.txt");
  std::filesystem::remove_all(mirror.PathOf(".studio"));
  std::filesystem::create_directory_symlink(root() / "otra", mirror.PathOf(".studio"));
  down();
  EXPECT_FALSE(files::Exists(root() / "otra" / "synced.json"));
  EXPECT_FALSE(std::filesystem::is_symlink(mirror.PathOf(".studio")));
  EXPECT_TRUE(files::Exists(mirror.PathOf(".studio/synced.json")));
}

// On a disk blind to case (told by ".STUDIO" naming the state folder, made here by hand) two
// server paths that differ only in case are one file: the first is kept, the second noted, and
// its recorded copy, which is the kept file, never removed.
TEST_F(MirrorTest, OnACaseBlindDiskTheSecondSpellingIsNotedAndNeverRemoved) {
  // Recorded under the lower-case name first, so the later download finds an old entry for a path
  // it must not clean up.
  studio.Put("rules/b.toml", "b");
  down();
  // A disk that truly is blind to case already shows the state folder under the other spelling;
  // there the two spellings read the same file.
  const bool blind = files::Exists(root() / "espejo" / ".STUDIO");
  ASSERT_TRUE(files::MakeFolders(root() / "espejo" / ".STUDIO"));
  // `B` sorts before `b`, so the upper-case path comes first and is the one kept.
  studio.Put("rules/B.toml", "B");
  const std::vector<std::string> notes = down();
  EXPECT_EQ(notes, std::vector<std::string>{
                       "rules/B.toml y rules/b.toml son el mismo archivo en esta computadora: queda "
                       "rules/B.toml."});
  EXPECT_EQ(local("rules/B.toml"), "B");
  // Where case counts, the old file is still there with its own text, which shows that nothing
  // removed it.
  EXPECT_EQ(local("rules/b.toml"), blind ? "B" : "b");
  EXPECT_FALSE(mirror.Synced().contains("rules/b.toml"));
}

TEST_F(MirrorTest, ARouteTheStudioDoesNotEditBecomesANote) {
  studio.Listed = {"../fuera.toml"};
  const std::vector<std::string> notes = down();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].starts_with("el servidor mandó una ruta que no se baja: ")) << notes[0];
  EXPECT_FALSE(files::Exists(root() / "fuera.toml"));
}

TEST_F(MirrorTest, AReadWithoutContentLeavesTheCopyAndTheRecord) {
  studio.Listed = {"rules/sin.toml"};  // listed, but its read answers no content
  // Local work under a path with no record: it must be neither emptied nor recorded as
  // synchronised.
  ASSERT_TRUE(WriteFile(mirror.PathOf("rules/sin.toml"), "mío\n"));
  EXPECT_TRUE(down().empty());
  EXPECT_EQ(local("rules/sin.toml"), "mío\n");
  EXPECT_FALSE(mirror.Synced().contains("rules/sin.toml"));
}

TEST_F(MirrorTest, AReplyThatNeverComesEndsAtTheRequestLimit) {
  clock::ManualMonotonic clock;
  Mirror timed(root() / "espejo", studio, &clock);
  studio.Hang = true;
  // Down blocks the test's thread, so another moves the clock: each step is 1.2 s, a hundredth of
  // the limit, and 200 steps reach 240 s, twice what is needed, with 2 ms of real time between
  // them.
  std::thread ticking([&] {
    for (int i = 0; i < 200 && studio.Hang; ++i) {
      clock.Advance(kRequestLimit / 100);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::vector<std::string> notes;
  Result<void> done = timed.Down({}, notes);
  // Ends the ticking early; the join comes before the assertions because a failed ASSERT returns,
  // and destroying a thread still joinable ends the program.
  studio.Hang = false;
  ticking.join();
  ASSERT_FALSE(done);
  EXPECT_TRUE(done.error().Is(kTimeout)) << done.error().Text();
}

}  // namespace
}  // namespace tarvik::agent
