// The tool bridge end to end: a real host in this process with tools that record what reaches
// them, and on the other side the real `skarnclient studio-mcp`, started from the mcp.json the
// host wrote, by the MCP client SDK and by raw lines that the SDK would never send.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "creator/bridge/host.h"
#include "creator/bridge/lines.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "platform/net/errors.h"
#include "platform/os/process.h"

namespace tarvik::bridge {
namespace {

using namespace std::chrono_literals;

// Server, Servers and Config mirror the nesting of mcp.json: {"mcpServers":{"estudio":{"command",
// "args", "env"}}}. Each Fields pairs a JSON key with its member for json::Decode<Config> in
// SetUp.
struct Server {
  std::string Command;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Env;
  static constexpr auto Fields(auto& f) {
    return f("command", &Server::Command), f("args", &Server::Args), f("env", &Server::Env);
  }
};
struct Servers {
  Server Estudio;
  static constexpr auto Fields(auto& f) { return f("estudio", &Servers::Estudio); }
};
struct Config {
  Servers McpServers;
  static constexpr auto Fields(auto& f) { return f("mcpServers", &Config::McpServers); }
};

// Each test gets a host of its own. The tools count into the fixture through the captured this,
// and the test bodies wait on those counts to learn what has reached the host.
class McpTest : public files::TestFolder {
 protected:
  void SetUp() override {
    // Three of these must be refused: the name with a space, the name of 65 characters and the
    // second eco. The first test expects one log line for each, in the order of this list.
    std::vector<studio::Tool> tools = {
        {.Name = "eco",
         .Description = "repite lo que recibe",
         .Input = R"({"properties":null,"required":["texto"]})",
         .Run = [](const tasks::StopToken&,
                   std::string_view input) { return Result<std::string>(std::string(input)); }},
        {.Name = "imagen",
         .Input = "no es json",
         .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(""); },
         .Show =
             [](const tasks::StopToken&, std::string_view) {
               // The image bytes hold a zero and 0xff, which is never valid in UTF-8, so they
               // arrive intact only if they are not handled as plain text.
               return Result<std::vector<studio::Content>>(std::vector<studio::Content>{
                   {.Text = "el mapa"}, {.Image = {0x89, 'P', 'N', 'G', 0, 0xff}, .MIME = "image/png"}});
             }},
        {.Name = "falla",
         .Run = [](const tasks::StopToken&, std::string_view) -> Result<std::string> {
           return Fail("no hay mapa 9");
         }},
        {.Name = "espera",
         .Run =
             [this](const tasks::StopToken& stop, std::string_view) {
               // Counted before the loop: once a test sees the number rise, the call is running,
               // and what the test sends next meets a live call. The stop token is the only way
               // out of the loop.
               ++started_;
               while (!stop.Done()) std::this_thread::sleep_for(1ms);
               ++stopped_;
               return Result<std::string>("terminó");
             }},
        {.Name = "paradas",
         .Run = [this](const tasks::StopToken&,
                       std::string_view) { return Result<std::string>(std::to_string(stopped_.load())); }},
        {.Name = "con espacio",
         .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(""); }},
        {.Name = std::string(65, 'a'),
         .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(""); }},
        {.Name = "eco",
         .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>("otro"); }},
    };
    auto host = Host::Open(std::move(tools), {.Log =
                                                  [this](std::string_view line) {
                                                    const std::lock_guard lock(mutex_);
                                                    logged_.emplace_back(line);
                                                  },
                                              .Temp = root()});
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the bodies use
    // host_, config_ and server_ without checking them.
    ASSERT_TRUE(host) << host.error().Text();
    host_ = std::move(*host);
    auto written = host_->WriteConfig(std::vector<std::string>{SKARNCLIENT, "studio-mcp"});
    ASSERT_TRUE(written) << written.error().Text();
    config_ = *written;
    auto read =
        files::Read(config_).and_then([](const std::string& text) { return json::Decode<Config>(text); });
    ASSERT_TRUE(read) << read.error().Text();
    server_ = read->McpServers.Estudio;
  }

  // The relay as the assistant program starts it: our environment with the configuration's.
  os::Command relay(const std::map<std::string, std::string>& env) const {
    // The configuration's variables go over our own, so a test changes the relay's token just by
    // passing another map.
    std::vector<std::string> environment = os::Environment();
    for (const auto& [name, value] : env) environment = os::WithVariable(std::move(environment), name, value);
    return {.program = server_.Command,
            .args = server_.Args,
            .environment = std::move(environment),
            .input = os::Redirect::Pipe(),
            .output = os::Redirect::Pipe(),
            .error = os::Redirect::Pipe()};
  }

  std::vector<std::string> logged() {
    const std::lock_guard lock(mutex_);
    return logged_;
  }

  std::unique_ptr<Host> host_;
  files::Path config_;
  Server server_;
  // Both count calls of espera alone: started_ on entry, stopped_ once the stop was seen. Their
  // difference is the number of calls still running.
  std::atomic<int> started_{0}, stopped_{0};
  std::mutex mutex_;
  std::vector<std::string> logged_;
};

