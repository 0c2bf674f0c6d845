// The studio's carrier and the assistant's map tools against the stand-in's editor half, over
// real TLS through the client's own link, on a copy of the sample base.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "creator/studio/maptools.h"
#include "creator/studio/remote.h"
#include "foundation/files/test_folder.h"
#include "foundation/json/json.h"
#include "game/clientcore/link.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/standin.h"
#include "wire/identity/identity.h"
#include "wire/transport/dial.h"

namespace tarvik::standin {
namespace {

using protocol::StudioCall;
using protocol::StudioReply;
using namespace std::chrono_literals;

class StudioTest : public files::TestFolder {
 protected:
  void SetUp() override {
    std::filesystem::copy(SampleBaseFolder(), root() / "base", std::filesystem::copy_options::recursive);
    Options options;
    options.Folder = root() / "server";
    options.Issuer = issuer_.Public;
    options.ServerID = "ferrow";
    options.Content = {.Base = "ferrow", .Hash = "sample"};
    options.Accounts = {{"gm", {"Gm"}}, {"ana", {"Ana"}}};
    options.GameMasters = {"gm"};
    options.Studio = true;
    options.Editing = {.Base = root() / "base", .State = root() / "state"};
    auto server = Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }

  // A link signed in as the account, with its studio replies handed to the carrier.
  void connect(std::string_view account = "gm") {
    auto conn = transport::Dial(server_->Address(), transport::PinFile{.Path = root() / "pins"});
    ASSERT_TRUE(conn) << conn.error().Text();
    auto link = clientcore::Link::Greet(std::move(*conn), {.Base = "ferrow", .Hash = "sample"});
    ASSERT_TRUE(link) << link.error().Text();
    link_ = std::move(*link);
    const auto issued = std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos));
    auto ticket = identity::Issue(issuer_.Private, account, "Nombre", "ferrow", server_->KeyFingerprint(), issued);
    ASSERT_TRUE(link_->Authenticate(*ticket));
    remote_.Send = [link = link_.get()](protocol::MessageRef m) { return link->Send(m); };
    link_->OnStudio([deliver = remote_.Handler()](const protocol::Message& m) {
      if (const auto* part = m.As<StudioReply>()) deliver(*part);
    });
  }

  tasks::StopToken within(clock::Nanos limit) const { return tasks::StopToken().WithTimeout(clock_, limit); }
  studio::Caller caller(clock::Nanos limit = 10 * clock::kSecond) {
    return studio::Calls([this](const tasks::StopToken& c, std::string_view d) { return remote_.Call(c, d); }, limit,
                         clock_);
  }
  std::vector<StudioCall> calls() const { return server_->ReceivedOf<StudioCall>(); }

  clock::SystemWall wall_;
  clock::SystemMonotonic clock_;
  crypto::KeyPair issuer_ = *crypto::GenerateKeyPair();
  std::unique_ptr<Server> server_;
  std::unique_ptr<clientcore::Link> link_;
  studio::Remote remote_;
};

TEST_F(StudioTest, CarriesALongRequestInPartsAndPullsALongReply) {
  connect();
  // Exactly 12 MiB of request text: a check of a long document.
  const std::string head = R"({"op":"check","path":"docs/largo.txt","content":")", tail = R"("})";
  const std::string request = head + std::string(studio::kMaxRequestBytes - head.size() - tail.size(), 'a') + tail;
  ASSERT_EQ(request.size(), 12'582'912u);
  auto reply = remote_.Call(within(60 * clock::kSecond), request);
  ASSERT_TRUE(reply) << reply.error().Text();
  EXPECT_EQ(*reply, R"({"ok":true})");
  auto sent = calls();
  ASSERT_EQ(sent.size(), 1024u);
  for (size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(sent[i].Part, i);
    ASSERT_EQ(sent[i].ID, 1u);
    ASSERT_EQ(sent[i].More, i + 1 < sent.size());
    ASSERT_FALSE(sent[i].Fetch);
    ASSERT_EQ(sent[i].Data.size(), protocol::kStudioPartBytes);
  }
  // One byte more goes nowhere.
  auto refused = remote_.Call(within(clock::kSecond), request + " ");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Text(), "studio: pedido demasiado largo");
  EXPECT_EQ(calls().size(), 1024u);

  // A reply of three parts: the first pushed, two pulled.
  const std::string text = R"({"op":"read","path":"base.toml"})";
  auto whole = remote_.Call(within(10 * clock::kSecond), text);
  ASSERT_TRUE(whole) << whole.error().Text();
  server_->Studio().PartBytes = whole->size() / 3 + 1;
  auto parted = remote_.Call(within(10 * clock::kSecond), text);
  ASSERT_TRUE(parted) << parted.error().Text();
  EXPECT_EQ(*parted, *whole);
  sent = calls();
  ASSERT_EQ(sent.size(), 1024u + 1 + 3);
  EXPECT_EQ(sent[1024].ID, 2u);
  EXPECT_EQ(sent[1025].ID, 3u);
  EXPECT_FALSE(sent[1025].Fetch);
  for (const size_t i : {1026u, 1027u}) {
    EXPECT_TRUE(sent[i].Fetch);
    EXPECT_EQ(sent[i].ID, 3u);
    EXPECT_EQ(sent[i].Part, i - 1025);
    EXPECT_TRUE(sent[i].Data.empty());
  }
}

