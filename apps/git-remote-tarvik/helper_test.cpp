// The helper driven by real git against the projects stand-in: pushes, clones, pulls and every
// refusal git reports.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>

#include "creator/gitremote/remote.h"
#include "foundation/clock/clock.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "foundation/text/words.h"
#include "git-remote-tarvik/served_testing.h"
#include "online/idclient/client.h"
#include "online/repos/manifest.h"
#include "platform/os/process.h"
#include "sample/idservice/idservice.h"

namespace tarvik {
namespace {

// Runs real git as a child process against a service started afresh for each fixture test, and
// compares what git holds with what the service holds. The fixture creates an empty project
// "juego" and builds a closed environment for each command, so the git settings of the machine and
// of the user stay out. A test makes commits, pushes them through the helper, then clones or pulls
// into sibling folders and compares commit ids, files and the service's version count. Faults and
// refused paths are set on the service object between commands. The last two tests need neither
// git nor service: they check how an address is read and which token goes with it.
class HelperTest : public files::TestFolder {
 protected:
  void SetUp() override {
    // An ASSERT inside Start returns only from Start. This wrapper stops SetUp as well, before the
    // lines below use a service that never started.
    ASSERT_NO_FATAL_FAILURE(served_.Start({}));
    service_ = served_.Service.get();
    client_ = served_.Client;
    token_ = served_.Token;
    helperDir_ = served_.HelperDir;
    // A push needs the project to exist already; it starts with no versions and no branches.
    auto project = client_.CreateProject({}, token_, "juego", "Juego", false);
    ASSERT_TRUE(project) << project.error().Text();
    owner_ = project->Owner;
    files::MakeFolders(root() / "home").value();
  }

  // Runs git in a folder of the test, with a clean configuration and the helper first on the path.
  os::Command gitCommand(std::string_view folder, std::vector<std::string> args, bool withSession = true) {
    // Starts from the test process's own environment, then takes out each GIT_ variable before
    // adding the ones below. Otherwise a run started from inside a git hook could pass on a
    // GIT_DIR that points at some other repository. The order matters: erasing later would remove
    // the identity and settings added here.
    std::vector<std::string> env = os::Environment();
    std::erase_if(env, [](const std::string& entry) { return entry.starts_with("GIT_"); });
    const std::string home = files::ToUtf8(root() / "home");
    // HOME and XDG_CONFIG_HOME both lead into the test folder, so a session the helper saves lands
    // there, and a later command without TARVIK_SESSION can find it.
    env = os::WithVariable(env, "HOME", home);
    env = os::WithVariable(env, "XDG_CONFIG_HOME", home + "/.config");
    env = os::WithVariable(env, "GIT_CONFIG_NOSYSTEM", "1");
    if (std::getenv("DEBUG_HELPER")) env = os::WithVariable(env, "GIT_TRANSPORT_HELPER_DEBUG", "1");
    env = os::WithVariable(env, "GIT_CONFIG_GLOBAL", std::string(os::NullDevice()));
    env = os::WithVariable(env, "GIT_AUTHOR_NAME", "Ana");
    env = os::WithVariable(env, "GIT_AUTHOR_EMAIL", "ana@example.invalid");
    env = os::WithVariable(env, "GIT_COMMITTER_NAME", "Ana");
    env = os::WithVariable(env, "GIT_COMMITTER_EMAIL", "ana@example.invalid");
    // Git finds a remote helper by looking for git-remote-SCHEME, so the built one must come
    // before any installed copy.
    env = os::WithVariable(env, "PATH", helperDir_ + ":" + os::Getenv("PATH").value_or("/usr/bin:/bin"));
    // With false, the helper has only the saved session to go by, so such a call must come after
    // one that ran with a session.
    if (withSession) {
      env = os::WithVariable(env, "TARVIK_SESSION", token_);
      env = os::WithVariable(env, "TARVIK_ID", service_->URL());
    }
    return os::Command{.program = "git",
                       .args = std::move(args),
                       .environment = env,
                       .folder = files::ToUtf8(root() / folder)};
  }
  os::Output git(std::string_view folder, std::vector<std::string> args, bool withSession = true) {
    auto output =
        os::Run(gitCommand(folder, std::move(args), withSession), {.time = std::chrono::seconds(120)});
    EXPECT_TRUE(output) << output.error().Text();
    // When git couldn't be run, the expectation above has already failed the test; the empty
    // output only lets the caller go on.
    return output ? *output : os::Output{};
  }
  // For commands that must succeed; tests that expect a refusal call git() and look at the exit
  // and the error text themselves. The output comes back trimmed, so an id compares equal without
  // its newline and a clean status is "". EXPECT is used because a gtest ASSERT can't stand in a
  // function that returns a value.
  std::string ok(std::string_view folder, std::vector<std::string> args, bool withSession = true) {
    std::string shown;
    // Collected first, since the arguments are moved away on the next line.
    for (const auto& arg : args) shown += " " + arg;
    const os::Output output = git(folder, std::move(args), withSession);
    EXPECT_TRUE(output.exit.Success()) << "git" << shown << ": " << output.err;
    return std::string(text::TrimSpace(output.out));
  }
  // Writes the files and commits them in one step. "add -A" also takes up whatever else changed in
  // the folder, so leftovers of an earlier step would join the commit.
  void commitFiles(std::string_view folder, const std::map<std::string, std::string>& contents,
                   std::string_view message) {
    for (const auto& [path, content] : contents) put(std::string(folder) + "/" + path, content);
    ok(folder, {"add", "-A"});
    ok(folder, {"commit", "-q", "-m", std::string(message)});
  }
  std::string address() const { return "tarvik://" + owner_ + "/juego"; }
  // Makes a repository with two commits on main and a remote named "tarvik", and pushes nothing.
  // Tests count from here: the first push of this history gives two versions, one for each commit.
  // The first map has a CRLF line end, so a changed byte in the content would show as a different
  // id.
  void startGame() {
    files::MakeFolders(root() / "juego").value();
    ok("juego", {"init", "-q", "-b", "main"});
    commitFiles("juego", {{"base.toml", "id = \"juego\"\n"}, {"mapas/1.map", "mapa\r\nuno\n"}}, "Primera");
    commitFiles("juego", {{"scripts/juego.lua", "return {}\n"}, {"mapas/1.map", "mapa dos\n"}}, "Segunda");
    ok("juego", {"remote", "add", "tarvik", address()});
  }
  int versions() {
    auto project = client_.Project({}, token_, owner_, "juego");
    EXPECT_TRUE(project) << project.error().Text();
    // No test expects -1, so a failed request can't pass for a count.
    return project ? project->Versions : -1;
  }