// The relay's output, a line at a time; "EOF" at its end.
class Output {
 public:
  // The deadline is set once, for all reads together: an answer that never comes turns into a
  // failed comparison after 30 s instead of a hang.
  explicit Output(net::Stream& stream) : lines_(stream, 4 * kMaxLine) {
    (void)stream.SetReadDeadline(net::After(30s));
  }
  std::string next() {
    auto line = lines_.Next();
    if (!line) return line.error().Is(kEndOfStream) ? "EOF" : line.error().Text();
    return *line;
  }

 private:
  Lines lines_;
};

TEST_F(McpTest, TheClientSdkReachesTheToolsThroughTheRealRelay) {
  ASSERT_TRUE(files::IsFolder(files::FromUtf8(NPM_FOLDER) / "node_modules" / "@modelcontextprotocol" / "sdk"))
      << "the MCP client SDK is not installed: run scripts/deps.sh";
  EXPECT_EQ(server_.Command, SKARNCLIENT);
  EXPECT_EQ(server_.Args, std::vector<std::string>{"studio-mcp"});
  std::vector<std::string> environment = os::WithVariable(os::Environment(), "TARVIK_NPM", NPM_FOLDER);
  auto ran = os::Run({.program = NODE_PROGRAM,
                      .args = {MCP_CLIENT, files::ToUtf8(config_)},
                      .environment = std::move(environment)},
                     {.time = std::chrono::milliseconds(120'000)});
  ASSERT_TRUE(ran) << ran.error().Text();
  EXPECT_TRUE(ran->exit.Success()) << ran->exit.Text() << "\n" << ran->out << ran->err;
  EXPECT_EQ(ran->out, "mcp: all checks passed\n");
  // The client's run must start espera once and get it stopped; a call left running would show as
  // 1 and 0.
  EXPECT_EQ(started_.load(), 1);
  EXPECT_EQ(stopped_.load(), 1);
  const std::vector<std::string> leftOut = {
      R"(studio bridge: tool "con espacio" left out)",
      fmt::format(R"(studio bridge: tool "{}" left out)", std::string(65, 'a')),
      R"(studio bridge: tool "eco" left out)"};
  EXPECT_EQ(logged(), leftOut);  // and no connection without the token
  const files::Path folder = host_->Folder();
  ASSERT_TRUE(host_->Close());
  EXPECT_FALSE(files::Exists(folder));
}

// One relay serves the whole test, so the order of the steps counts: each step reads just the
// lines it caused, and the totals in started_ and stopped_ build on the steps before.
TEST_F(McpTest, RawLinesThroughTheRealRelay) {
  auto child = os::Child::Start(relay(server_.Env));
  ASSERT_TRUE(child) << child.error().Text();
  auto in = child->TakeInput();
  auto out = child->TakeOutput();
  Output lines(*out);
  // ASSERT_TRUE returns from the enclosing function, here only the lambda, which must therefore
  // return void; after a failed write the test still goes on to its next read.
  auto send = [&](std::string_view line) { ASSERT_TRUE(in->Write(std::string(line) + "\n")); };
  auto ask = [&](std::string_view line) {
    send(line);
    return lines.next();
  };
  const std::string espera = R"({"jsonrpc":"2.0","id":"e","method":"tools/call","params":{"name":"espera"}})";
  const std::string initialized =
      ask(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2030-01-01"}})");
  // The client asks for 2030-01-01 and is offered 2025-11-25. Only the start is compared, which
  // leaves the rest of the result free to change.
  EXPECT_TRUE(initialized.starts_with(R"({"jsonrpc":"2.0","id":0,"result":{"protocolVersion":"2025-11-25",)"))
      << initialized;
  // The batch is refused as a whole: if its ping were answered too, the next read would find that
  // answer instead of the parse error.
  EXPECT_EQ(ask(R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])"),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"batches are not supported"}})");
  EXPECT_EQ(ask(R"({"jsonrpc":"2.0","id":2,"method":)"),
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error"}})");
  // A reused running id cancels the earlier call, which still answers, with isError.
  send(espera);
  while (started_.load() < 1) std::this_thread::sleep_for(1ms);
  // Both calls bear the id "e". Waiting for the first to start makes sure there is a running call
  // to cancel; waiting for the second shows that the reused id was accepted.
  send(espera);
  while (started_.load() < 2) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(
      lines.next(),
      R"({"jsonrpc":"2.0","id":"e","result":{"content":[{"type":"text","text":"cancelled"}],"isError":true}})");
  // One stop out of two starts: the second call runs on, so the answer above belongs to the first.
  EXPECT_EQ(stopped_.load(), 1);
  // The client's cancel: the call answers all the same, which the SDK drops unread.
  send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"e"}})");
  EXPECT_EQ(
      lines.next(),
      R"({"jsonrpc":"2.0","id":"e","result":{"content":[{"type":"text","text":"cancelled"}],"isError":true}})");
  // The end of the relay's input half-closes the socket: the running call is cancelled and
  // answers, then the host closes and the relay ends normally.
  send(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"espera"}})");
  while (started_.load() < 3) std::this_thread::sleep_for(1ms);
  in->Close();
  EXPECT_EQ(
      lines.next(),
      R"({"jsonrpc":"2.0","id":3,"result":{"content":[{"type":"text","text":"cancelled"}],"isError":true}})");
  EXPECT_EQ(lines.next(), "EOF");
  EXPECT_EQ(child->Wait().code, 0);
  EXPECT_EQ(stopped_.load(), 3);
}

