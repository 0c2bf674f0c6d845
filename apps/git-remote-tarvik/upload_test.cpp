// Uploading a local game to the projects stand-in: real git, which finds the real helper beside
// the client program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "creator/localgame/library.h"
#include "creator/localgame/upload.h"
#include "foundation/clock/clock.h"
#include "foundation/files/test_folder.h"
#include "git-remote-tarvik/served_testing.h"
#include "model/base/base.h"
#include "online/idclient/client.h"
#include "online/repos/lock.h"
#include "platform/os/process.h"
#include "sample/idservice/idservice.h"
#include "support/bases.h"

namespace tarvik::localgame {
namespace {

// Uploads a local game through the same code a client uses, with real git and the real helper, and
// asks the service what arrived. The fixture builds a small base with one script and one image,
// registers its files with the service as a pack, and creates a game from it. Each test then calls
// upload() and checks the result, the stages told along the way and the error text. The tests
// cover the first and later uploads, refusals before anything is sent, and a version pushed from
// another clone in between.
class UploadTest : public files::TestFolder {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", files::ToUtf8(root() / "config").c_str(), 1);
    // The image is the pack's media: a game made from this base may use it without uploading it.
    auto made = testsupport::BaseBuilder(root() / "bases" / "demo")
                    .Content()
                    .File("scripts/main.lua", "print(1)\n")
                    .File("graficos/1.png", "imagen del pack")
                    .Build();
    ASSERT_TRUE(made) << made.error().Text();
    sources_ = {Source{.ID = "demo", .Version = "1.0.0", .Dir = *made, .Ready = true}};
    auto loaded = base::Load(*made);
    ASSERT_TRUE(loaded) << loaded.error().Text();
    const repos::PackID pack = repos::PackOf(*loaded);

    idservice::Options options;
    // The service has to know the pack and its files beforehand, as the uploaded version names
    // them without sending their contents.
    options.Packs = {{pack.Base, pack.Served, repos::PackFiles(*loaded)}};
    // The options are moved into the service, so the pack must be in them by now. The wrapper ends
    // SetUp if Start fails.
    ASSERT_NO_FATAL_FAILURE(served_.Start(std::move(options)));
    service_ = served_.Service.get();
    client_ = served_.Client;
    token_ = served_.Token;
    helperDir_ = served_.HelperDir;
    auto game =
        library().Create({}, Spec{.Name = "Demo", .From = "demo", .Author = "Ana"}, sources_, nullptr);
    ASSERT_TRUE(game) << game.error().Text();
    game_ = *game;
    projects_ = std::make_unique<ClientProjects>(client_);
  }

  Library library() const { return Library{.Dir = root() / "juegos"}; }
  Uploader uploader() const {
    // A plain pointer: the fixture keeps the projects object alive for longer than any uploader
    // made here.
    return Uploader{.Projects = projects_.get(),
                    .Service = service_->URL(),
                    .ProgramDir = files::FromUtf8(helperDir_),
                    .Bases = sources_};
  }
  // A request that is valid as it stands. Tests change one thing in it, so a refusal has one
  // cause.
  localgame::Upload asked(std::string name = "mi-demo") const {
    return {.Session = token_,
            .Name = std::move(name),
            .Title = "Demo",
            .Author = {"Ana", "ana@juegos.tarvik.invalid"}};
  }
  Result<Uploaded> upload(const localgame::Upload& what, std::vector<std::string>* stages = nullptr) {
    return uploader().Run({}, game_, what, [stages](std::string_view stage) {
      // Each stage is copied into a string, since the view is only certain to hold during the
      // call.
      if (stages) stages->emplace_back(stage);
    });
  }

