// Turns of the assistant through the stand-in program and model service, with the game tools
// reached through this program's real relay.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "creator/agent/agent.h"
#include "creator/agent/test_studio.h"
#include "creator/bridge/lines.h"
#include "foundation/clock/test_time.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "foundation/json/value.h"
#include "platform/os/process.h"

namespace tarvik::agent {
namespace {

using namespace std::chrono_literals;

const std::string kToken = std::string(kTokenPrefix) + "oat01-Zx9_abcdefghijklmnopqrstu";

// A member of an object, or null.
const json::Value& At(const json::Value& value, std::string_view key) {
  // Static, so the reference handed back for a missing key stays valid after the call.
  static const json::Value none;
  const json::Value* found = value.Find(key);
  return found ? *found : none;
}

// Each test gets its own folder holding a wrapper named claude, a home, a temp folder and the
// recorded model requests. A test that runs a turn calls model() first, since that puts the
// service's URL into this process's environment, then makeAgent(), then Ask or Send, and last
// turnEvents(), which waits for the turn to end.
class AssistantTest : public files::TestFolder {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        files::IsFolder(files::FromUtf8(NPM_FOLDER) / "node_modules" / "@modelcontextprotocol" / "sdk"))
        << "the MCP client SDK is missing: run scripts/deps.sh";
    put("bin/claude", fmt::format("#!/bin/sh\nexec '{}' '{}/claude.mjs' \"$@\"\n", NODE_PROGRAM, STANDINS));
    std::filesystem::permissions(root() / "bin" / "claude", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root() / "home");
    std::filesystem::create_directories(root() / "tmp");
    // Kept so that TearDown can put back the search path, which belongs to the whole process and
    // would otherwise leak into later tests.
    path_ = os::Getenv("PATH").value_or("/usr/bin:/bin");
    // The test's bin folder goes first, so its wrapper is found before a claude installed on the
    // machine.
    setenv("PATH", (files::ToUtf8(root() / "bin") + ":" + path_).c_str(), 1);
    setenv("ASSISTANT_STATE", files::ToUtf8(root() / "state").c_str(), 1);
    setenv("TARVIK_NPM", NPM_FOLDER, 1);
    // The file as the studio serves it at the start. The tests' edits look for text in it, so its
    // wording and the scripts must change together.
    studio->Put("rules/combat.toml", "# el golpe base\ngolpe = 3\n");
  }
  void TearDown() override {
    // Closed before the model service is killed, so the agent does not outlive the service it
    // talks to.
    if (agent) agent->Close();
    if (model_) {
      // Kill alone would leave a zombie; Wait reaps it.
      model_->Kill();
      (void)model_->Wait();
    }
    setenv("PATH", path_.c_str(), 1);
    unsetenv("ASSISTANT_WHOLE");
  }

  // Starts the model stand-in with these replies.
  void model(const std::string& script) {
    put("script.json", script);
    auto started = os::Child::Start(
        {.program = NODE_PROGRAM,
         .args = {std::string(STANDINS) + "/model.mjs", files::ToUtf8(root() / "script.json"),
                  files::ToUtf8(root() / "record.jsonl")},
         .output = os::Redirect::Pipe(),
         .error = os::Redirect::Inherit()});
    ASSERT_TRUE(started) << started.error().Text();
    model_.emplace(std::move(*started));
    // Held in a member so the pipe's read end stays open while the service runs. The read deadline
    // turns a service that never reports its port into a failed test after 20 seconds instead of a
    // hang.
    modelOut_ = model_->TakeOutput();
    (void)modelOut_->SetReadDeadline(net::After(20s));
    bridge::Lines lines(*modelOut_, 100);
    // The first line the service prints is the port it listens on, which goes into the URL below.
    auto port = lines.Next();
    ASSERT_TRUE(port) << port.error().Text();
    setenv("ASSISTANT_MODEL_URL", fmt::format("http://127.0.0.1:{}", *port).c_str(), 1);
  }

  // The Mirror and Temp paths are repeated in leftovers() and tmpEmpty(), which find nothing if
  // they drift apart from these.
  void makeAgent(std::vector<studio::Tool> tools) {
    agent = Agent::Make({.Studio = studio,
                         .Mirror = root() / "cache" / "studio" / "juego",
                         .Config = root() / "config" / "studio",
                         .Game = "Tierras",
                         .Bridge = {SKARNCLIENT, "studio-mcp"},
                         .Temp = root() / "tmp",
                         .SecretService = false,
                         .Home = root() / "home"});
    agent->SetTools(std::move(tools));
  }

