/*
 * Checks the codec through its public calls: which opcodes are registered, what Decode refuses and
 * with which text, and what Encode accepts up to each limit. Body and Counted build frames byte by
 * byte, so the wire layout is stated here independently of the encoder, and DecodeError reduces a
 * result to one string to compare. The length limits are tested from both sides, with the largest
 * accepted size and with one more.
 */
#include "wire/protocol/codec.h"

#include <gtest/gtest.h>

#include "wire/protocol/actions.h"
#include "wire/protocol/registry.h"
#include "wire/protocol/resources.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace tarvik::protocol {
namespace {

Bytes Body(std::initializer_list<int> bytes) {
  Bytes out;
  for (int byte : bytes) out.push_back(uint8_t(byte));
  return out;
}

// A body with a uint16 count in front of `size` bytes of `fill`.
Bytes Counted(Op op, size_t size, uint8_t fill = 'a') {
  // The count goes low byte first: 513 is 0x0201, so it becomes the bytes 1, 2.
  Bytes out{op, uint8_t(size), uint8_t(size >> 8)};
  out.insert(out.end(), size, fill);
  return out;
}

// A body that decodes gives a text that no expected error uses, so an unwanted success shows up as
// a mismatch.
std::string DecodeError(const Bytes& body) {
  auto decoded = Decode(body);
  return decoded ? "(decoded)" : decoded.error().Text();
}

TEST(Registry, HoldsEveryKindOnce) {
  const auto all = Kinds().All();
  ASSERT_EQ(all.size(), 94u);
  int client = 0, server = 0;
  for (const Kind* kind : all) (kind->Opcode() < 128 ? client : server)++;
  EXPECT_EQ(client, 39);
  EXPECT_EQ(server, 55);
  // 128 to 182 is 55 opcodes, equal to the server count above, so the range has no gaps and no
  // server kind lies beyond it.
  for (int op = 128; op <= 182; ++op) EXPECT_NE(Kinds().Find(Op(op)), nullptr) << op;
}

TEST(Registry, RefusesAnOpcodeTwice) {
  Registry registry;
  ASSERT_TRUE(registry.Add(SessionKinds()));
  // A group of one, the fourth session kind, so the clash is with the earlier call and not within
  // the group.
  auto again = registry.Add(SessionKinds().subspan(3, 1));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().Text(), "opcode 4 registered twice");
}

TEST(Decode, UnknownOpcodes) {
  for (int op : {0, 30, 36, 42, 100, 127, 183, 255}) {
    EXPECT_EQ(DecodeError(Body({op})), fmt::format("unknown opcode {}", op));
  }
  EXPECT_EQ(DecodeError({}), "message too short");
}

TEST(Decode, FieldlessKindIsItsOpcodeAlone) {
  for (Op op :
       {RollDice::kOp, Bye::kOp, Deleted::kOp, PickUp::kOp, Attack::kOp, CloseShop::kOp, GetArtifacts::kOp}) {
    auto decoded = Decode(Body({op}));
    ASSERT_TRUE(decoded) << int(op);
    EXPECT_EQ(decoded->Opcode(), op);
    EXPECT_EQ(*Encode(*decoded), Body({op}));
  }
  // Decode must use up the whole body: even one zero byte after a kind without fields is an error.
  EXPECT_EQ(DecodeError(Body({Bye::kOp, 0})), "decode Bye: trailing bytes");
}

TEST(Decode, Faults) {
  struct Case {
    Bytes body;
    std::string error;
  };
  const Case cases[] = {
      {Body({CombatMode::kOp, 2}), "decode CombatMode: invalid boolean"},
      {Body({CombatMode::kOp}), "decode CombatMode: message too short"},
      {Body({Ping::kOp, 1, 2, 3}), "decode Ping: message too short"},
      {Body({Ping::kOp, 1, 2, 3, 4, 5}), "decode Ping: trailing bytes"},
      {Body({Command::kOp, 5, 0, 'a', 'b'}), "decode Command: message too short"},
      {Body({Command::kOp, 2, 0, 0xC3, 0x28}), "decode Command: invalid text"},
      {Body({Command::kOp, 2, 0, 0xED, 0xA0}), "decode Command: invalid text"},
      {Counted(Command::kOp, 513), "decode Command: length over the limit"},
      {Counted(Authenticate::kOp, 16385), "decode Authenticate: length over the limit"},
      // The count is refused before any element, even when enough bytes follow.
      {Counted(FarGone::kOp, 257, 0), "decode FarGone: length over the limit"},
      // A huge count with nothing behind it: too short, and nothing reserved for it.
      {Body({FarGone::kOp, 0, 1}), "decode FarGone: message too short"},
      // The first fault decides, even when a later one would have been found too.
      {Body({Use::kOp, 1, 7, 9}), "decode Use: invalid boolean"},
      {Body({Ground::kOp, 2, 0, 1, 0, 1, 0, 0, 0, 0, 0, 5, 0, 0}), "decode Ground: invalid boolean"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeError(c.body), c.error);
    // Decoded a second time because DecodeError keeps only the text, and the error kind has to be
    // asked of the error itself.
    auto decoded = Decode(c.body);
    if (!decoded) {
      EXPECT_TRUE(decoded.error().Is(kMalformed));
    }
  }
}

