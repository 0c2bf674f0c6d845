// The host over its socket, line by line, as a client would speak to it through the relay.
#include "creator/bridge/host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "creator/bridge/lines.h"
#include "creator/bridge/sockets_testing.h"
#include "foundation/files/temporary.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "platform/net/errors.h"

namespace tarvik::bridge {
namespace {

using namespace std::chrono_literals;

// A tool that waits for its stop and says how it ended.
studio::Tool waiting(std::string name, std::atomic<int>* stopped) {
  return {.Name = std::move(name),
          .Input = "{}",
          .Run = [stopped](const tasks::StopToken& stop, std::string_view) {
            while (!stop.Done()) std::this_thread::sleep_for(1ms);
            // Counted after the wait, so the number says how many calls were really told to stop.
            if (stopped) ++*stopped;
            return Result<std::string>("terminó");
          }};
}

// Counts its runs, for tests that must show a call did or did not reach the tool. The counter is
// atomic because tools run on the host's threads.
studio::Tool counting(std::string name, std::atomic<int>* ran) {
  return {.Name = std::move(name), .Run = [ran](const tasks::StopToken&, std::string_view) {
            ++*ran;
            return Result<std::string>("");
          }};
}

// Returns its arguments untouched, so a reply shows exactly which text the host handed to the
// tool.
studio::Tool echo(std::string name, std::string schema = "{}") {
  return {.Name = std::move(name),
          .Description = "repite",
          .Input = std::move(schema),
          .Run = [](const tasks::StopToken&, std::string_view input) {
            return Result<std::string>(std::string(input));
          }};
}

// One connection that sends the given token as its first line, then exchanges whole lines. The
// deadlines, five seconds to connect and twenty to read, turn a host that hangs into a failed
// expectation.
class Client {
 public:
  Client(const Host& host, std::string_view token) {
    auto dialled = net::DialLocal(host.Socket(), net::After(5s));
    EXPECT_TRUE(dialled) << dialled.error().Text();
    stream_ = std::move(*dialled);
    (void)stream_->SetReadDeadline(net::After(20s));
    // Replies may be longer than the longest request: an echoed argument comes back with its
    // quotes escaped and in an envelope of its own.
    lines_ = std::make_unique<Lines>(*stream_, 4 * kMaxLine);
    send(token);
  }
  // ASSERT needs a function that returns void, and on failure it leaves only send, not the test
  // that called it.
  void send(std::string_view line) { ASSERT_TRUE(stream_->Write(std::string(line) + "\n")); }
  // The next line, or "EOF" when the host closed the connection.
  std::string next() {
    auto line = lines_->Next();
    if (!line) return line.error().Is(kEndOfStream) ? "EOF" : line.error().Text();
    return *line;
  }
  // Takes the next line as the answer, so it suits moments when no other call can reply in
  // between.
  std::string ask(std::string_view line) {
    send(line);
    return next();
  }
  net::Stream& stream() { return *stream_; }

