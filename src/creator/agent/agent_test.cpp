#include "creator/agent/agent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "creator/agent/test_studio.h"
#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "platform/os/process.h"
#include "platform/os/script_testing.h"

namespace tarvik::agent {
namespace {

using namespace std::chrono_literals;

// A stand-in for the assistant program: it answers --version and the login check, and for a
// run records its arguments, environment and prompt, then sources the run's script (run1.sh,
// run2.sh...) in the mirror.
constexpr std::string_view kProgram = R"~(#!/bin/sh
here=$(dirname "$0")
case "$1" in
  --version) echo "2.1.7 (Claude Code)"; exit 0 ;;
  auth) echo '{"loggedIn": true}'; exit 0 ;;
esac
n=$(($(cat "$here/count" 2>/dev/null || echo 0) + 1))
echo $n > "$here/count"
for a in "$@"; do printf '%s\n' "$a"; done > "$here/args$n"
printf '%s' "${CLAUDE_CODE_OAUTH_TOKEN-unset}" > "$here/token$n"
printf '%s' "${CLAUDECODE-unset}" > "$here/inherited$n"
cat > "$here/prompt$n"
[ -f "$here/run$n.sh" ] && . "$here/run$n.sh"
exit 0
)~";

// Whether a process still runs: one that ended but that nobody reaped (an orphan whose new
// parent never waits) counts as ended.
bool Running(int pid) {
  if (!os::ProcessAlive(pid)) return false;
  std::ifstream stat(fmt::format("/proc/{}/stat", pid));
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close == std::string::npos || line.size() < close + 3 || line[close + 2] != 'Z';
}

const std::string kToken = std::string(kTokenPrefix) + "oat01-abcdefghijklmnopqrstuvwxyz";

class AgentTest : public files::TestFolder {
 protected:
  AgentTest() {
    studio->Put("rules/combat.toml", "golpe = 3\n");
    put("bin/claude", kProgram);
    std::filesystem::permissions(root() / "bin" / "claude", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(root() / "home");
    agent = Agent::Make({.Studio = studio,
                         .Mirror = root() / "espejo",
                         .Config = root() / "config" / "studio",
                         .Claude = root() / "bin" / "claude",
                         .Prepare = [this](const files::Path& folder) -> Result<void> {
                           ++prepared;
                           return WriteFile(folder / ".claude" / "skills" / "motor.md", "skill");
                         },
                         .Game = "Tierras",
                         .Bridge = {"/bin/true", "studio-mcp"},
                         .Temp = root(),
                         .SecretService = false,
                         .Home = root() / "home"});
  }
  ~AgentTest() override { agent->Close(); }
  // The stand-in is a shell script: a system that cannot start one has nothing to test here.
  void SetUp() override {
    if (const auto& refused = os::testing::ScriptsRefused()) GTEST_SKIP() << *refused;
  }

  void script(int run, std::string_view text) { put(fmt::format("bin/run{}.sh", run), text); }
  std::string recorded(std::string_view name) {
    auto read = files::Read(root() / "bin" / name);
    return read ? *read : "<none>";
  }
  std::vector<studio::Event> turnEvents(int64_t after = 0) {
    std::vector<studio::Event> all = TurnEvents(*agent, after);
    EXPECT_TRUE(!all.empty() && all.back().Text == "listo") << "the turn did not end";
    return all;
  }
  static std::vector<std::string> kinds(const std::vector<studio::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.Kind + ":" + (e.Path.empty() ? e.Text : e.Path));
    return out;
  }

  std::shared_ptr<TestStudio> studio = std::make_shared<TestStudio>();
  int prepared = 0;
  std::shared_ptr<Agent> agent;
};

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) out += std::string(l) + "\n";
  return out;
}

