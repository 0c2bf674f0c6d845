/*
 * Drives a Conn over an in-memory pipe, with the test playing the other side on the bare stream.
 * Literal bytes check the frame format in both directions, and further tests cover the length
 * limits, the kinds of error at the end of a stream and on closing, and senders on several
 * threads. The last ones mix raw reading with frames and check that errors keep their kind through
 * the preamble's reader.
 */
#include "wire/transport/conn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/pipe.h"
#include "wire/protocol/preamble.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace tarvik::transport {
namespace {

using namespace std::chrono_literals;

// A Conn on one end of a pipe and the bare stream on the other.
struct Wired {
  std::unique_ptr<Conn> conn;
  std::unique_ptr<net::Stream> peer;
  Wired() {
    auto [a, b] = net::Pipe();
    conn = NewConn(std::move(a));
    peer = std::move(b);
  }
  std::vector<uint8_t> PeerReads(size_t n) {
    std::vector<uint8_t> out(n);
    EXPECT_TRUE(net::ReadFull(*peer, out));
    return out;
  }
  // Whether anything at all arrives within a short while.
  bool PeerGetsNothing() {
    // The deadline remains set on the peer, so make this the last thing asked of it.
    EXPECT_TRUE(peer->SetReadDeadline(net::After(50ms)));
    uint8_t byte;
    auto got = peer->Read(std::span(&byte, 1));
    // Only a timeout counts as silence; a byte that arrives or a closed stream gives false.
    return !got && got.error().Is(kTimeout);
  }
  void PeerWrites(std::vector<uint8_t> bytes) { ASSERT_TRUE(peer->Write(bytes)); }
};

// FarActors of two actors whose data make the body exactly `size` bytes.
protocol::FarActors OfBodySize(size_t size) {
  protocol::FarActors far;
  // For 32768 this leaves 32743 data bytes, 16384 in the first actor and 16359 in the second. The
  // size must be at least 16409, or the subtraction for the second actor would wrap.
  const size_t data = size - 3 - 2 * 11;  // ID, X, Y, Flags and the data count
  far.Actors.push_back({1, 1, 1, 0, protocol::Bytes(16384, 7)});
  far.Actors.push_back({2, 2, 2, 0, protocol::Bytes(data - 16384, 9)});
  return far;
}

TEST(Conn, SendsFramesBackToBackInOneWrite) {
  Wired w;
  ASSERT_TRUE(w.conn->Send({protocol::Ping{1}, protocol::Bye{}, protocol::Move{3}}));
  // Three frames: length 5 with Ping and its four-byte number, length 1 with Bye alone, and length
  // 2 with Move and its 3. With their two-byte lengths they take 7, 3 and 4 bytes, 14 together.
  EXPECT_EQ(w.PeerReads(14), (std::vector<uint8_t>{5, 0, 8, 1, 0, 0, 0, 1, 0, 149, 2, 0, 5, 3}));
  EXPECT_EQ(w.conn->Fingerprint(), "");
}

TEST(Conn, ConcurrentSendsNeverInterleave) {
  Wired w;
  Conn reader(std::move(w.peer));
  constexpr uint32_t kThreads = 4, kCalls = 200;
  std::vector<std::thread> senders;
  for (uint32_t t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (uint32_t i = 0; i < kCalls; ++i) {
        // Numbers are unique over all threads and give the thread back on division: thread 2 sends
        // 400 to 599, and 413 / 200 is 2. The reader compares that with the heading of the Turn,
        // so messages from two calls mixed together would show.
        const uint32_t seq = t * kCalls + i;
        EXPECT_TRUE(w.conn->Send({protocol::Ping{seq}, protocol::Pong{seq}, protocol::Turn{uint8_t(t)}}));
      }
    });
  }
  for (uint32_t n = 0; n < kThreads * kCalls; ++n) {
    // Three messages in a row must come from one Send, although the order of the calls among the
    // threads is open.
    auto ping = reader.Receive();
    auto pong = reader.Receive();
    auto turn = reader.Receive();
    ASSERT_TRUE(ping && pong && turn);
    ASSERT_TRUE(ping->Is<protocol::Ping>() && pong->Is<protocol::Pong>() && turn->Is<protocol::Turn>());
    EXPECT_EQ(ping->As<protocol::Ping>()->Seq, pong->As<protocol::Pong>()->Seq);
    EXPECT_EQ(ping->As<protocol::Ping>()->Seq / kCalls, turn->As<protocol::Turn>()->Heading);
  }
  for (auto& sender : senders) sender.join();
}

TEST(Conn, LargestFrameBothWays) {
  Wired w;
  const auto largest = OfBodySize(kMaxFrame);
  std::thread reader([&] {
    // The length 32768 is 0x8000, so its bytes are 00 and 80. The echoed body is larger than the
    // read buffer, which takes Receive through its separate body vector.
    auto bytes = w.PeerReads(2 + kMaxFrame);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x80);
    EXPECT_TRUE(w.peer->Write(bytes));  // echo it back
  });
  ASSERT_TRUE(w.conn->Send({largest}));
  auto echoed = w.conn->Receive();
  reader.join();
  ASSERT_TRUE(echoed) << echoed.error().Text();
  ASSERT_NE(echoed->As<protocol::FarActors>(), nullptr);
  EXPECT_EQ(echoed->As<protocol::FarActors>()->Actors[1].Data, largest.Actors[1].Data);
}