 private:
  std::unique_ptr<net::Stream> stream_;
  std::unique_ptr<Lines> lines_;
};

class HostTest : public files::TestFolder {
 protected:
  std::unique_ptr<Host> open(std::vector<studio::Tool> tools, const clock::Monotonic* clock = nullptr) {
    // The host's folder goes under the test's own root, where a test can look for leftovers.
    auto host = Host::Open(std::move(tools), {.Log =
                                                  [this](std::string_view line) {
                                                    const std::lock_guard lock(mutex_);
                                                    logged_.emplace_back(line);
                                                  },
                                              .Temp = root(),
                                              .Clock = clock});
    EXPECT_TRUE(host) << host.error().Text();
    // Null after a failure, which each test checks before it goes on.
    return host ? std::move(*host) : nullptr;
  }
  std::vector<std::string> logged() {
    const std::lock_guard lock(mutex_);
    return logged_;
  }
  // Guards logged_, since the host logs from its own threads while the test reads.
  std::mutex mutex_;
  std::vector<std::string> logged_;
};

// Builds a tools/call line by hand. The id is pasted as raw JSON, so 1 and "1" give two different
// ids, and empty arguments leave the member out altogether, which is not the same as sending null.
std::string call(std::string_view id, std::string_view name, std::string_view arguments = {}) {
  std::string line =
      fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"{}")", id, name);
  if (!arguments.empty()) line += fmt::format(R"(,"arguments":{})", arguments);
  // Closes params and then the request itself.
  return line + "}}";
}

// The reply expected for a single piece of text. The id is raw, as in call, while the text is
// encoded as a JSON string; the doubled braces are how fmt writes one brace.
std::string answered(std::string_view id, std::string_view text, bool failed) {
  return fmt::format(
      R"({{"jsonrpc":"2.0","id":{},"result":{{"content":[{{"type":"text","text":{}}}],"isError":{}}}}})", id,
      json::Encode(std::string(text)).value(), failed);
}

TEST_F(HostTest, LeavesOutBadToolsAndListsNormalisedSchemas) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  // Built valid and then stripped of its function, so that Run is the only thing wrong with it.
  studio::Tool noRun = echo("sin_run");
  noRun.Run = nullptr;
  auto host =
      open({echo("eco", R"({"properties":null,"required":["texto"],"x":{"b":1, "a":2}})"),
            echo(std::string(65, 'a')), echo("con espacio"), echo("eco"), noRun, echo("rara", "no es json"),
            echo("lista", "[1]"), echo(std::string(64, 'z'), R"({"type":"string","properties":{"a":{}}})")});
  ASSERT_TRUE(host);
  // Four of the eight tools are refused, in the order given: a name of 65 characters, a name with
  // a space, a second eco, and the one without Run. The name of 64 characters passes, which fixes
  // the limit.
  EXPECT_EQ(logged(),
            (std::vector<std::string>{
                fmt::format(R"(studio bridge: tool "{}" left out)", std::string(65, 'a')),
                R"(studio bridge: tool "con espacio" left out)", R"(studio bridge: tool "eco" left out)",
                R"(studio bridge: tool "sin_run" left out)"}));
  Client client(*host, host->Token());
  auto listed = [](std::string_view name, std::string_view schema) {
    return fmt::format(R"({{"name":"{}","description":"repite","inputSchema":{}}})", name, schema);
  };
  // What a schema that is not JSON, or is JSON but no object, is replaced with.
  const std::string empty = R"({"type":"object","properties":{}})";
  // A usable schema keeps its other members as they were written, even the space before "a". Its
  // type is forced to object, whatever it said, and null properties become an empty object; both
  // come after the kept members.
  EXPECT_EQ(
      client.ask(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"),
      R"({"jsonrpc":"2.0","id":1,"result":{"tools":[)" +
          listed("eco", R"({"required":["texto"],"x":{"b":1, "a":2},"type":"object","properties":{}})") +
          "," + listed("rara", empty) + "," + listed("lista", empty) + "," +
          listed(std::string(64, 'z'), R"({"type":"object","properties":{"a":{}}})") + "]}}");
}

TEST_F(HostTest, InitializeAnswersTheAskedVersionWhenOffered) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  auto host = open({});
  ASSERT_TRUE(host);
  // The spaces and the carriage return around the token are trimmed before it is compared.
  Client client(*host, " " + host->Token() + " \r");
  const std::string rest =
      R"(,"capabilities":{"tools":{"listChanged":false}},"serverInfo":{"name":"tarvik-estudio","version":"1"},)"
      R"("instructions":"Las herramientas del juego donde está el GM: dónde está, pedirle que marque un lugar, )"
      R"(llevarlo a otro, y lo que el juego sume (mapas, gráficos). Corren en el juego del GM, ya."}})";
  // The first two versions are offered and come back as asked. An unknown one, one that is not a
  // string and a missing one all get the same default.
  const struct {
    std::string params, version;
  } cases[] = {{R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
               {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
               {R"({"protocolVersion":"1999-01-01"})", "2025-11-25"},
               {R"({"protocolVersion":7})", "2025-11-25"},
               {"{}", "2025-11-25"}};
  for (const auto& each : cases) {
    EXPECT_EQ(
        client.ask(R"({"jsonrpc":"2.0","id":"a b","method":"initialize","params":)" + each.params + "}"),
        R"({"jsonrpc":"2.0","id":"a b","result":{"protocolVersion":")" + each.version + "\"" + rest)
        << each.params;
  }
  // No params at all gives the default version as well, not an error.
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":9,"method":"initialize"})"),
            R"({"jsonrpc":"2.0","id":9,"result":{"protocolVersion":"2025-11-25")" + rest);
  // The id comes back as the text 2.50, not as the number 2.5. The order of the keys and the value
  // of jsonrpc make no difference here.
  EXPECT_EQ(client.ask(R"({"id":2.50,"method":"ping","jsonrpc":"1.0"})"),
            R"({"jsonrpc":"2.0","id":2.50,"result":{}})");
}