TEST_F(AgentTest, ATurnBringsTheMirrorDownRunsTheProgramAndUploads) {
  ASSERT_TRUE(agent->SetToken(kToken));
  script(1, R"~(
echo '{"type":"system","subtype":"init","session_id":"conv-1"}'
echo 'esto no es JSON'
echo '{"type":"assistant","message":{"content":[{"type":"text","text":"  "},{"type":"tool_use","name":"Edit","input":{"file_path":"'"$PWD"'/rules/combat.toml"}},{"type":"text","text":"Subí el golpe."}]}}'
sed -i 's/golpe = 3/golpe = 4/' rules/combat.toml
echo '{"type":"result","subtype":"success","num_turns":3,"duration_ms":62000,"total_cost_usd":0.126,"result":"ok"}'
)~");
  ASSERT_TRUE(agent->Ask("  subí el golpe  ", "mapa 1, x 50, y 50"));
  const std::vector<studio::Event> events = turnEvents();
  ASSERT_EQ(kinds(events),
            (std::vector<std::string>{"user:subí el golpe", "status:Trayendo los archivos del juego…",
                                      "tool:rules/combat.toml", "assistant:Subí el golpe.",
                                      "result:3 turnos · 1m2s · US$0.13", "sync:rules/combat.toml",
                                      "status:listo"}));
  EXPECT_EQ(events[2].Tool, "Edit");
  EXPECT_EQ(events[5].Text, "aplicado en vivo");
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].Seq, int64_t(i + 1));
  EXPECT_EQ(studio->Files().at("rules/combat.toml"), "golpe = 4\n");
  EXPECT_EQ(recorded("prompt1"), "<juego>\nmapa 1, x 50, y 50\n</juego>\n\nsubí el golpe");
  EXPECT_EQ(recorded("token1"), kToken);
  EXPECT_EQ(prepared, 1);
  auto brief = files::Read(root() / "espejo" / "CLAUDE.md");
  ASSERT_TRUE(brief);
  EXPECT_TRUE(brief->starts_with("# Tarvik Studio: Tierras\n"));
  // No tools set: no bridge, and no resume on a first turn.
  const std::string args =
      Lines({"-p", "--output-format", "stream-json", "--verbose", "--permission-mode", "dontAsk",
             "--strict-mcp-config", "--allowedTools", "Read(./**),Edit(./**),Glob(./**),Grep(./**),TodoWrite",
             "--disallowedTools",
             "Bash,WebFetch,WebSearch,NotebookEdit,Task,KillShell,BashOutput,Edit(./.claude/**),"
             "Edit(./CLAUDE.md)",
             "--setting-sources", "project", "--append-system-prompt"});
  EXPECT_EQ(recorded("args1"), args + std::string(SystemPrompt()) + "\n");

  // The next turn resumes the conversation, and offers the game tools through a bridge that
  // lives only as long as the run.
  agent->SetTools({{.Name = "donde_estoy", .Run = [](const tasks::StopToken&, std::string_view) {
                      return Result<std::string>("acá");
                    }}});
  script(2, R"~(cat "$(sed -n '/--mcp-config/{n;p}' "$here/args2")" > "$here/mcp2")~");
  ASSERT_TRUE(agent->Send("otra cosa"));
  const int64_t last = events.back().Seq;
  turnEvents(last);
  const std::string second = recorded("args2");
  EXPECT_TRUE(second.ends_with("\n--resume\nconv-1\n")) << second;
  EXPECT_NE(second.find("TodoWrite,mcp__estudio__*\n"), std::string::npos);
  EXPECT_NE(recorded("mcp2").find("studio-mcp"), std::string::npos);
  EXPECT_EQ(recorded("prompt2"), "otra cosa");
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    if (entry.is_directory() && entry.path().filename() != "bin" && entry.path().filename() != "home" &&
        entry.path().filename() != "espejo" && entry.path().filename() != "config") {
      left.push_back(entry.path());
    }
  }
  EXPECT_TRUE(left.empty()) << left.front();

  // The token is never written in the clear, and the variables of an enclosing session go.
  auto saved = files::Read(agent->TokenFile());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->find("abcdefghijklmnop"), std::string::npos);
  EXPECT_EQ(agent->Token(), kToken);
}

TEST_F(AgentTest, RefusedFilesBringAtMostTwoMoreRuns) {
  studio->Refuse = {"rules/combat.toml"};
  const std::string edit = R"~(
echo '{"type":"system","session_id":"conv-9"}'
echo "# $(cat "$here/count")" >> rules/combat.toml
)~";
  for (int run = 1; run <= 4; ++run) script(run, edit);
  ASSERT_TRUE(agent->Send("cambiá el combate"));
  const std::vector<studio::Event> events = turnEvents();
  EXPECT_EQ(recorded("count"), "3\n");
  const std::string rejection = "- rules/combat.toml: rules/combat.toml: no me gusta";
  EXPECT_EQ(recorded("prompt2"),
            "Studio intentó subir tus cambios al servidor y rechazó estos:\n\n" + rejection +
                "\n\nCorregilos (los archivos rechazados siguen como los dejaste) y contame "
                "qué cambiaste.");
  EXPECT_EQ(recorded("args1").find("--resume"), std::string::npos);
  EXPECT_TRUE(recorded("args2").ends_with("--resume\nconv-9\n"));
  int asked = 0;
  for (const auto& e : events)
    asked += e.Text == "El servidor rechazó cambios: le pido a Claude que los corrija.";
  EXPECT_EQ(asked, 2);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(
      events[events.size() - 2].Text,
      "Quedaron cambios que el servidor rechazó; siguen en el espejo y se vuelven a intentar en el próximo "
      "pedido.");
  EXPECT_TRUE(events[events.size() - 3].Failed);
}