  // The requests the model service has recorded so far, one JSON value per line and in order of
  // arrival. No record yet gives an empty list; a line that does not parse fails the test and is
  // left out.
  std::vector<json::Value> requests() {
    std::vector<json::Value> out;
    auto text = files::Read(root() / "record.jsonl");
    if (!text) return out;
    size_t at = 0;
    while (at < text->size()) {
      const size_t end = text->find('\n', at);
      auto value = json::Parse(std::string_view(*text).substr(at, end - at));
      EXPECT_TRUE(value);
      if (value) out.push_back(std::move(*value));
      at = end + 1;
    }
    return out;
  }

  std::vector<studio::Event> turnEvents(int64_t after = 0) {
    std::vector<studio::Event> all = TurnEvents(*agent, after);
    // EXPECT and not ASSERT, as this function returns a value; the caller still gets the events of
    // an unfinished turn to print.
    EXPECT_TRUE(!all.empty() && all.back().Text == "listo") << "the turn did not end";
    return all;
  }
  // Flattens events for comparison: kind "tool", tool "Edit" and path "rules/combat.toml" become
  // "tool:Edit rules/combat.toml". A path hides the text, so the text of a sync event has to be
  // checked on the event itself. A tool with neither path nor text leaves a trailing space.
  static std::vector<std::string> kinds(const std::vector<studio::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
      out.push_back(e.Kind + ":" + (!e.Tool.empty() ? e.Tool + " " : "") +
                    (e.Path.empty() ? e.Text : e.Path));
    }
    return out;
  }
  bool tmpEmpty() { return std::filesystem::is_empty(root() / "tmp"); }

  // Processes of a run still going (an orphan nobody reaps counts as gone): the program, found
  // by its folder, and the relay, by the socket folder in its environment. Waits up to a second.
  std::vector<int> leftovers() {
    const std::string mirror = files::ToUtf8(root() / "cache" / "studio" / "juego");
    const std::string sockets = files::ToUtf8(root() / "tmp");
    std::vector<int> found;
    // 50 passes with 20 ms between them make up the second. The list is cleared on each pass, so a
    // process that was merely slow to exit is not reported.
    for (int tries = 0; tries < 50; ++tries) {
      found.clear();
      for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Folders in /proc whose names are all digits are processes. The digit check comes first,
        // so stoi never sees another kind of name.
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == os::OwnPid())
          continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The state letter follows the program name, which is in parentheses and may itself
        // contain spaces or parentheses. Hence the search from the end: in "412 (a) b) Z 1" the
        // last ')' is the one before Z.
        if (const size_t close = line.rfind(')');
            close != std::string::npos && line.substr(close + 2, 1) == "Z")
          continue;
        // A process can exit during the scan, or belong to another user. The error code keeps that
        // from throwing, and such an entry's folder is then ignored.
        std::error_code failed;
        const auto cwd = std::filesystem::read_symlink(entry.path() / "cwd", failed);
        std::ifstream environ(entry.path() / "environ");
        // The entries are separated by NUL bytes, so the file is read whole by iterator and
        // searched as one string.
        const std::string env((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
        if ((!failed && cwd.string() == mirror) || env.find(sockets) != std::string::npos)
          found.push_back(std::stoi(name));
      }
      if (found.empty()) break;
      std::this_thread::sleep_for(20ms);
    }
    return found;
  }

  // Shared with the agent, so a test can set refusals beforehand and read the uploaded files
  // afterwards.
  std::shared_ptr<TestStudio> studio = std::make_shared<TestStudio>();
  std::shared_ptr<Agent> agent;

 private:
  std::string path_;
  std::optional<os::Child> model_;
  std::unique_ptr<net::Stream> modelOut_;
};

// Answers with a fixed sentence that the first test looks for again in the model's second request,
// which shows the result went all the way back.
studio::Tool whereAmI() {
  return {.Name = "donde_estoy",
          .Description = "dónde está el GM",
          .Input = R"({"type":"object","properties":{}})",
          .Run = [](const tasks::StopToken&, std::string_view) {
            return Result<std::string>("Estás en el mapa 1, x 50, y 50, mirando al norte.");
          }};
}