TEST_F(HostTest, BadLinesGetTheirErrorsAndNotificationsNothing) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  std::atomic<int> ran{0};
  auto host = open({counting("cuenta", &ran)});
  ASSERT_TRUE(host);
  Client client(*host, host->Token());
  // Lines that do get an error. When the line cannot be taken as a single request, the reply's id
  // is null even if the line had one, as with the method given as an array under id 1.
  const struct {
    std::string line, reply;
  } cases[] = {
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"batches are not supported"}})"},
      {"{bad", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error"}})"},
      {"5", R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error"}})"},
      {R"({"id":1,"method":["x"]})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"parse error"}})"},
      {R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32601,"message":"method not found: resources/list"}})"},
      {R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":"x"})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"bad params"}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"tools/call"})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"bad params"}})"},
      {call("6", "nada"),
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"unknown tool: nada"}})"},
  };
  // Each line has one reply, so asking one at a time keeps line and answer paired.
  for (const auto& each : cases) EXPECT_EQ(client.ask(each.line), each.reply) << each.line;
  // None of these is answered: the ping after them is the next reply.
  for (const std::string& silent :
       {std::string(R"({"jsonrpc":"2.0","method":"tools/list"})"),
        std::string(R"({"jsonrpc":"2.0","id":null,"method":"bogus"})"), call("null", "cuenta"),
        std::string(R"({"jsonrpc":"2.0","id":8,"result":{}})"),
        std::string(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":77}})"),
        std::string("   \t"), std::string(R"({"jsonrpc":"2.0","id":9,"method":""})")})
    client.send(silent);
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":"p","method":"ping"})"),
            R"({"jsonrpc":"2.0","id":"p","result":{}})");
  // The call with a null id named a real tool, so a count of zero shows that it was taken as a
  // notification and not run.
  EXPECT_EQ(ran.load(), 0);
}

