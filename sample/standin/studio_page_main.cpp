// The studio's web page against the stand-in: a game server with its editor on a copy of the
// sample base, a game master's link to it with the studio's carrier, and the page's server over
// that carrier, opened in the system browser through the program's own opener (so the key is
// on no command line). The assistant is a small scripted one whose state standard input sets:
//   missing | present | auth none|login|token | quit
// A turn it is asked for reads, edits rules/intervals.toml through the carrier and reports it,
// over about a second, so that a page can watch it run and stop it.
//
// With --assistant, the assistant is the real driver instead: it runs the assistant program found
// on the search path, with game tools of its own (a fixed "donde_estoy", as there is no game
// screen, and "espera", which waits to be cancelled) behind the given program's relay mode, over
// a mirror in the work folder.
//
//   studio_page_main <work folder> [--assistant <program with the studio-mcp mode>]
// prints "ready" when the page has been opened, and "closed" when it is gone.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "creator/agent/agent.h"
#include "creator/gametools/tools.h"
#include "creator/studio/agent.h"
#include "creator/studio/remote.h"
#include "creator/web/server.h"
#include "foundation/json/json.h"
#include "game/clientcore/link.h"
#include "sample/base.h"
#include "sample/standin/standin.h"
#include "wire/identity/identity.h"
#include "wire/transport/dial.h"

namespace tarvik::standin {
namespace {

using namespace std::chrono_literals;

struct Carrier final : studio::assist::Caller {
  studio::Remote* remote;
  Result<std::string> Call(const tasks::StopToken& context, std::string_view request) override {
    return remote->Call(context, request);
  }
};

class ScriptedAgent final : public studio::StudioAgent {
 public:
  explicit ScriptedAgent(std::shared_ptr<studio::assist::Caller> studio) : studio_(std::move(studio)) {}
  ~ScriptedAgent() override {
    Stop();
    if (turn_.joinable()) turn_.join();
  }

  void Set(std::string_view line) {
    std::lock_guard lock(mu_);
    if (line == "missing") claude_ = false;
    if (line == "present") claude_ = true;
    if (line.starts_with("auth ")) auth_ = std::string(line.substr(5));
  }

  Result<void> Ask(std::string_view text, std::string_view) override {
    if (text.empty()) return Fail("El mensaje está vacío.");
    std::unique_lock lock(mu_);
    if (!claude_) return Fail("Claude Code no está instalado en esta computadora.");
    if (running_) return Fail("Claude todavía está trabajando en el pedido anterior");
    running_ = true;
    stop_ = false;
    emit({.Kind = "user", .Text = std::string(text)});
    lock.unlock();
    if (turn_.joinable()) turn_.join();
    turn_ = std::thread([this] { run(); });
    return {};
  }