TEST(Conn, TooLargeOrUnencodableSendsNothing) {
  Wired w;
  // The Ping in front is valid and encoded first, so silence at the peer shows that a later
  // failure holds back the earlier frames too.
  auto tooLarge = w.conn->Send({protocol::Ping{1}, OfBodySize(kMaxFrame + 1)});
  ASSERT_FALSE(tooLarge);
  EXPECT_EQ(tooLarge.error().Text(), "FarActors is 32769 bytes");
  auto bad = w.conn->Send({protocol::Ping{1}, protocol::Login{std::string(513, 'a')}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().Text(), "encode Login: invalid string");
  EXPECT_TRUE(w.PeerGetsNothing());
}

TEST(Conn, RefusesBadLengths) {
  // The two lengths just outside the range: 0, and 0x8001, which is 32769. No body is sent, so the
  // refusal has to come from the length alone.
  for (std::vector<uint8_t> head : {std::vector<uint8_t>{0, 0}, std::vector<uint8_t>{0x01, 0x80}}) {
    Wired w;
    w.PeerWrites(head);
    auto got = w.conn->Receive();
    ASSERT_FALSE(got);
    const size_t size = head[0] | head[1] << 8;
    EXPECT_EQ(got.error().Text(), fmt::format("invalid frame of {} bytes", size));
  }
}

TEST(Conn, EndsOfStream) {
  struct Case {
    std::vector<uint8_t> sent;
    const ErrorKind* kind;
  };
  // The stream ends before a frame, inside the length, inside the body with two of five bytes
  // sent, and after a complete frame.
  const Case cases[] = {
      {{}, &kEndOfStream},
      {{5}, &kUnexpectedEnd},
      {{5, 0, 8, 1}, &kUnexpectedEnd},
      {{1, 0, 149}, &kEndOfStream},  // one whole frame, then the end
  };
  for (const Case& c : cases) {
    Wired w;
    if (!c.sent.empty()) w.PeerWrites(c.sent);
    w.peer->Close();
    auto got = w.conn->Receive();
    // In the last case the first call delivers the Bye, and the end shows on the second.
    if (got && got->Is<protocol::Bye>()) got = w.conn->Receive();
    ASSERT_FALSE(got);
    EXPECT_TRUE(got.error().Is(*c.kind)) << got.error().Text();
  }
}

TEST(Conn, DecodeErrorsPassThrough) {
  Wired w;
  // Bye is one byte long, so the length of 2 leaves one byte that the decoder must refuse.
  w.PeerWrites({2, 0, 149, 0});
  auto got = w.conn->Receive();
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "decode Bye: trailing bytes");
}

TEST(Conn, CloseWakesReceive) {
  Wired w;
  std::optional<Result<protocol::Message>> got;
  std::thread receiver([&] { got.emplace(w.conn->Receive()); });
  // Gives the receiver time to block in Receive. If Close did not wake it, the join below would
  // hang.
  std::this_thread::sleep_for(30ms);
  w.conn->Close();
  receiver.join();
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got);
  EXPECT_TRUE(got->error().Is(kClosed)) << got->error().Text();
}

TEST(Conn, RawAndFramedReadingShareTheBuffer) {
  Wired w;
  const auto request = protocol::PreambleRequest();
  ASSERT_TRUE(w.conn->WriteRaw(request));
  EXPECT_EQ(w.PeerReads(15)[2], 'v');
  const std::string body = R"({"code":"dev","protocol":16})";
  std::vector<uint8_t> answer;
  // Text, header, body and a Pong go out in one write, so reading the preamble may already pull
  // the Pong into the buffer. It would be lost if the raw reader kept a buffer of its own.
  for (char c : std::string_view("vexal engine")) answer.push_back(uint8_t(c));
  answer.insert(answer.end(), {1, uint8_t(body.size()), 0});
  answer.insert(answer.end(), body.begin(), body.end());
  answer.insert(answer.end(), {5, 0, 142, 9, 0, 0, 0});  // a Pong right behind, in the same write
  w.PeerWrites(answer);

  // Peeking consumes nothing, so the preamble reader still finds these 12 bytes in front.
  auto peeked = w.conn->Peek(12);
  ASSERT_TRUE(peeked);
  EXPECT_EQ(std::string(peeked->begin(), peeked->end()), "vexal engine");
  auto engine = protocol::ReadPreambleAnswer(w.conn->Raw());
  ASSERT_TRUE(engine) << engine.error().Text();
  EXPECT_EQ(engine->Protocol, 16);
  auto pong = w.conn->Receive();
  ASSERT_TRUE(pong) << pong.error().Text();
  EXPECT_EQ(pong->As<protocol::Pong>()->Seq, 9u);
}

TEST(Conn, PreambleOfAServerThatHangsUp) {
  Wired w;
  w.peer->Close();
  // The raw reader reports the end as a read of 0 bytes, and the preamble reader must turn that
  // back into kEndOfStream.
  auto engine = protocol::ReadPreambleAnswer(w.conn->Raw());
  ASSERT_FALSE(engine);
  EXPECT_TRUE(engine.error().Is(kEndOfStream));
}

TEST(Conn, PreambleOfAClosedConnectionKeepsTheKind) {
  Wired w;
  w.conn->Close();
  auto engine = protocol::ReadPreambleAnswer(w.conn->Raw());
  ASSERT_FALSE(engine);
  EXPECT_TRUE(engine.error().Is(kClosed)) << engine.error().Text();
  // The preamble reader puts its own text in front, yet the kind beneath it can still be tested.
  EXPECT_TRUE(engine.error().Text().starts_with("preamble: ")) << engine.error().Text();
}

}  // namespace
}  // namespace tarvik::transport