TEST_F(StudioTest, EveryFailureReadsAsItsOwnText) {
  struct Row {
    std::string_view Name;
    void (*Arm)(StudioFaults&);
    std::string_view Account;
    std::string_view Want;
  };
  const auto rows = std::to_array<Row>({
      {"refused player", [](StudioFaults&) {}, "ana", studio::kRefusedText},
      {"refused by the server", [](StudioFaults& f) { f.Refuse = true; }, "gm", studio::kRefusedText},
      {"out of order", [](StudioFaults& f) { f.OutOfOrder = true; }, "gm", "studio: llegó la parte 1 en vez de la 0"},
      {"stale id", [](StudioFaults& f) { f.StaleID = true; }, "gm", studio::kLateText},
      {"silence", [](StudioFaults& f) { f.Silent = true; }, "gm", studio::kLateText},
      {"dropped connection", [](StudioFaults& f) { f.Hangup = true; }, "gm", studio::kLateText},
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    StudioFaults& faults = server_->Studio();
    faults.Refuse = faults.OutOfOrder = faults.StaleID = faults.Silent = faults.Hangup = false;
    connect(row.Account);
    row.Arm(faults);
    const auto started = std::chrono::steady_clock::now();
    auto reply = caller(400 * clock::kMillisecond)(studio::Request{.Op = "hello"});
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().Text(), row.Want);
    if (row.Want == studio::kLateText) {
      EXPECT_TRUE(reply.error().Is(kTimeout));
      EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
    }
  }
  // The carrier's own deadline is the context's error.
  server_->Studio().Silent = true;
  connect();
  auto late = remote_.Call(within(200 * clock::kMillisecond), R"({"op":"hello"})");
  ASSERT_FALSE(late);
  EXPECT_TRUE(late.error().Is(kTimeout));
}

TEST_F(StudioTest, HelloAnswersWhatTheGameIs) {
  connect();
  auto reply = caller()(studio::Request{.Op = "hello"});
  ASSERT_TRUE(reply) << reply.error().Text();
  EXPECT_TRUE(reply->OK);
  EXPECT_EQ(reply->Base, "ferrow");
  EXPECT_TRUE(reply->Draft);
  EXPECT_EQ(calls().front().Data.size(), std::string_view(R"({"op":"hello"})").size());
}

TEST_F(StudioTest, CallsAtOnceGoOneAfterTheOtherWithConsecutiveIDs) {
  connect();
  server_->Studio().PartBytes = 16;  // several pulls for each reply
  std::vector<std::thread> tasks;
  std::vector<Result<std::string>> replies(4, Fail("not run"));
  for (size_t i = 0; i < replies.size(); ++i)
    tasks.emplace_back([&, i] { replies[i] = remote_.Call(within(10 * clock::kSecond), R"({"op":"hello"})"); });
  for (auto& t : tasks) t.join();
  for (const auto& r : replies) ASSERT_TRUE(r) << r.error().Text();
  // Each call's messages come whole before the next id's: its request, then its pulls in order.
  uint32_t id = 0;
  uint16_t part = 0;
  for (const StudioCall& c : calls()) {
    if (!c.Fetch) {
      EXPECT_EQ(c.ID, id + 1);
      id = c.ID;
      part = 0;
    } else {
      EXPECT_EQ(c.ID, id);
      EXPECT_EQ(c.Part, ++part);
    }
  }
  EXPECT_EQ(id, 4u);
}

TEST_F(StudioTest, ACallWhoseDeadlinePassesWhileWaitingSendsNothing) {
  connect();
  server_->Studio().Silent = true;
  auto first = std::async(std::launch::async,
                          [&] { return remote_.Call(within(600 * clock::kMillisecond), R"({"op":"hello"})"); });
  ASSERT_TRUE(server_->WaitFor<StudioCall>(1));
  const auto second = remote_.Call(within(100 * clock::kMillisecond), R"({"op":"files"})");
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().Is(kTimeout));
  EXPECT_FALSE(first.get());
  EXPECT_EQ(calls().size(), 1u);
  // The next call takes the next id, as the waiting one never took one.
  server_->Studio().Silent = false;
  ASSERT_TRUE(remote_.Call(within(5 * clock::kSecond), R"({"op":"hello"})"));
  EXPECT_EQ(calls().back().ID, 2u);
}

}  // namespace
}  // namespace tarvik::standin