// An upload that fails as a whole (here the record cannot be saved) reports that error alone,
// with no line for the files it got through, and asks the program again with the error's text.
TEST_F(AgentTest, AnUploadThatFailsAsAWholeIsOneRejection) {
  const std::string edit = R"~(
echo "# $(cat "$here/count")" >> rules/combat.toml
rm -rf .studio/synced.json && mkdir -p .studio/synced.json
)~";
  for (int run = 1; run <= 3; ++run) script(run, edit);
  ASSERT_TRUE(agent->Send("cambiá el combate"));
  const std::vector<studio::Event> events = turnEvents();
  EXPECT_EQ(recorded("count"), "3\n");
  std::vector<std::string> failures;
  for (const auto& e : events) {
    EXPECT_NE(e.Kind, "sync") << e.Path;
    constexpr std::string_view kFailed = "No se pudieron subir los cambios: ";
    if (e.Kind == "error" && e.Text.starts_with(kFailed)) failures.push_back(e.Text.substr(kFailed.size()));
  }
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(recorded("prompt2"), "Studio intentó subir tus cambios al servidor y rechazó estos:\n\n" +
                                     failures[0] +
                                     "\n\nCorregilos (los archivos rechazados siguen como los dejaste) y "
                                     "contame qué cambiaste.");
}

TEST_F(AgentTest, StopEndsTheProgramAndAllItStartedAndStillUploads) {
  script(1, R"~(
echo "x = 1" > rules/nuevo.toml
sleep 60 &
echo $! > "$here/child"
echo '{"type":"assistant","message":{"content":[{"type":"text","text":"empiezo"}]}}'
sleep 60
)~");
  ASSERT_TRUE(agent->Send("algo largo"));
  for (int i = 0; i < 500 && recorded("child") == "<none>"; ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(50ms);
  const auto stopped = std::chrono::steady_clock::now();
  agent->Stop();
  const std::vector<studio::Event> events = turnEvents();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 1s);
  const int child = std::stoi(recorded("child"));
  for (int i = 0; i < 100 && Running(child); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(Running(child));
  const std::vector<std::string> got = kinds(events);
  const std::vector<std::string> tail(got.end() - 3, got.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"status:Cortaste el turno; subo lo que haya cambiado hasta acá.",
                                            "sync:rules/nuevo.toml", "status:listo"}));
  EXPECT_EQ(recorded("count"), "1\n");  // a stopped turn never reruns
  EXPECT_EQ(studio->Files().at("rules/nuevo.toml"), "x = 1\n");
}

TEST_F(AgentTest, AFailingRunIsReportedWithItsErrorAndTheTurnStillUploads) {
  script(1, "echo 'se rompió todo' >&2; exit 3");
  ASSERT_TRUE(agent->Send("hola"));
  const std::vector<std::string> got = kinds(turnEvents());
  EXPECT_EQ(got, (std::vector<std::string>{"user:hola", "status:Trayendo los archivos del juego…",
                                           "error:Claude Code terminó con un error: se rompió todo",
                                           "status:listo"}));
  // A failure after a result line is no error.
  script(
      2,
      R"~(echo '{"type":"result","is_error":true,"subtype":"error_max_turns","result":"me pasé","num_turns":1}'; exit 1)~");
  ASSERT_TRUE(agent->Send("hola"));
  const std::vector<std::string> second = kinds(turnEvents(4));
  EXPECT_EQ(second[2], "error:error_max_turns me pasé");
  EXPECT_TRUE(second[3].starts_with("result:1 turnos · ")) << second[3];
  EXPECT_EQ(second[4], "status:listo");
}