// Only the token differs from the configuration. The relay must stay silent and exit with 0, and
// the call written to it must not reach a tool.
TEST_F(McpTest, ARelayWithAWrongTokenEndsNormallyHavingCarriedNothing) {
  std::map<std::string, std::string> env = server_.Env;
  env["VEXAL_STUDIO_TOKEN"] = std::string(64, 'a');
  auto child = os::Child::Start(relay(env));
  ASSERT_TRUE(child) << child.error().Text();
  auto in = child->TakeInput();
  auto out = child->TakeOutput();
  auto err = child->TakeError();
  ASSERT_TRUE(in->Write(
      std::string_view(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"espera"}})"
                       "\n")));
  (void)out->SetReadDeadline(net::After(30s));
  (void)err->SetReadDeadline(net::After(30s));
  // value_or turns a failed or timed-out read into "?", so an error cannot pass for the empty
  // output expected here.
  EXPECT_EQ(net::ReadAll(*out, 1 << 20).value_or("?"), "");
  EXPECT_EQ(net::ReadAll(*err, 1 << 20).value_or("?"), "");
  EXPECT_EQ(child->Wait().code, 0);
  EXPECT_EQ(started_.load(), 0);
  // The last line, because the host has already logged the three tools it left out.
  EXPECT_EQ(logged().back(), "studio bridge: a connection without the turn's token");
}

}  // namespace
}  // namespace tarvik::bridge