TEST(Decode, LimitsAreInclusive) {
  auto text = Decode(Counted(Command::kOp, 512));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->As<Command>()->Text, std::string(512, 'a'));
  auto bytes = Decode(Counted(Authenticate::kOp, 16384, 0xFF));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->As<Authenticate>()->Token.size(), 16384u);
  Bytes list{FarGone::kOp, 0, 1};
  // Three bytes of opcode and count, then 256 ids of four bytes. Each added byte is 7, so every id
  // reads as 0x07070707.
  list.resize(3 + 256 * 4, 7);
  auto ids = Decode(list);
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->As<FarGone>()->IDs.size(), 256u);
  EXPECT_EQ(ids->As<FarGone>()->IDs[255], 0x07070707u);
}

TEST(Decode, RecordOwnsItsBytes) {
  Bytes body{Command::kOp, 3, 0, 'a', 'b', 'c'};
  auto decoded = Decode(body);
  // Overwritten before the record is looked at: a record that still pointed into the input would
  // show zeros instead of "abc".
  std::fill(body.begin(), body.end(), 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->As<Command>()->Text, "abc");
  EXPECT_EQ(decoded->As<Say>(), nullptr);
}

TEST(Encode, Limits) {
  struct Case {
    Result<Bytes> encoded;
    std::string error;
  };
  // 513, 16385 and 257 are each one past a limit. The Hello case puts the bad text inside a list,
  // to show that a fault in an element also reaches the result.
  Case cases[] = {
      {Encode(Command{std::string(513, 'a')}), "encode Command: invalid string"},
      {Encode(Command{"\xC3"}), "encode Command: invalid string"},
      {Encode(Authenticate{Bytes(16385)}), "encode Authenticate: bytes too long"},
      {Encode(FarGone{std::vector<uint32_t>(257)}), "encode FarGone: list too long"},
      {Encode(Hello{16, "b", "h", std::vector<std::string>(2, "\xFF")}), "encode Hello: invalid string"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.encoded);
    EXPECT_EQ(c.encoded.error().Text(), c.error);
  }
  // One opcode byte and two count bytes precede the content: 1 + 2 + 512 = 515. For the list, 256
  // ids of four bytes add 1024 to the same 3.
  EXPECT_EQ(Encode(Command{std::string(512, 'a')})->size(), 515u);
  EXPECT_EQ(Encode(Authenticate{Bytes(16384)})->size(), 16387u);
  EXPECT_EQ(Encode(FarGone{std::vector<uint32_t>(256)})->size(), 3u + 1024);
  EXPECT_EQ(*Encode(Command{}), Body({Command::kOp, 0, 0}));
}

TEST(Encode, FailureLeavesTheBufferAsItWas) {
  Bytes out{1, 2, 3};
  // The text is over the limit of 512, but the opcode is appended before the fields are written,
  // so the buffer has grown by the time the fault appears and must be cut back.
  EXPECT_FALSE(EncodeTo(Command{std::string(600, 'x')}, out));
  EXPECT_EQ(out, Body({1, 2, 3}));
}

// Shares its opcode with a registered kind but has a Meta object of its own, so only the address
// comparison in EncodeTo can refuse it.
struct Stranger {
  static constexpr Op kOp = 8;  // Ping's opcode, but not Ping
  uint32_t Seq = 0;
  static constexpr auto Fields(auto& f) { return f("seq", &Stranger::Seq); }
};

TEST(Encode, UnregisteredKind) {
  auto encoded = Encode(Stranger{});
  ASSERT_FALSE(encoded);
  EXPECT_EQ(encoded.error().Text(), "unregistered message Stranger");
}

}  // namespace
}  // namespace tarvik::protocol