  Result<studio::Events> Events(const tasks::StopToken& context, int64_t after, clock::Nanos wait) override {
    std::unique_lock lock(mu_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(wait);
    for (;;) {
      studio::Events out{.Running = running_};
      for (const studio::Event& e : log_) {
        if (e.Seq > after) out.List.push_back(e);
      }
      if (!out.List.empty() || wait <= 0 || context.Done() || std::chrono::steady_clock::now() >= until)
        return out;
      changed_.wait_for(lock, 50ms);
    }
  }

  Result<void> Reset() override {
    std::lock_guard lock(mu_);
    if (running_) return Fail("Claude todavía está trabajando en el pedido anterior");
    log_.clear();
    return {};
  }

  Result<void> SetToken(std::string_view token) override {
    std::lock_guard lock(mu_);
    if (token.empty()) {
      auth_ = "none";
      return {};
    }
    if (!token.starts_with("sk-ant-")) return Fail("Eso no parece un token de Claude: empieza con sk-ant-");
    auth_ = "token";
    return {};
  }

  void SetTools(std::vector<studio::Tool>) override {}

  Result<studio::Status> Status(const tasks::StopToken&) override {
    std::lock_guard lock(mu_);
    return studio::Status{
        .Claude = claude_, .Version = claude_ ? "2.1.0" : "", .Auth = auth_, .Running = running_};
  }

  void Stop() override {
    std::lock_guard lock(mu_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  void emit(studio::Event event) {
    event.Seq = ++seq_;
    log_.push_back(std::move(event));
    changed_.notify_all();
  }

  // Sleeps, unless stopped; false when stopped.
  bool pause(std::chrono::milliseconds how) {
    std::unique_lock lock(mu_);
    return !changed_.wait_for(lock, how, [this] { return stop_; });
  }

  void say(studio::Event event) {
    std::lock_guard lock(mu_);
    emit(std::move(event));
  }

  void run() {
    const std::string path = "rules/intervals.toml";
    say({.Kind = "status", .Text = "Bajando los archivos del juego…"});
    bool stopped = !pause(900ms);
    if (!stopped) {
      say({.Kind = "tool", .Tool = "Read", .Path = path});
      stopped = !pause(900ms);
    }
    if (!stopped) {
      say({.Kind = "assistant",
           .Text = "## Cambio\nSubo **move_ms** a `260`:\n- camina un poco más lento\n- nada más "
                   "cambia\n\n```toml\nmove_ms = 260\n```"});
      say({.Kind = "tool", .Tool = "Edit", .Path = path});
      stopped = !pause(900ms);
    }
    if (!stopped) {
      std::string outcome = "aplicado en vivo";
      bool failed = false;
      Result<std::string> config = studio_->Call({}, R"({"op":"config"})");
      std::string sha;
      if (config) {
        auto value = json::Parse(*config);
        if (value) {
          if (const json::Value* list = value->Find("config")) {
            for (const json::Value& file : list->Items()) {
              const json::Value* p = file.Find("path");
              if (p && p->Text() == path) sha = file.Find("sha256")->Text();
            }
          }
        }
      }
      json::Value set = json::Value::Object({{"op", json::Value::String("set")},
                                             {"path", json::Value::String(path)},
                                             {"key", json::Value::String("move_ms")},
                                             {"value", json::Value::String("260")},
                                             {"sha256", json::Value::String(sha)}});
      Result<std::string> reply = studio_->Call({}, json::Write(set).value_or("{}"));
      if (!reply || reply->find("\"ok\":true") == std::string::npos) {
        outcome = "No se pudo subir: " + (reply ? *reply : reply.error().Text());
        failed = true;
      }
      say({.Kind = "sync", .Text = outcome, .Path = path, .Failed = failed});
      say({.Kind = "result", .Text = "Listo: 1 archivo cambiado."});
    } else {
      say({.Kind = "status", .Text = "Cortaste el turno; subo lo que haya cambiado hasta acá."});
    }
    std::lock_guard lock(mu_);
    running_ = false;
    emit({.Kind = "status", .Text = "listo"});
  }

  std::shared_ptr<studio::assist::Caller> studio_;
  std::mutex mu_;
  std::condition_variable changed_;
  std::vector<studio::Event> log_;
  int64_t seq_ = 0;
  bool claude_ = true, running_ = false, stop_ = false;
  std::string auth_ = "login";
  std::thread turn_;
};

// Where the harness's game master stands, as the game's own tool would tell it.
constexpr std::string_view kHere =
    R"({"modo_estudio":true,"mapa":1,"nombre_mapa":"Pueblo","x":50,"y":50,"mira":"norte"})";

std::shared_ptr<agent::Agent> realAgent(const files::Path& work,
                                        std::shared_ptr<studio::assist::Caller> carrier,
                                        const std::string& relay) {
  auto made = agent::Agent::Make(
      {.Studio = std::move(carrier),
       .Mirror = work / "mirror",
       .Config = work / "config",
       .Prepare = [](const files::Path& folder) { return gametools::Skills(gametools::OwnSkills(), folder); },
       .Game = "Pueblo",
       .Bridge = {relay, "studio-mcp"},
       .Temp = work / "tmp",
       .SecretService = false,
       .Home = work / "home"});
  made->SetTools(
      {{.Name = "donde_estoy",
        .Description = "Dónde está el GM ahora y qué tiene cerca.",
        .Input = R"({"type":"object","properties":{}})",
        .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(kHere); }},
       // A tool that answers only when its call is cancelled, for stopping a run midway.
       {.Name = "espera",
        .Description = "Espera a que la corten.",
        .Input = R"({"type":"object","properties":{}})",
        .Run = [](const tasks::StopToken& context, std::string_view) -> Result<std::string> {
          while (!context.Done()) (void)context.Sleep(10 * clock::kMillisecond);
          return std::string("cortada");
        }}});
  return made;
}

int run(const files::Path& work, const std::string& relay) {
  std::filesystem::remove_all(work / "base");
  std::filesystem::create_directories(work);
  const sample::World world = sample::MakeWorld();
  auto base = sample::MakeBase(world);
  if (!base || !base->Write(work / "base")) {
    std::cerr << "cannot write the sample base\n";
    return 1;
  }
  clock::SystemWall wall;
  crypto::KeyPair issuer = *crypto::GenerateKeyPair();
  Options options;
  options.Folder = work / "server";
  options.Issuer = issuer.Public;
  options.ServerID = "ferrow";
  options.Content = {.Base = "ferrow", .Hash = "sample"};
  options.Accounts = {{"gm", {"Gm"}}};
  options.GameMasters = {"gm"};
  options.Studio = true;
  options.Editing = {.Base = work / "base", .State = work / "state", .Direct = true};
  auto server = Server::Start(std::move(options), wall);
  if (!server) {
    std::cerr << server.error().Text() << "\n";
    return 1;
  }
  auto conn = transport::Dial((*server)->Address(), transport::PinFile{.Path = work / "pins"});
  if (!conn) return std::cerr << conn.error().Text() << "\n", 1;
  auto link = clientcore::Link::Greet(std::move(*conn), {.Base = "ferrow", .Hash = "sample"});
  if (!link) return std::cerr << link.error().Text() << "\n", 1;
  const auto issued = std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall.Now().UnixNanos));
  auto ticket = identity::Issue(issuer.Private, "gm", "Gm", "ferrow", (*server)->KeyFingerprint(), issued);
  if (!ticket || !(*link)->Authenticate(*ticket)) return std::cerr << "cannot sign in\n", 1;
  studio::Remote remote;
  remote.Send = [l = link->get()](protocol::MessageRef m) { return l->Send(m); };
  (*link)->OnStudio([deliver = remote.Handler()](const protocol::Message& m) {
    if (const auto* part = m.As<protocol::StudioReply>()) deliver(*part);
  });
  auto carrier = std::make_shared<Carrier>();
  carrier->remote = &remote;
  auto scripted = std::make_shared<ScriptedAgent>(carrier);
  std::shared_ptr<agent::Agent> real;
  if (!relay.empty()) {
    std::filesystem::create_directories(work / "tmp");
    std::filesystem::create_directories(work / "home");
    real = realAgent(work, carrier, relay);
  }
  std::shared_ptr<studio::StudioAgent> agent = real;
  if (!real) agent = scripted;
  auto page = web::Server::Start(carrier, agent);
  if (!page) return std::cerr << page.error().Text() << "\n", 1;
  if (auto opened = web::Open((*page)->URL()); !opened) return std::cerr << opened.error().Text() << "\n", 1;
  std::cout << "ready " << (*page)->Host() << std::endl;
  for (std::string line; std::getline(std::cin, line) && line != "quit";) {
    scripted->Set(line);
    std::cout << "ok" << std::endl;
  }
  (*page)->Close();
  if (real) real->Close();
  std::cout << "closed" << std::endl;
  return 0;
}

}  // namespace
}  // namespace tarvik::standin

int main(int argc, char** argv) {
  const bool real = argc == 4 && std::string_view(argv[2]) == "--assistant";
  if (argc != 2 && !real) {
    std::cerr << "usage: studio_page <work folder> [--assistant <program>]\n";
    return 2;
  }
  return tarvik::standin::run(tarvik::files::FromUtf8(argv[1]), real ? argv[3] : "");
}