TEST_F(AgentTest, ADownloadFailureEndsTheTurnBeforeTheProgramRuns) {
  studio->Refuse.clear();
  auto broken = std::make_shared<TestStudio>();
  broken->Put("../x.toml", "");
  agent = Agent::Make({.Studio = nullptr, .Mirror = root() / "espejo", .Claude = root() / "bin" / "claude"});
  ASSERT_TRUE(agent->Send("hola"));
  const std::vector<std::string> got = kinds(turnEvents());
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(got[2].starts_with("error:No se pudieron traer los archivos: ")) << got[2];
  EXPECT_EQ(recorded("count"), "<none>");
}

TEST_F(AgentTest, RequestsRefused) {
  EXPECT_EQ(agent->Send("   ").error().Text(), kNoMessage);
  script(1, "sleep 2");
  ASSERT_TRUE(agent->Send("uno"));
  EXPECT_EQ(agent->Send("dos").error().Text(), kBusy);
  EXPECT_EQ(agent->Send(" ").error().Text(), kNoMessage);
  EXPECT_EQ(agent->Reset().error().Text(), kBusy);
  agent->Stop();
  turnEvents();
  auto missing =
      Agent::Make({.Mirror = root() / "espejo", .Claude = root() / "no-está", .Home = root() / "home"});
  EXPECT_EQ(missing->Send("hola").error().Text(), kNoProgram);
  EXPECT_FALSE(missing->Program());
}

TEST_F(AgentTest, TheEventLogKeepsTheLast2000AndItsCountAcrossReset) {
  const std::string line = R"({"type":"assistant","message":{"content":[{"type":"text","text":"a"}]}})";
  for (int i = 0; i < 2001; ++i) agent->Line(line, 0);
  Result<studio::Events> all = agent->Events({}, 0, 0);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->List.size(), 2000u);
  EXPECT_EQ(all->List.front().Seq, 2);
  EXPECT_EQ(all->List.back().Seq, 2001);
  EXPECT_TRUE(agent->Events({}, 2001, 0)->List.empty());
  ASSERT_TRUE(agent->Reset());
  EXPECT_TRUE(agent->Events({}, 0, 0)->List.empty());
  // A waiter wakes on the next event.
  std::thread later([&] {
    std::this_thread::sleep_for(50ms);
    agent->Line(line, 0);
  });
  const auto asked = std::chrono::steady_clock::now();
  Result<studio::Events> woke = agent->Events({}, 0, 10 * clock::kSecond);
  later.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
  ASSERT_EQ(woke->List.size(), 1u);
  EXPECT_EQ(woke->List[0].Seq, 2002);
  // And on its context's end.
  tasks::StopSource stop;
  std::thread stopping([&] {
    std::this_thread::sleep_for(50ms);
    stop.Stop();
  });
  EXPECT_TRUE(agent->Events(stop.Token(), 2002, 10 * clock::kSecond)->List.empty());
  stopping.join();
}

TEST_F(AgentTest, OutputLinesBecomeEvents) {
  struct Case {
    std::string line, want;
  };
  const std::string mirror = files::ToUtf8(root() / "espejo");
  const std::vector<Case> cases = {
      {R"({"type":"result","num_turns":2,"duration_ms":0})", "result:2 turnos · 0s"},
      {R"({"type":"result","num_turns":1,"duration_ms":3723000,"total_cost_usd":0})",
       "result:1 turnos · 1h2m3s"},
      {R"({"type":"result","num_turns":1,"duration_ms":4500,"total_cost_usd":1.5})",
       "result:1 turnos · 5s · US$1.50"},
      {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read","input":{"file_path":")" +
           mirror + R"(/scripts/a.lua"}}]}})",
       "tool:scripts/a.lua"},
      {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read","input":{"file_path":"/etc/passwd"}}]}})",
       "tool:/etc/passwd"},
      {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Grep","input":{"pattern":"golpe","path":"rules"}}]}})",
       "tool:rules"},
      {R"({"type":"user","message":{"content":[{"type":"text","text":"no"}]}})", ""},
  };
  int64_t after = 0;
  const clock::SystemMonotonic clock;
  for (const Case& c : cases) {
    agent->Line(c.line, clock.Now());
    const std::vector<studio::Event> got = agent->Events({}, after, 0)->List;
    if (!got.empty()) after = got.back().Seq;
    EXPECT_EQ(got.empty() ? "" : kinds(got).back(), c.want) << c.line;
  }
  const studio::Event grep = agent->ToolEvent("Grep", R"({"pattern":"golpe"})");
  EXPECT_EQ(grep.Text, "golpe");
  EXPECT_EQ(agent->ToolEvent("Glob", "not json").Path, "");
}

