// The assistant asked from the game: a game master in studio mode writes a request in the
// studio panel's field, and the client's own driver runs the stand-in assistant program (found first on the
// search path) against the stand-in model service; the program reaches the game's real tools
// (where the game master is, and the prefab search) through this client's relay, edits a rules
// file of the mirror, and the driver uploads it to the stand-in server's editor.
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/json/value.h"
#include "tests/e2e/studio_fixture.h"

namespace tarvik::e2e {
namespace {

class AssistantInGame : public StudioInGame {
 protected:
  void SetUp() override {
    StudioInGame::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(files::MakeFolders(root() / "bin"));
    ASSERT_TRUE(files::WriteInPlace(
        root() / "bin" / "claude",
        fmt::format("#!/bin/sh\nexec '{}' '{}/claude.mjs' \"$@\"\n", NODE_PROGRAM, STANDINS)));
    std::filesystem::permissions(root() / "bin" / "claude", std::filesystem::perms::owner_all);
    path_ = os::Getenv("PATH").value_or("/usr/bin:/bin");
    setenv("PATH", (files::ToUtf8(root() / "bin") + ":" + path_).c_str(), 1);
    setenv("ASSISTANT_STATE", files::ToUtf8(root() / "conversaciones").c_str(), 1);
    setenv("TARVIK_NPM", NPM_FOLDER, 1);
    setenv("ASSISTANT_LOGGED_IN", "1", 1);
  }
  void TearDown() override {
    StudioInGame::TearDown();
    if (model_) {
      model_->Kill();
      (void)model_->Wait();
    }
    setenv("PATH", path_.c_str(), 1);
    unsetenv("ASSISTANT_LOGGED_IN");
  }

  void model(const std::string& script) {
    ASSERT_TRUE(files::WriteInPlace(root() / "guion.json", script));
    auto started =
        os::Child::Start({.program = NODE_PROGRAM,
                          .args = {std::string(STANDINS) + "/model.mjs", files::ToUtf8(root() / "guion.json"),
                                   files::ToUtf8(root() / "pedidos.jsonl")},
                          .output = os::Redirect::Pipe(),
                          .error = os::Redirect::Inherit()});
    ASSERT_TRUE(started) << started.error().Text();
    model_.emplace(std::move(*started));
    out_ = model_->TakeOutput();
    (void)out_->SetReadDeadline(net::After(20s));
    std::string port;
    std::vector<uint8_t> byte(1);
    while (out_->Read(byte) && byte[0] != '\n') port += char(byte[0]);
    ASSERT_FALSE(port.empty());
    setenv("ASSISTANT_MODEL_URL", fmt::format("http://127.0.0.1:{}", port).c_str(), 1);
  }

  std::vector<std::string> modelRequests() {
    std::vector<std::string> out;
    std::ifstream lines(root() / "pedidos.jsonl");
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }

 private:
  std::string path_;
  std::optional<os::Child> model_;
  std::unique_ptr<net::Stream> out_;
};

TEST_F(AssistantInGame, ATurnAskedInThePanelCallsAGameToolEditsARulesFileAndUploadsIt) {
  // A line of one of the base's rules files, given a comment at its end.
  std::string file, line;
  std::vector<files::Path> rules;
  for (const auto& entry : std::filesystem::directory_iterator(root() / "base" / "rules"))
    rules.push_back(entry.path());
  std::sort(rules.begin(), rules.end());
  for (const files::Path& path : rules) {
    if (path.extension() != ".toml") continue;
    std::ifstream text(path);
    for (std::string l; std::getline(text, l);) {
      if (!l.empty() && l[0] != '#' && l[0] != '[' && l.find(" = ") != std::string::npos) {
        file = "rules/" + path.filename().string(), line = l;
        break;
      }
    }
    if (!file.empty()) break;
  }
  ASSERT_FALSE(file.empty()) << "no rules line in the base";
  json::Value edit = json::Value::Object();
  edit.Set("file_path", json::Value::String(file));
  edit.Set("old_string", json::Value::String(line));
  edit.Set("new_string", json::Value::String(line + "  # más fuerte"));
  model(fmt::format(R"([
    {{"content": [{{"type": "tool_use", "id": "t0", "name": "mcp__estudio__donde_estoy", "input": {{}}}}],
      "stop_reason": "tool_use"}},
    {{"content": [{{"type": "tool_use", "id": "t1", "name": "mcp__estudio__prefab_buscar", "input": {{"texto": "fuente"}}}}],
      "stop_reason": "tool_use"}},
    {{"content": [{{"type": "tool_use", "id": "t2", "name": "Edit", "input": {}}}], "stop_reason": "tool_use"}},
    {{"content": [{{"type": "text", "text": "Listo, lo dejé más fuerte."}}], "stop_reason": "end_turn"}}
  ])",
                    *json::Write(edit)));
  openStudio(1);
  if (HasFatalFailure()) return;
  // Asked in the panel's own field, shown once the assistant is signed in.
  clickAt(955, 572, 1);
  display_->Type("subi el golpe");
  display_->Tap("Return");
  const bool wrote = waitFor("write", 1, 120s);
  keepScreen("assistant-turn");
  ASSERT_TRUE(wrote) << said() << "\nops: " << ::testing::PrintToString(ops())
                     << "\nmodel requests: " << modelRequests().size();

  const std::vector<std::string> asked = modelRequests();
  ASSERT_EQ(asked.size(), 4u);
  auto first = json::Parse(asked[0]);
  ASSERT_TRUE(first);
  EXPECT_NE(asked[0].find("\"mcp__estudio__donde_estoy\""), std::string::npos);
  EXPECT_NE(asked[0].find("\"mcp__estudio__prefab_buscar\""), std::string::npos);
  EXPECT_NE(asked[0].find("<juego>"), std::string::npos) << "the studio's situation block";
  // The real tools answered through the relay, without an error; the first tells where the game
  // master stands, as the server has it.
  std::vector<std::string> answers;
  for (size_t i : {1u, 2u}) {
    auto request = json::Parse(asked[i]);
    ASSERT_TRUE(request);
    const json::Value& results = *request->Find("messages")->Items().back().Find("content");
    ASSERT_EQ(results.Items().size(), 1u);
    EXPECT_FALSE(results.Items()[0].Find("is_error")->AsBool()) << asked[i];
    std::string text;
    for (const json::Value& piece : results.Items()[0].Find("content")->Items())
      text += piece.Find("text")->Text();
    answers.push_back(std::move(text));
  }
  const auto there = server_->Where(standin::kFirstPlayer);
  EXPECT_NE(answers[0].find(fmt::format(R"({{"modo_estudio":true,"mapa":{},)", there.Map)), std::string::npos)
      << answers[0];
  EXPECT_NE(answers[0].find(fmt::format(R"("x":{},"y":{},)", there.X, there.Y)), std::string::npos)
      << answers[0];
  EXPECT_NE(answers[1].find("fuente"), std::string::npos) << answers[1];
  const std::vector<std::string> seen = ops();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "files"), seen.end());
  const files::Path mirror = root() / "library" / "studio" / std::string(kServerID);
  EXPECT_TRUE(files::Exists(mirror / "CLAUDE.md"));
  auto mirrored = files::Read(mirror / files::FromUtf8(file));
  ASSERT_TRUE(mirrored);
  EXPECT_NE(mirrored->find(line + "  # más fuerte"), std::string::npos);

  // The panel's field has the keyboard: the first Escape leaves it, the second the game.
  display_->MoveTo(400, 300);
  display_->Tap("Escape");
  clock::Settle(300ms);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

}  // namespace
}  // namespace tarvik::e2e