TEST_F(HostTest, CallsAnswerTextPicturesAndErrors) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  // Has both functions: Run would give an empty text, so getting the picture shows that Show is
  // preferred.
  studio::Tool picture{
      .Name = "imagen",
      .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(""); },
      .Show =
          [](const tasks::StopToken&, std::string_view) {
            // The six bytes 89 50 4E 47 00 FF become the eight base64 characters iVBORwD/, with no
            // padding. The zero byte in the middle also shows that the data is not cut short
            // there.
            return Result<std::vector<studio::Content>>(std::vector<studio::Content>{
                {.Text = "el mapa"}, {.Image = {0x89, 'P', 'N', 'G', 0, 0xff}, .MIME = "image/png"}});
          }};
  studio::Tool nothing{
      .Name = "nada",
      .Run = [](const tasks::StopToken&, std::string_view) { return Result<std::string>(""); },
      .Show =
          [](const tasks::StopToken&, std::string_view) {
            // An empty list of content, which the reply below turns into one empty text.
            return Result<std::vector<studio::Content>>(std::vector<studio::Content>{});
          }};
  studio::Tool failing{.Name = "falla",
                       .Run = [](const tasks::StopToken&, std::string_view) -> Result<std::string> {
                         return Fail("no hay mapa 9");
                       }};
  studio::Tool throwing{.Name = "revienta",
                        .Run = [](const tasks::StopToken&, std::string_view) -> Result<std::string> {
                          // Thrown rather than returned: the host has to catch it, answer with a
                          // failure and log it, where the returned error above is only answered.
                          throw std::runtime_error("boom");
                        }};
  auto host = open({echo("eco"), picture, nothing, failing, throwing});
  ASSERT_TRUE(host);
  Client client(*host, host->Token());
  // Arguments left out and arguments given as null both reach the tool as an empty object.
  EXPECT_EQ(client.ask(call("1", "eco")), answered("1", "{}", false));
  EXPECT_EQ(client.ask(call("2", "eco", "null")), answered("2", "{}", false));
  EXPECT_EQ(client.ask(call("3", "eco", R"({"b": [1, 2], "a": "\u00e9"})")),
            answered("3", R"({"b": [1, 2], "a": "\u00e9"})", false));
  EXPECT_EQ(client.ask(call("4", "imagen")),
            R"({"jsonrpc":"2.0","id":4,"result":{"content":[{"type":"text","text":"el mapa"},)"
            R"({"type":"image","data":"iVBORwD/","mimeType":"image/png"}],"isError":false}})");
  EXPECT_EQ(client.ask(call("5", "nada")), answered("5", "", false));
  EXPECT_EQ(client.ask(call("6", "falla")), answered("6", "no hay mapa 9", true));
  EXPECT_EQ(client.ask(call("7", "revienta")), answered("7", "la herramienta falló: boom", true));
  EXPECT_EQ(client.ask(call("8", "eco")), answered("8", "{}", false));  // the conversation goes on
  // The host logs before it writes the failed reply, and the call after it logs nothing, so the
  // line is surely there and last.
  EXPECT_EQ(logged().back(), "studio bridge: a tool panicked: boom");
}

TEST_F(HostTest, CallsAreKeyedByTheRawTextOfTheirId) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  std::atomic<int> stopped{0};
  auto host = open({waiting("espera", &stopped), echo("eco")});
  ASSERT_TRUE(host);
  Client client(*host, host->Token());
  // Both calls wait until they are stopped, so a reply can only come from the one that is
  // cancelled.
  client.send(call("1", "espera"));
  client.send(call(R"("1")", "espera"));
  // Cancelling the text id ends that call only; the number's is still running.
  client.send(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":"1","reason":"x"}})");
  const std::string first = client.next();
  EXPECT_TRUE(first.starts_with(R"({"jsonrpc":"2.0","id":"1","result":{"content":[{"type":"text","text":")"))
      << first;
  // The tool returned its text without an error, yet the reply is a failure because its stop had
  // been asked for.
  EXPECT_TRUE(first.ends_with(R"("}],"isError":true}})")) << first;
  // Shows that the connection still serves new calls while number 1 is waiting.
  EXPECT_EQ(client.ask(call("2", "eco")), answered("2", "{}", false));
  EXPECT_EQ(stopped.load(), 1);
  // A second call under a running id cancels the first, which still answers.
  client.send(call("1", "eco", "[]"));
  // The two calls run on different threads, so their replies may come in either order and are
  // sorted before comparing. They are alike up to the text, where "[]" goes first as long as the
  // stop's message begins with a character above the bracket, such as a lower-case letter.
  std::vector<std::string> replies = {client.next(), client.next()};
  std::sort(replies.begin(), replies.end());
  EXPECT_EQ(replies[0], answered("1", "[]", false));
  EXPECT_TRUE(replies[1].starts_with(R"({"jsonrpc":"2.0","id":1,"result":)") &&
              replies[1].ends_with(R"("isError":true}})"))
      << replies[1];
  // One stop from the cancel and one from the reused id.
  EXPECT_EQ(stopped.load(), 2);
}