// One reply per model request. The two "tool_use" replies make the program run a tool and ask
// again, and "end_turn" finishes, so a turn makes exactly three requests.
const std::string kEditScript = R"([
  {"content": [{"type": "tool_use", "id": "t1", "name": "mcp__estudio__donde_estoy", "input": {}}],
   "stop_reason": "tool_use"},
  {"content": [{"type": "tool_use", "id": "t2", "name": "Edit",
                "input": {"file_path": "rules/combat.toml", "old_string": "golpe = 3", "new_string": "golpe = 4"}}],
   "stop_reason": "tool_use"},
  {"content": [{"type": "text", "text": "Subí el golpe a 4."}], "stop_reason": "end_turn",
   "usage": {"input_tokens": 1000, "output_tokens": 100}}
])";

TEST_F(AssistantTest, ATurnCallsTheGameToolEditsARulesFileAndUploadsIt) {
  model(kEditScript);
  makeAgent({whereAmI()});
  ASSERT_TRUE(agent->SetToken(kToken));
  ASSERT_TRUE(agent->Ask("subí el golpe", "mapa 1, x 50, y 50"));
  const std::vector<studio::Event> events = turnEvents();
  const std::vector<std::string> got = kinds(events);
  ASSERT_EQ(got.size(), 8u) << ::testing::PrintToString(got);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 5),
            (std::vector<std::string>{"user:subí el golpe", "status:Trayendo los archivos del juego…",
                                      "tool:mcp__estudio__donde_estoy ", "tool:Edit rules/combat.toml",
                                      "assistant:Subí el golpe a 4."}));
  // Only the start is compared, as the rest of the line is not fixed by the script. The 3 matches
  // the three scripted replies.
  EXPECT_TRUE(got[5].starts_with("result:3 turnos · ")) << got[5];
  EXPECT_EQ(got[6], "sync:rules/combat.toml");
  EXPECT_EQ(events[6].Text, "aplicado en vivo");
  EXPECT_EQ(got[7], "status:listo");
  EXPECT_EQ(studio->Files().at("rules/combat.toml"), "# el golpe base\ngolpe = 4\n");

  const std::vector<json::Value> asked = requests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_NE(At(asked[0], "system").Text().find("Leé CLAUDE.md antes de empezar."), std::string::npos);
  EXPECT_TRUE(At(asked[0], "authorized").AsBool());
  std::vector<std::string> offered;
  for (const json::Value& tool : At(asked[0], "tools").Items()) offered.push_back(At(tool, "name").Text());
  EXPECT_EQ(offered, (std::vector<std::string>{"Read", "Edit", "Glob", "Grep", "TodoWrite",
                                               "mcp__estudio__donde_estoy"}));
  // The second request carries the prompt at 0, the assistant's tool call at 1 and the tool's
  // result at 2.
  const json::Value& messages = At(asked[1], "messages");
  EXPECT_EQ(At(messages.Items()[0], "content").Text(),
            "<juego>\nmapa 1, x 50, y 50\n</juego>\n\nsubí el golpe");
  const std::string result = json::Write(messages.Items()[2]).value_or("");
  EXPECT_NE(result.find("Estás en el mapa 1, x 50, y 50"), std::string::npos) << result;

  // The run's socket folder and mcp.json went with it; the brief and the skills stay for the next.
  EXPECT_TRUE(tmpEmpty());
  EXPECT_EQ(leftovers(), std::vector<int>{});
  EXPECT_TRUE(files::Exists(root() / "cache" / "studio" / "juego" / "CLAUDE.md"));
  // The token is nowhere in the clear.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root() / "config")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(files::Read(entry.path())->find(kToken.substr(7)), std::string::npos) << entry.path();
  }
}

