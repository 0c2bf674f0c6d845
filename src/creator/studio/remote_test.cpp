/*
 * Drives Remote over a fake link with real threads and the system clock. In the tests that use
 * Far, Send records each StudioCall and starts a thread that answers through the Remote's own
 * Handler, while Call waits on the test's thread for the part or the deadline. The tests read what
 * was sent once Call has returned, as Send runs only inside it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "creator/studio/remote.h"

namespace tarvik::studio {
namespace {

using protocol::StudioCall;
using protocol::StudioReply;

// A server on the far side of a fake link: it records every part sent and, once a request is
// whole, answers through `answer` on another task, as a receiver would.
struct Far {
  std::mutex mutex;
  std::vector<StudioCall> sent;
  std::function<void(const StudioCall&, const Deliverer&)> answer;
  Deliverer deliver;
  std::vector<std::thread> tasks;
  ~Far() {
    // The threads use this Far's answer and deliver, so they must end before its members go;
    // destroying a std::thread that is still joinable would also end the program.
    for (auto& t : tasks) t.join();
  }
  void bind(Remote& remote) {
    deliver = remote.Handler();
    remote.Send = [this](protocol::MessageRef m) -> Result<void> {
      const auto* call = static_cast<const StudioCall*>(m.Record());
      std::lock_guard lock(mutex);
      sent.push_back(*call);
      // A Fetch has More unset too, so it is answered like the last part of a request. The message
      // is copied because the thread may outlast the sender's own.
      if (!call->More && answer) tasks.emplace_back([this, c = *call] { answer(c, deliver); });
      return {};
    };
  }
};

StudioReply part(uint32_t id, uint16_t n, uint16_t of, std::string_view data) {
  return {.ID = id, .Part = n, .Parts = of, .Data = std::vector<uint8_t>(data.begin(), data.end())};
}

const clock::SystemMonotonic kClock;
tasks::StopToken soon(clock::Nanos limit = clock::kSecond) {
  return tasks::StopToken().WithTimeout(kClock, limit);
}

TEST(Remote, CutsRequestsIntoPartsOfTheProtocolSize) {
  struct Row {
    size_t Size;
    std::vector<size_t> Parts;
  };
  // An empty request still sends one empty part, and a full 12,288 bytes brings no empty part
  // after it. 24,577 is twice 12,288 plus 1, hence three parts.
  const auto rows = std::to_array<Row>(
      {{0, {0}}, {1, {1}}, {12'288, {12'288}}, {12'289, {12'288, 1}}, {24'577, {12'288, 12'288, 1}}});
  for (const Row& row : rows) {
    Remote remote;
    Far far;
    far.answer = [](const StudioCall& c, const Deliverer& d) { d(part(c.ID, 0, 1, "{}")); };
    far.bind(remote);
    auto reply = remote.Call(soon(), std::string(row.Size, 'x'));
    ASSERT_TRUE(reply) << reply.error().Text();
    std::vector<size_t> sizes;
    for (size_t i = 0; i < far.sent.size(); ++i) {
      sizes.push_back(far.sent[i].Data.size());
      EXPECT_EQ(far.sent[i].Part, i);
      EXPECT_EQ(far.sent[i].More, i + 1 < far.sent.size());
      EXPECT_EQ(far.sent[i].ID, 1u);
    }
    EXPECT_EQ(sizes, row.Parts) << row.Size;
  }
}

TEST(Remote, IgnoresPartsOfOtherCallsAndTakesTheCountFromPartZero) {
  Remote remote;
  Far far;
  far.answer = [](const StudioCall& c, const Deliverer& d) {
    if (c.Fetch) {
      // If 9 were believed, Call would go on to fetch part 2 instead of returning "ab".
      d(part(c.ID, c.Part, 9, "b"));  // a later part's count is not the reply's
      return;
    }
    d(part(c.ID + 7, 0, 1, "stale"));
    // Gives Call time to pick up the stale part first, had it been let through.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d(part(c.ID, 0, 2, "a"));
  };
  far.bind(remote);
  auto reply = remote.Call(soon(), "{}");
  ASSERT_TRUE(reply) << reply.error().Text();
  EXPECT_EQ(*reply, "ab");
  ASSERT_EQ(far.sent.size(), 2u);
  EXPECT_TRUE(far.sent[1].Fetch);
  EXPECT_EQ(far.sent[1].Part, 1);
  EXPECT_TRUE(far.sent[1].Data.empty());
}

TEST(Remote, ASendFailureIsWrappedAndTheHandlerOutlivesTheRemote) {
  Deliverer kept;
  {
    Remote remote;
    remote.Send = [](protocol::MessageRef) -> Result<void> { return Fail("link closed"); };
    kept = remote.Handler();
    auto reply = remote.Call(soon(), "{}");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().Text(), "studio: link closed");
  }
  // The handler shares ownership of the state. ID 1 matches the failed call, but that call emptied
  // its slot on the way out, so the part is dropped.
  kept(part(1, 0, 1, "late"));  // the receiver task may still hold it: harmless
}

TEST(Calls, TurnsADeadlineIntoItsSentenceAndDecodesTheReply) {
  Remote remote;
  Far far;
  far.answer = [](const StudioCall& c, const Deliverer& d) {
    // The first call has ID 1 and gets no answer, so it runs into the 100 ms limit; the second, on
    // the same Remote, has ID 2.
    if (c.ID == 2) d(part(c.ID, 0, 1, R"({"ok":false,"error":"no se pudo"})"));
  };
  far.bind(remote);
  const Caller call = Calls([&](const tasks::StopToken& t, std::string_view d) { return remote.Call(t, d); },
                            100 * clock::kMillisecond, kClock);
  auto late = call(Request{.Op = "hello"});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().Text(), kLateText);
  EXPECT_EQ(std::string(far.sent[0].Data.begin(), far.sent[0].Data.end()), R"({"op":"hello"})");
  auto refused = call(Request{.Op = "write", .Path = "a.txt"});
  ASSERT_TRUE(refused) << refused.error().Text();
  EXPECT_FALSE(refused->OK);
  EXPECT_EQ(refused->Error, "no se pudo");
}

}  // namespace
}  // namespace tarvik::studio