TEST_F(HostTest, ACallEndsAtItsLimit) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  // Moved by hand, so the ten minutes pass without waiting.
  clock::ManualMonotonic clock;
  std::atomic<int> stopped{0};
  auto host = open({waiting("espera", &stopped)}, &clock);
  ASSERT_TRUE(host);
  Client client(*host, host->Token());
  client.send(call("1", "espera"));
  // Gives the host time to take the call. Its limit counts from then, so moving the clock earlier
  // would push the end beyond the second step.
  std::this_thread::sleep_for(20ms);
  // The limit is 600 seconds: this step reaches 599, where the call must still run, and the next
  // one reaches 600.
  clock.Advance(kCallLimit - clock::kSecond);
  // A round trip on the same connection before looking at the count.
  EXPECT_EQ(client.ask(R"({"jsonrpc":"2.0","id":2,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":2,"result":{}})");
  EXPECT_EQ(stopped.load(), 0);
  clock.Advance(clock::kSecond);
  const std::string reply = client.next();
  EXPECT_TRUE(reply.starts_with(R"({"jsonrpc":"2.0","id":1,)") && reply.ends_with(R"("isError":true}})"))
      << reply;
  EXPECT_EQ(stopped.load(), 1);
}

TEST_F(HostTest, AConnectionWithoutTheTokenNeverReachesTheTools) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  std::atomic<int> ran{0};
  auto host = open({counting("cuenta", &ran)});
  ASSERT_TRUE(host);
  // Right length with wrong digits, one digit short, one too many, and nothing at all.
  for (const std::string& wrong :
       {std::string(64, '0'), host->Token().substr(1), host->Token() + "0", std::string()}) {
    Client client(*host, wrong);
    // The host may hang up before the call arrives: the write can then fail, and a hang-up with
    // the call unread reads as a reset rather than a clean end.
    (void)client.stream().Write(call("1", "cuenta") + "\n");
    // Either way of hanging up is accepted, but an answer to the call is not.
    const std::string after = client.next();
    EXPECT_TRUE(after == "EOF" || after.ends_with("connection reset by peer")) << after;
  }
  EXPECT_EQ(ran.load(), 0);
  // One line per refused connection. The host logs before it closes the connection, so all four
  // are in place by now.
  EXPECT_EQ(logged(), std::vector<std::string>(4, "studio bridge: a connection without the turn's token"));
  // The refusals leave the host open to a client with the right token.
  Client right(*host, host->Token());
  EXPECT_EQ(right.ask(call("1", "cuenta")), answered("1", "", false));
}

TEST_F(HostTest, ALineOverOneMebibyteEndsTheConversation) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  std::atomic<int> stopped{0};
  auto host = open({waiting("espera", &stopped), echo("eco")});
  ASSERT_TRUE(host);
  Client client(*host, host->Token());
  // A line of a whole mebibyte still passes.
  const std::string big = "\"" + std::string(1024 * 1024 - call("1", "eco", "\"\"").size(), 'x') + "\"";
  // The size subtracted above is that of the same call with an empty string, quotes included, so
  // the filler brings the line to exactly 1,048,576 bytes.
  const std::string line = call("1", "eco", big);
  // Checks the sum itself: a shorter line would pass without testing the limit.
  ASSERT_EQ(line.size(), 1024u * 1024u);
  EXPECT_EQ(client.ask(line), answered("1", big, false));
  // Left running so that the end of the conversation has something to cancel.
  client.send(call("2", "espera"));
  // 1,048,578 bytes without the line break. The limit applies to the line as received, so leading
  // spaces count although they would be trimmed later.
  client.send(std::string(1024 * 1024 + 1, ' ') + "x");
  // The running call's reply still arrives before the end of the stream, because the host cancels
  // and waits for its calls before it closes the connection.
  const std::string cancelled = client.next();
  EXPECT_TRUE(cancelled.starts_with(R"({"jsonrpc":"2.0","id":2,)")) << cancelled.substr(0, 200);
  EXPECT_EQ(client.next(), "EOF");
  EXPECT_EQ(stopped.load(), 1);
}