  gitremote::testing::Served served_;
  idservice::Service* service_ = nullptr;
  idclient::Client client_;
  std::unique_ptr<ClientProjects> projects_;
  std::string token_, helperDir_;
  std::vector<Source> sources_;
  Game game_;
};

TEST_F(UploadTest, FirstUploadMakesTheProjectAndLaterOnesPushToIt) {
  std::vector<std::string> stages;
  auto first = upload(asked(), &stages);
  ASSERT_TRUE(first) << first.error().Text();
  EXPECT_TRUE(first->Created);
  EXPECT_EQ(first->Name, "mi-demo");
  EXPECT_EQ(first->Said(), "Subido: tarvik://" + first->Owner + "/mi-demo — clonalo con vexal clone " +
                               first->Owner + "/mi-demo");
  // Compared whole, so the order counts: the game is checked before a project is made, and the
  // project is there before git pushes.
  EXPECT_EQ(stages, (std::vector<std::string>{"Revisando el juego...", "Creando el proyecto en Tarvik...",
                                              "Subiendo con git..."}));
  auto project = client_.Project({}, token_, first->Owner, "mi-demo");
  ASSERT_TRUE(project) << project.error().Text();
  EXPECT_EQ(project->Versions, 1);
  // The pushed version carries the pack's media as pack files, though git holds none of them.
  repos::Manifest manifest;
  ASSERT_TRUE(repos::Parse(
      client_.Version({}, token_, first->Owner, "mi-demo", project->Refs.at("main")).value(), manifest));
  // "f.Pack" must be set too: the path alone would also fit a file that had been uploaded.
  EXPECT_TRUE(std::ranges::any_of(manifest.Files,
                                  [](const repos::File& f) { return f.Path == "graficos/1.png" && f.Pack; }));

  // A change: committed before uploading, to the same project, with no name needed.
  put(files::ToUtf8(std::filesystem::relative(game_.BaseDir(), root()) / "scripts/main.lua"), "print(2)\n");
  // The callback only appends, so the stages of the first upload have to go.
  stages.clear();
  // The game already belongs to a project, so the other name has no effect: the result still says
  // "mi-demo", and the stage that creates a project is missing.
  auto second = upload(asked("otro-nombre-ignorado"), &stages);
  ASSERT_TRUE(second) << second.error().Text();
  EXPECT_FALSE(second->Created);
  EXPECT_EQ(second->Name, "mi-demo");
  EXPECT_EQ(stages, (std::vector<std::string>{"Revisando el juego...", "Subiendo con git..."}));
  EXPECT_EQ(client_.Project({}, token_, first->Owner, "mi-demo")->Versions, 2);
  auto quota = client_.Quota({}, token_);
  ASSERT_TRUE(quota);
  // One push for each upload, and a single project for both.
  EXPECT_EQ(quota->PushesToday, 2);
  EXPECT_EQ(quota->Projects, 1);

  // The session went only to git's environment: nothing in the repository holds it.
  const std::string config = files::Read(game_.BaseDir() / ".git/config").value();
  EXPECT_EQ(config.find(token_), std::string::npos);
}

TEST_F(UploadTest, RefusalsBeforeAnythingIsSent) {
  // put() takes paths from the test's root, so the game's folder is made relative first. The image
  // isn't in the pack, which makes it the author's own media.
  put(files::ToUtf8(std::filesystem::relative(game_.BaseDir(), root()) / "graficos/mio.png"), "propio");
  auto own = upload(asked());
  ASSERT_FALSE(own);
  // The error is looked up by type, which gives the paths as data and not only inside the
  // sentence.
  const OwnMediaError* media = own.error().Find<OwnMediaError>();
  ASSERT_NE(media, nullptr) << own.error().Text();
  EXPECT_EQ(media->Paths, std::vector<std::string>{"graficos/mio.png"});
  EXPECT_TRUE(own.error().Text().ends_with("Archivo: graficos/mio.png")) << own.error().Text();
  // With the image still there, the cases below could be refused for it and not for their own
  // reason.
  ASSERT_TRUE(files::Remove(game_.BaseDir() / "graficos/mio.png"));

  struct Case {
    localgame::Upload what;
    std::string text;
  };
  localgame::Upload signedOut = asked();
  signedOut.Session.clear();
  // "Mi_Demo" breaks the rule with capitals and an underscore, and "ab" is one short of the
  // minimum of three characters.
  const Case cases[] = {
      {signedOut, "entrá con tu cuenta de Tarvik para subir el juego"},
      {asked("Mi_Demo"), "el nombre del proyecto va en minúsculas, números y guiones, de 3 a 40"},
      {asked("ab"), "el nombre del proyecto va en minúsculas, números y guiones, de 3 a 40"},
  };
  for (const Case& c : cases) {
    auto refused = upload(c.what);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Text(), c.text);
  }
  // None of the refusals, the one for the image included, may leave a project behind.
  EXPECT_TRUE(client_.Projects({}, token_, "")->empty());
}

TEST_F(UploadTest, AVersionPushedFromElsewhereGivesTheSentenceOnce) {
  auto first = upload(asked());
  ASSERT_TRUE(first) << first.error().Text();
  // Someone pushes from another clone meanwhile.
  std::vector<std::string> env = os::Environment();
  // The same cleaning as in the helper's tests: inherited GIT_ variables go before new ones are
  // set.
  std::erase_if(env, [](const std::string& entry) { return entry.starts_with("GIT_"); });
  env = os::WithVariable(env, "PATH", helperDir_ + ":" + os::Getenv("PATH").value_or("/usr/bin:/bin"));
  env = os::WithVariable(env, "GIT_CONFIG_GLOBAL", std::string(os::NullDevice()));
  env = os::WithVariable(env, "TARVIK_SESSION", token_);
  env = os::WithVariable(env, "TARVIK_ID", service_->URL());
  env = os::WithVariable(env, "GIT_AUTHOR_NAME", "Otro");
  env = os::WithVariable(env, "GIT_AUTHOR_EMAIL", "otro@example.invalid");
  env = os::WithVariable(env, "GIT_COMMITTER_NAME", "Otro");
  env = os::WithVariable(env, "GIT_COMMITTER_EMAIL", "otro@example.invalid");
  // Returns nothing, so that ASSERT can be used inside it; it ends the lambda, not the test.
  auto git = [&](std::vector<std::string> args) {
    auto out = os::Run(
        {.program = "git", .args = std::move(args), .environment = env, .folder = files::ToUtf8(root())});
    ASSERT_TRUE(out) << out.error().Text();
    EXPECT_TRUE(out->exit.Success()) << out->err;
  };
  git({"clone", "-q", first->URL(), "otra"});
  put("otra/scripts/main.lua", "print(3)\n");
  // "-a" commits the change without an add, because the script is already tracked.
  git({"-C", "otra", "commit", "-qam", "Desde otro lado"});
  git({"-C", "otra", "push", "-q", "origin", "main:main"});

  // The game changes the same script, so there is something new to upload on top of the old
  // version.
  put(files::ToUtf8(std::filesystem::relative(game_.BaseDir(), root()) / "scripts/main.lua"), "print(4)\n");
  auto stale = upload(asked());
  ASSERT_FALSE(stale);
  // The full text is compared, so the sentence can't be repeated or carry git's own output after
  // it.
  EXPECT_EQ(stale.error().Text(),
            "Tarvik tiene una versión más nueva de este juego (subida desde otro lado): traela con git pull "
            "tarvik main en su carpeta y volvé a subir.");
}

}  // namespace
}  // namespace tarvik::localgame