TEST_F(AssistantTest, ARefusedFileBringsTwoMoreRunsThatResumeTheConversation) {
  setenv("ASSISTANT_WHOLE", "1", 1);
  const std::string edit = R"({"content": [{"type": "tool_use", "id": "e", "name": "Edit",
      "input": {"file_path": "rules/combat.toml", "old_string": "golpe", "new_string": "golpe "}}],
      "stop_reason": "tool_use"},
      {"content": [{"type": "text", "text": "Listo."}], "stop_reason": "end_turn"})";
  // Each copy is two replies, an Edit call and a closing text. Three runs use six of the eight;
  // the spare pair lets an unwanted fourth run show up in the count of prompts.
  model("[" + edit + "," + edit + "," + edit + "," + edit + "]");
  studio->Refuse = {"rules/combat.toml"};
  makeAgent({});
  ASSERT_TRUE(agent->Send("cambiá el golpe"));
  const std::vector<studio::Event> events = turnEvents();
  std::vector<json::Value> prompts;  // the first request of each run
  for (json::Value& r : requests()) {
    // A run opens with a prompt whose content is a plain string, while the request after a tool
    // call ends in a list of results. That tells the runs apart.
    if (At(At(r, "messages").Items().back(), "content").IsString()) prompts.push_back(std::move(r));
  }
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(At(prompts[0], "messages").Items().size(), 1u);
  const json::Value& second = At(prompts[1], "messages");
  EXPECT_EQ(second.Items().size(), 5u);  // the first run's four, resumed, and the new prompt
  EXPECT_TRUE(
      At(second.Items().back(), "content")
          .Text()
          .starts_with(
              "Studio intentó subir tus cambios al servidor y rechazó estos:\n\n- rules/combat.toml: "));
  // Without game tools the program is offered no relay.
  for (const json::Value& tool : At(prompts[0], "tools").Items()) {
    EXPECT_FALSE(At(tool, "name").Text().starts_with("mcp__")) << At(tool, "name").Text();
  }
  EXPECT_EQ(
      events[events.size() - 2].Text,
      "Quedaron cambios que el servidor rechazó; siguen en el espejo y se vuelven a intentar en el próximo "
      "pedido.");
}

TEST_F(AssistantTest, StopEndsTheProgramAndTheRelayWithinASecondAndStillUploads) {
  model(R"([
    {"content": [{"type": "tool_use", "id": "e", "name": "Edit",
                  "input": {"file_path": "rules/nuevo.toml", "old_string": "", "new_string": "x = 1\n"}}],
     "stop_reason": "tool_use"},
    {"content": [{"type": "tool_use", "id": "w", "name": "mcp__estudio__espera", "input": {}}],
     "stop_reason": "tool_use"}
  ])");
  // Atomic because the tool sets it while the test's thread polls it.
  std::atomic<bool> waiting = false;
  makeAgent(
      {whereAmI(),
       {.Name = "espera", .Input = "{}", .Run = [&waiting](const tasks::StopToken& stop, std::string_view) {
          waiting = true;
          while (!stop.Done()) std::this_thread::sleep_for(1ms);
          return Result<std::string>("terminé");
        }}});
  ASSERT_TRUE(agent->Send("esperá"));
  // Waits up to 30 seconds for the tool to be entered. By then the Edit scripted before it has
  // been made, so there is a change to upload after the stop.
  for (int i = 0; i < 3000 && !waiting; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(waiting);
  // Taken before Stop(), so the limit covers the stop, the upload and the wait for the last event.
  const auto stopped = std::chrono::steady_clock::now();
  agent->Stop();
  const std::vector<std::string> got = kinds(turnEvents());
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, clock::TestLimit(1s));
  // Guards the end() - 3 below, which needs at least three events.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()),
            (std::vector<std::string>{"status:Cortaste el turno; subo lo que haya cambiado hasta acá.",
                                      "sync:rules/nuevo.toml", "status:listo"}));
  EXPECT_EQ(studio->Files().at("rules/nuevo.toml"), "x = 1\n");
  EXPECT_TRUE(tmpEmpty());
  EXPECT_EQ(leftovers(), std::vector<int>{});
}

TEST_F(AssistantTest, TheStatusOfTheProgramFoundOnTheSearchPath) {
  makeAgent({});
  Result<studio::Status> status = agent->Status({});
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->Claude);
  EXPECT_EQ(status->Version, "0.9.3");
  // No token was set in this test, and the agent's home is the empty folder made in SetUp.
  EXPECT_EQ(status->Auth, "none");
  EXPECT_EQ(*agent->Program(), root() / "bin" / "claude");
}

}  // namespace
}  // namespace tarvik::agent