TEST_F(HostTest, CloseEndsEveryCallAndRemovesTheFolder) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  std::atomic<int> stopped{0};
  auto host = open({waiting("espera", &stopped)});
  ASSERT_TRUE(host);
  // Puts a file beside the socket, so the folder is not empty when it has to go.
  ASSERT_TRUE(host->WriteConfig(std::vector<std::string>{"/bin/skarnclient", "studio-mcp"}));
  const files::Path folder = host->Folder();
  EXPECT_TRUE(files::MadeFrom(files::ToUtf8(folder.filename()), "vexal-estudio-*"));
  // Only the user's own bits are set, on the folder and, below, on the file that holds the token.
  EXPECT_EQ(files::Info(folder)->ModeBits & 0777, 0700u);
  EXPECT_EQ(files::Info(folder / "mcp.json")->ModeBits & 0777, 0600u);
  Client client(*host, host->Token());
  client.send(call("1", "espera"));
  client.send(call("2", "espera"));
  std::this_thread::sleep_for(30ms);  // both calls running
  ASSERT_TRUE(host->Close());
  // Read straight after Close with no waiting, since Close returns only when both calls have
  // ended.
  EXPECT_EQ(stopped.load(), 2);
  EXPECT_FALSE(files::Exists(folder));
  EXPECT_TRUE(host->Close());  // once is enough
}

TEST_F(HostTest, TheConfigurationIsCompactWithItsKeysInOrder) {
  if (const auto& refused = testing::LocalSocketsRefused()) GTEST_SKIP() << *refused;
  auto host = open({});
  ASSERT_TRUE(host);
  // The socket's path is encoded because a path may hold characters that JSON escapes; the token
  // is plain hexadecimal and goes in as it is.
  const std::string env = fmt::format(R"("env":{{"VEXAL_STUDIO_SOCKET":{},"VEXAL_STUDIO_TOKEN":"{}"}})",
                                      json::Encode(host->Socket()).value(), host->Token());
  EXPECT_EQ(
      host->Config(std::vector<std::string>{"/opt/tarvik/skarnclient", "studio-mcp"}).value_or(""),
      R"({"mcpServers":{"estudio":{"type":"stdio","command":"/opt/tarvik/skarnclient","args":["studio-mcp"],)" +
          env + "}}}");
  // With no arguments after the program, args is written as an empty list and not left out.
  EXPECT_EQ(host->Config(std::vector<std::string>{"/p"}).value_or(""),
            R"({"mcpServers":{"estudio":{"type":"stdio","command":"/p","args":[],)" + env + "}}}");
  // An empty command is refused before anything is encoded.
  auto none = host->Config({});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "bridge: no command for the relay");
  EXPECT_EQ(host->Token().size(), 64u);
  EXPECT_EQ(host->Token().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(host->Socket(), files::ToUtf8(host->Folder() / "s"));
  // A second host under the same root while the first is still open: each has its own folder and
  // socket, and the tokens must differ.
  auto other = open({});
  ASSERT_TRUE(other);
  EXPECT_NE(other->Token(), host->Token());
}

TEST_F(HostTest, ASocketPathTooLongFailsPlainly) {
  // A folder name of 100 characters is fine for the file system, but with the host's folder and
  // the socket's name added the path is longer than a local socket address can hold.
  const files::Path deep = root() / std::string(100, 'd');
  ASSERT_TRUE(files::MakeFolders(deep));
  // Calls Host::Open directly, because the fixture's open expects success.
  auto host = Host::Open({echo("eco")}, {.Temp = deep});
  ASSERT_FALSE(host);
  EXPECT_TRUE(host.error().Text().starts_with("el puente de herramientas: ")) << host.error().Text();
  EXPECT_NE(host.error().Text().find("local socket path of"), std::string::npos) << host.error().Text();
  // The host's folder was made before listening failed, so an empty parent shows that Open cleaned
  // up after itself.
  EXPECT_TRUE(std::filesystem::is_empty(deep));
}

}  // namespace
}  // namespace tarvik::bridge