TEST_F(AgentTest, TheTokenAndTheStatus) {
  const std::string nineteen = std::string(kTokenPrefix) + "abcdefghijklmnopqrs";
  EXPECT_EQ(agent->SetToken(nineteen).error().Text(),
            "eso no parece un token de Claude: claude setup-token da uno que empieza con sk-ant-");
  EXPECT_EQ(agent->SetToken(kToken + "!").error().Text(), agent->SetToken(nineteen).error().Text());
  EXPECT_TRUE(agent->SetToken(""));  // none there: still fine
  Result<studio::Status> status = agent->Status({});
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->Claude);
  EXPECT_EQ(status->Version, "2.1.7");
  EXPECT_EQ(status->Auth, "login");
  ASSERT_TRUE(agent->SetToken("  " + kToken + "\n"));
  EXPECT_EQ(agent->Status({})->Auth, "token");  // checked again within the minute
  EXPECT_EQ(std::filesystem::status(agent->TokenFile()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A plain token, as earlier files held it, reads as it is.
  ASSERT_TRUE(files::WriteReplace(agent->TokenFile(), R"({"token":")" + kToken + R"("})"));
  EXPECT_EQ(agent->Token(), kToken);
  ASSERT_TRUE(agent->SetToken(""));
  EXPECT_FALSE(files::Exists(agent->TokenFile()));
  EXPECT_EQ(agent->Token(), "");
}

TEST(Texts, TheBriefAndThePromptCarryEveryToolAndHeading) {
  const std::string brief = Brief("");
  EXPECT_TRUE(brief.starts_with("# Tarvik Studio: este juego\n"));
  EXPECT_NE(brief.find("editables de este juego."), std::string::npos);
  for (const char* heading : {"## Qué hay", "## El borrador", "## El juego, en vivo", "## Cómo trabajar"}) {
    EXPECT_NE(brief.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  }
  for (const char* name : {"donde_estoy",
                           "pedir_seleccion",
                           "ir_a",
                           "mapa_leer",
                           "mapa_pintar",
                           "mapa_bloquear",
                           "mapa_poner_criatura",
                           "mapa_poner_objeto",
                           "mapa_salida",
                           "mapa_info",
                           "mapa_terreno",
                           "sacar",
                           "prefab_buscar",
                           "mapa_prefab",
                           "cerca",
                           "forzar",
                           "mapa_trazo",
                           "desde",
                           "hasta",
                           "cerrado",
                           "aberturas",
                           "mapa_relleno",
                           "mapa_ver",
                           "mapa_restaurar",
                           "graficos_buscar",
                           "api-servidor",
                           "api-cliente",
                           "crear-mapas",
                           "rules/*.toml",
                           "scripts/**/*.lua",
                           "server/data.json",
                           "client/**/*.luau",
                           "ui/*.toml",
                           "text/*.toml"}) {
    EXPECT_NE(brief.find(std::string("`") + name + "`"), std::string::npos) << name;
  }
  EXPECT_NE(brief.find("**Diradi 1**"), std::string::npos);
  EXPECT_NE(Brief("Tierras").find("editables de Tierras."), std::string::npos);
  const std::string_view prompt = SystemPrompt();
  for (const char* piece :
       {"Diradi 1", "<juego>", "</juego>", "mcp__estudio__*", "donde_estoy", "pedir_seleccion", "ir_a",
        "mapa_prefab", "prefab_buscar", "mapa_trazo", "mapa_relleno", "mapa_terreno", "graficos_buscar",
        "mapa_pintar", "mapa_ver", "mapa_restaurar", "Leé CLAUDE.md antes de empezar.\n",
        "No tenés terminal: usá solo las herramientas de archivos y las del juego.\n",
        "Respondé siempre en castellano rioplatense y al final decí en una línea qué cambiaste.\n"}) {
    EXPECT_NE(prompt.find(piece), std::string_view::npos) << piece;
  }
  EXPECT_TRUE(prompt.ends_with("qué cambiaste.\n"));
}

}  // namespace
}  // namespace tarvik::agent