  gitremote::testing::Served served_;
  idservice::Service* service_ = nullptr;
  idclient::Client client_;
  std::string token_, owner_, helperDir_;
};

TEST_F(HelperTest, PushedHistoryClonesBackTheSameAndPullsReturn) {
  startGame();
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  EXPECT_EQ(versions(), 2);

  // The clone runs without a session in its environment: the saved one is used.
  ok("", {"clone", "-q", address(), "copia"}, false);
  // A commit id covers its tree, its parents, its author and its message, so one equal id already
  // means that the whole history is the same. The log below shows where it differs if it does.
  EXPECT_EQ(ok("copia", {"rev-parse", "HEAD"}), ok("juego", {"rev-parse", "HEAD"}));
  EXPECT_EQ(ok("copia", {"log", "--format=%H %s"}), ok("juego", {"log", "--format=%H %s"}));
  EXPECT_EQ(files::Read(root() / "copia/mapas/1.map").value(), "mapa dos\n");
  EXPECT_EQ(ok("copia", {"status", "--porcelain"}), "");
  // Everything came as packs the helper wrote itself, which git checks whole.
  ok("copia", {"fsck", "--strict", "--full", "--no-dangling"});
  // In this listing "count" is the number of loose objects and "in-pack" the number inside packs:
  // the first must be 0 and the second must not be.
  const std::string counted = ok("copia", {"count-objects", "-v"});
  EXPECT_NE(counted.find("count: 0\n"), std::string::npos) << counted;
  EXPECT_EQ(counted.find("in-pack: 0\n"), std::string::npos) << counted;

  // A change made in the clone arrives by a pull.
  ok("copia", {"remote", "add", "tarvik", address()});
  // The clone already has "origin"; this push goes through the second remote, of the same address.
  commitFiles("copia", {{"mapas/2.map", "otro\n"}}, "Desde la copia");
  ok("copia", {"push", "-q", "tarvik", "main:main"});
  ok("juego", {"pull", "-q", "--ff-only", "tarvik", "main"});
  EXPECT_EQ(ok("juego", {"rev-parse", "HEAD"}), ok("copia", {"rev-parse", "HEAD"}));
  EXPECT_EQ(files::Read(root() / "juego/mapas/2.map").value(), "otro\n");
  EXPECT_EQ(versions(), 3);

  // A push of one more change uploads only the new content, once for two folders that are
  // the same tree.
  const size_t before = service_->Blobs();
  commitFiles(
      "juego",
      {{"mapas/2.map", "cambiado\n"}, {"copias/a/2.map", "cambiado\n"}, {"copias/b/2.map", "cambiado\n"}},
      "Un cambio");
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  EXPECT_EQ(service_->Blobs(), before + 1);

  // A damaged record of what was sent is worked out again.
  ASSERT_TRUE(files::WriteInPlace(root() / "juego/.git/tarvik" / (owner_ + ".juego"), "basura\nv 1 2\n"));
  commitFiles("juego", {{"mapas/2.map", "otra vez\n"}}, "Otro cambio");
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  // Two versions from the start, one from the clone, one for "Un cambio" and one for "Otro
  // cambio": 2 + 1 + 1 + 1 = 5.
  EXPECT_EQ(versions(), 5);
  ok("copia", {"pull", "-q", "--ff-only", "tarvik", "main"});
  EXPECT_EQ(ok("copia", {"rev-parse", "HEAD"}), ok("juego", {"rev-parse", "HEAD"}));
}

TEST_F(HelperTest, StalePushIsRefusedByGit) {
  startGame();
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  ok("", {"clone", "-q", address(), "copia"});
  commitFiles("copia", {{"mapas/2.map", "otro\n"}}, "Desde la copia");
  ok("copia", {"push", "-q", "origin", "main:main"});

  // This commit sits on the second version, while the service already has a third that "juego"
  // knows nothing of.
  commitFiles("juego", {{"mapas/3.map", "tres\n"}}, "Aquí");
  const os::Output refused = git("juego", {"push", "tarvik", "main:main"});
  EXPECT_FALSE(refused.exit.Success());
  // Plain "[rejected]" is git's own refusal, made from the listed branch before anything is
  // pushed. "fetch first" is what it says when the remote's commit isn't in the local repository.
  EXPECT_NE(refused.err.find("[rejected]"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("fetch first"), std::string::npos) << refused.err;
  EXPECT_EQ(versions(), 3);

  // Once the other side's commit is here, git sees the push is no fast-forward; forced, it goes.
  ok("juego", {"fetch", "-q", "tarvik"});
  const os::Output again = git("juego", {"push", "tarvik", "main:main"});
  EXPECT_FALSE(again.exit.Success());
  EXPECT_NE(again.err.find("non-fast-forward"), std::string::npos) << again.err;
  // The plus sign forces the move.
  ok("juego", {"push", "-q", "tarvik", "+main:main"});
  // The forced push adds one version to the three there were. The commit it leaves out of the
  // branch still counts.
  EXPECT_EQ(versions(), 4);
  EXPECT_EQ(ok("juego", {"ls-remote", "tarvik", "refs/heads/main"}),
            ok("juego", {"rev-parse", "HEAD"}) + "\trefs/heads/main");
}

TEST_F(HelperTest, RefusalsComeBackAsRemoteRejectedWithTheReason) {
  startGame();
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  // Kept to show later that a refused push left the branch where it was.
  const std::string tip = client_.Project({}, token_, owner_, "juego")->Refs.at("main");

  // One refusal: "prepare" makes a commit that must not go through, and "reason" is a piece of
  // what git then prints. The cases are a chain, not independent: each one after the first begins
  // with a hard reset to HEAD~1 that drops the commit of the case before. Moving, adding or
  // removing one must keep exactly one commit on top of the pushed tip.
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a file the service refuses",
       [&] {
         // The refusal stays set for the rest of the test; it doesn't touch the later cases
         // because their reset takes the file away.
         service_->RefusePath("secreto.txt");
         commitFiles("juego", {{"secreto.txt", "x"}}, "Secreto");
       },
       "(secreto.txt: Este archivo no se acepta en Tarvik.)"},
      {"an executable file",
       [&] {
         ok("juego", {"reset", "-q", "--hard", "HEAD~1"});
         put("juego/correr.sh", "#!/bin/sh\n");
         ok("juego", {"add", "correr.sh"});
         // The mode is set in the index, so the commit holds an executable file whatever the file
         // system can record.
         ok("juego", {"update-index", "--chmod=+x", "correr.sh"});
         ok("juego", {"commit", "-q", "-m", "Ejecutable"});
       },
       "(correr.sh es ejecutable o especial"},
      {"a link",
       [&] {
         ok("juego", {"reset", "-q", "--hard", "HEAD~1"});
         // Made in the index, so that a system without links has one too.
         const std::string target = ok("juego", {"hash-object", "-w", "mapas/1.map"});
         // 120000 is git's mode for a symbolic link. The blob just hashed serves as its target,
         // and nothing is written to the working folder; the commit below takes the index as it
         // is.
         ok("juego", {"update-index", "--add", "--cacheinfo", "120000," + target + ",mapas/atajo"});
         ok("juego", {"commit", "-q", "-m", "Enlace"});
       },
       "(mapas/atajo es un enlace"},
      {"a hidden file",
       [&] {
         ok("juego", {"reset", "-q", "--hard", "HEAD~1"});
         commitFiles("juego", {{".env", "clave"}}, "Oculto");
       },
       "no se suben archivos ocultos"},
      {"a broken packs.lock",
       [&] {
         ok("juego", {"reset", "-q", "--hard", "HEAD~1"});
         // The bad entry is the first line of the file, which is why the reason says "línea 1".
         commitFiles("juego", {{"packs.lock", "pack local/abc\n"}}, "Lock");
       },
       "(packs.lock línea 1: línea no válida)"},
      {"a branch moved meanwhile",
       [&] {
         ok("juego", {"reset", "-q", "--hard", "HEAD~1"});
         commitFiles("juego", {{"mapas/4.map", "cuatro\n"}}, "Cuatro");
         // After git listed the branch and before the helper moves it, another push lands.
         ok("", {"clone", "-q", address(), "otra"});
         commitFiles("otra", {{"mapas/5.map", "cinco\n"}}, "Cinco");
         // Git runs this hook at the top of the working folder, so "../otra" is the sibling clone.
         // GIT_DIR is unset because an inherited one would make the inner push work on "juego"
         // instead. The inner push gets the session and the path from the outer command's
         // environment.
         put("juego/.git/hooks/pre-push",
             "#!/bin/sh\ncd ../otra && unset GIT_DIR && git push -q origin main:main\n");
         // Git skips a hook that isn't executable.
         std::filesystem::permissions(root() / "juego/.git/hooks/pre-push",
                                      std::filesystem::perms::owner_all);
       },
       "(alguien subió otra versión a Tarvik mientras subías"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    const os::Output refused = git("juego", {"push", "tarvik", "main:main"});
    EXPECT_FALSE(refused.exit.Success());
    // "[remote rejected]" is how git shows a refusal that came from the other side, here through
    // the helper, unlike the "[rejected]" it decides on its own.
    EXPECT_NE(refused.err.find("[remote rejected]"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(c.reason), std::string::npos) << refused.err;
    // In that case the hook's push did land, so the branch has rightly moved.
    if (c.name != "a branch moved meanwhile") {
      EXPECT_EQ(client_.Project({}, token_, owner_, "juego")->Refs.at("main"), tip);
    }
  }
  EXPECT_EQ(ok("otra", {"rev-parse", "HEAD"}).size(), 40u);
}

TEST_F(HelperTest, ServiceTakingOneVersionPerMoveGetsThemAll) {
  // Set before the push, so that one push of three commits meets a service that takes them one at
  // a time. All three must arrive without a second push.
  service_->Faults().OneVersionPerMove = true;
  startGame();
  commitFiles("juego", {{"mapas/3.map", "tres\n"}}, "Tercera");
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  EXPECT_EQ(versions(), 3);
  ok("", {"clone", "-q", address(), "copia"});
  EXPECT_EQ(ok("copia", {"rev-parse", "HEAD"}), ok("juego", {"rev-parse", "HEAD"}));
}

TEST_F(HelperTest, AKilledPushMovesNothingAndTheNextOneCompletes) {
  startGame();
  std::map<std::string, std::string> many;
  // Each file has different content, so there are twelve separate blobs to send and the upload
  // lasts long enough to be cut.
  for (int i = 0; i < 12; ++i) many[fmt::format("mapas/extra-{}.map", i)] = fmt::format("contenido {}\n", i);
  commitFiles("juego", many, "Muchos");
  // Slows each blob down, so the kill below falls in the middle of the upload.
  service_->Faults().SlowBlobMillis = 150;
  os::Command command = gitCommand("juego", {"push", "-q", "tarvik", "main:main"});
  // The helper is a child of git, so ending git alone could leave it uploading.
  command.group = true;
  auto child = os::Child::Start(std::move(command));
  ASSERT_TRUE(child) << child.error().Text();
  // Waits at most 400 times 25 ms, ten seconds, for the first blob to arrive.
  for (int wait = 0; wait < 400 && service_->Blobs() == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // Without a blob on the service, the empty project below would prove nothing about a push that
  // was cut short.
  ASSERT_GT(service_->Blobs(), 0u);
  child->Kill();
  // The project is looked at only after the process has ended.
  child->Wait();
  // Blobs may have arrived, but the branch is moved after them, so there's neither a branch nor a
  // version yet.
  EXPECT_TRUE(client_.Project({}, token_, owner_, "juego")->Refs.empty());
  EXPECT_EQ(versions(), 0);

  service_->Faults().SlowBlobMillis = 0;
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  EXPECT_EQ(versions(), 3);
  ok("", {"clone", "-q", address(), "copia"});
  EXPECT_EQ(ok("copia", {"rev-parse", "HEAD"}), ok("juego", {"rev-parse", "HEAD"}));
}

TEST_F(HelperTest, AVersionMadeWithoutGitClonesTheSameEverywhere) {
  const std::string content = "hola\n";
  const std::string sha = text::Hex(crypto::Sha256Of(content));
  size_t sent = 0;
  // The callback hands over the next piece on each call. "sent" lives outside it and remembers the
  // place; once the five bytes are gone, n is 0.
  ASSERT_TRUE(client_.PutBlob(
      {}, token_, owner_, "juego", sha,
      [&](std::span<uint8_t> into) -> Result<size_t> {
        const size_t n = std::min(into.size(), content.size() - sent);
        std::memcpy(into.data(), content.data() + sent, n);
        sent += n;
        return n;
      },
      int64_t(content.size())));
  // A version as a client without git would make it: there's no commit behind it, so the helper
  // has to make one from these fields.
  const repos::Manifest made{.Project = owner_ + "/juego",
                             .Message = "Hecha en la web\n",
                             .Author = {owner_, "Ana"},
                             .Time = "2025-05-01T12:00:00+02:00",
                             .Files = {{"leeme.txt", sha, int64_t(content.size())}}};
  auto moved = client_.SetRef({}, token_, owner_, "juego", "main", made.Canonical(), "");
  ASSERT_TRUE(moved) << moved.error().Text();

  ok("", {"clone", "-q", address(), "una"});
  ok("", {"clone", "-q", address(), "otra"});
  // Two clones made apart must arrive at the same commit id, so the commit can depend only on the
  // version itself and not on when or where it was cloned.
  EXPECT_EQ(ok("una", {"rev-parse", "HEAD"}), ok("otra", {"rev-parse", "HEAD"}));
  // The date keeps the +02:00 it was made with; it isn't turned into UTC or the local zone.
  EXPECT_EQ(ok("una", {"log", "-1", "--format=%an %ad %s", "--date=iso-strict"}),
            "Ana 2025-05-01T12:00:00+02:00 Hecha en la web");
  EXPECT_EQ(files::Read(root() / "una/leeme.txt").value(), content);

  // Work on top of it goes back as the next version.
  ok("una", {"remote", "add", "tarvik", address()});
  commitFiles("una", {{"leeme.txt", "chau\n"}}, "Desde git");
  ok("una", {"push", "-q", "tarvik", "main:main"});
  EXPECT_EQ(versions(), 2);
  // This works as a fast-forward only because the parent of the new commit has the id that "otra"
  // worked out for itself.
  ok("otra", {"pull", "-q", "--ff-only", "origin", "main"});
  EXPECT_EQ(files::Read(root() / "otra/leeme.txt").value(), "chau\n");
}

TEST_F(HelperTest, ADamagedDownloadFailsTheCloneAndLeavesNoObjects) {
  startGame();
  ok("juego", {"push", "-q", "tarvik", "main:main"});
  service_->Faults().DamagedBlobs = true;
  // An init and a fetch take the place of a clone here: git deletes the folder of a failed clone,
  // and then there would be nothing left to look into.
  files::MakeFolders(root() / "copia").value();
  ok("copia", {"init", "-q", "-b", "main"});
  const os::Output fetched = git("copia", {"fetch", address(), "main"});
  EXPECT_FALSE(fetched.exit.Success());
  EXPECT_NE(fetched.err.find("lo que llegó de Tarvik no es ese archivo"), std::string::npos) << fetched.err;
  const std::string counted = ok("copia", {"count-objects", "-v"});
  EXPECT_NE(counted.find("count: 0\n"), std::string::npos) << counted;
  EXPECT_NE(counted.find("in-pack: 0\n"), std::string::npos) << counted;
  // The folder must be empty of temporary files too, which the counts above may not show.
  EXPECT_TRUE(files::ListInfo(root() / "copia/.git/objects/pack").value().empty());

  // Once the store hands out the right bytes, the same fetch completes.
  service_->Faults().DamagedBlobs = false;
  ok("copia", {"fetch", "-q", address(), "main"});
  EXPECT_EQ(ok("copia", {"rev-parse", "FETCH_HEAD"}), ok("juego", {"rev-parse", "HEAD"}));
}

TEST_F(HelperTest, ARepositoryOfSha256IdsGoesThroughGitsOwnWriters) {
  // This test makes its own repository instead of calling startGame, because the object format is
  // fixed at init.
  files::MakeFolders(root() / "juego").value();
  ok("juego", {"init", "-q", "-b", "main", "--object-format=sha256"});
  commitFiles("juego", {{"base.toml", "id = \"juego\"\n"}, {"mapas/1.map", "uno\n"}}, "Primera");
  ok("juego", {"push", "-q", address(), "main:main"});
  EXPECT_EQ(versions(), 1);

  files::MakeFolders(root() / "otro").value();
  // Git doesn't fetch between repositories of different object formats, so the receiving one is of
  // sha256 too.
  ok("otro", {"init", "-q", "-b", "main", "--object-format=sha256"});
  ok("otro", {"pull", "-q", address(), "main"});
  EXPECT_EQ(ok("otro", {"rev-parse", "HEAD"}), ok("juego", {"rev-parse", "HEAD"}));
  EXPECT_EQ(files::Read(root() / "otro/mapas/1.map").value(), "uno\n");
  ok("otro", {"fsck", "--strict", "--no-dangling"});
  EXPECT_NE(ok("otro", {"count-objects", "-v"}).find("packs: 0"), std::string::npos);  // no pack of ours
}

TEST(RemoteAddress, Forms) {
  struct Case {
    std::string address;
    bool ok;
    std::string host, owner, name;
  };
  // With two parts the host stays empty; with three the first is the host. One slash at the end is
  // dropped. Refused are an empty address, a name with ".git", an owner with a capital, one part,
  // four parts, another scheme and a name that starts with a hyphen.
  const Case cases[] = {
      {"tarvik://ana/juego", true, "", "ana", "juego"},
      {"tarvik://ana/juego/", true, "", "ana", "juego"},
      {"tarvik://id.example.org/ana/juego-2", true, "id.example.org", "ana", "juego-2"},
      {"tarvik://", false},
      {"tarvik://ana/juego.git", false},
      {"tarvik://Ana/juego", false},
      {"tarvik://ana", false},
      {"tarvik://a/b/c/d", false},
      {"https://ana/juego", false},
      {"tarvik://ana/-juego", false},
  };
  for (const Case& c : cases) {
    const auto parsed = gitremote::ParseRemote(c.address);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.address;
    // Both are needed: a refused address has no parts to read, and one wrongly accepted has none
    // to compare with.
    if (parsed && c.ok) {
      EXPECT_EQ(parsed->Host, c.host);
      EXPECT_EQ(parsed->Owner, c.owner);
      EXPECT_EQ(parsed->Name, c.name);
    }
  }
}

TEST(RemoteAddress, TokenGoesOnlyToItsOwnService) {
  const gitremote::Session saved{.Service = "https://id.tarvik.example", .Token = "secreto"};
  // No host in the address means the saved service, and a host equal to the saved one gets the
  // same token.
  EXPECT_EQ(gitremote::SessionFor({"", "ana", "juego"}, saved).Token, "secreto");
  EXPECT_EQ(gitremote::SessionFor({"id.tarvik.example", "ana", "juego"}, saved).Token, "secreto");
  // Another host gets its own https address and an empty token, so the saved token isn't sent
  // there.
  const auto elsewhere = gitremote::SessionFor({"malo.example", "ana", "juego"}, saved);
  EXPECT_EQ(elsewhere.Token, "");
  EXPECT_EQ(elsewhere.Service, "https://malo.example");
}

}  // namespace
}  // namespace tarvik
