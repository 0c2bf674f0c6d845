/*
 * Tests the binary message form in both directions, with its limits and error texts, then a few
 * helpers of the client scripts: channel names, asset numbers, minimap conversions and aliases.
 * The message tests run small Luau chunks on the fixture's runtime and compare results as
 * hexadecimal text. Most are tables of cases, where an input stands beside the text or value it
 * must give.
 */
#include "scripting/clientscript/channel.h"

#include <gtest/gtest.h>

#include "scripting/clientscript/frame.h"
#include "scripting/clientscript/script_cases_test.h"
#include "scripting/script/fixture_test.h"

namespace tarvik::clientscript {
namespace {

// Lets the cases list bytes as plain integers, each of which must lie between 0 and 255.
fields::Bytes bytes(std::initializer_list<int> values) {
  fields::Bytes out;
  for (const int v : values) out.push_back(std::byte(v));
  return out;
}

// The helpers return either the bytes in hexadecimal or the error's text, so that one string
// comparison covers success and failure alike.
class Channel : public script::RuntimeTest {
 protected:
  // The value a chunk returns.
  luau::Value value(std::string_view chunk) {
    auto fn = runtime->Vm().Load(chunk, "value");
    EXPECT_TRUE(fn) << fn.error().Text();
    auto got = runtime->Vm().PCall(*fn, 1);
    EXPECT_TRUE(got) << got.error().Text();
    return got ? got->at(0) : luau::Value();
  }
  std::string encoded(std::string_view chunk) {
    auto out = Encode(value(chunk));
    return out ? fmt::format("{:02x}", fmt::join(*out, " ")) : out.error().Text();
  }
  // Encodes the decoded value again, because bytes are easier to compare than script values. The
  // result is the sorted form, which may differ from the input.
  std::string decoded(const fields::Bytes& in) {
    auto out = Decode(runtime->Vm(), in);
    return out ? encodedBack(*out) : out.error().Text();
  }
  std::string encodedBack(const luau::Value& v) {
    auto out = Encode(v);
    return out ? fmt::format("{:02x}", fmt::join(*out, " ")) : out.error().Text();
  }
};

TEST_F(Channel, EncodesEveryKindInItsOneForm) {
  struct Case {
    std::string_view chunk, want;
  };
  // The mixed table shows the key order: 1, 2, "a", "b", whatever order the chunk wrote them in.
  // The lengths 4093 and 4096 lie on either side of the limit once the type byte and the two
  // length bytes are added, and eight and nine braces do the same for the depth.
  const Case cases[] = {
      {"return nil", "00"},
      {"return true", "02"},
      {"return false", "01"},
      {"return 1", "03 00 00 00 00 00 00 f0 3f"},
      {"return 'abc'", "04 03 61 62 63"},
      {"return {10, 20}",
       "05 02 03 00 00 00 00 00 00 f0 3f 03 00 00 00 00 00 00 24 40 03 00 00 00 00 00 00 00 40 03 "
       "00 00 00 00 00 00 34 40"},
      {"return {b = true, [2] = true, a = true, [1] = true}",
       "05 04 03 00 00 00 00 00 00 f0 3f 02 03 00 00 00 00 00 00 00 40 02 04 01 61 02 04 01 62 02"},
      {"return string.rep('x', 4093)", ""},
      {"return string.rep('x', 4096)", "a message of more than 4096 bytes"},
      {"return {{{{{{{{}}}}}}}}", ""},
      {"return {{{{{{{{{}}}}}}}}}", "tables more than 8 deep"},
      {"return {[true] = 1}", "only nil, booleans, numbers, strings and tables travel"},
      {"return {print}", "only nil, booleans, numbers, strings and tables travel"},
      {"local t = {} for i = 1, 2049 do t[i] = 0 end return t", "a message of more than 4096 bytes"},
  };
  for (const Case& c : cases) {
    const std::string got = encoded(c.chunk);
    // An empty want stands for output too long or dull to spell out; the check is just that no
    // limit was reported.
    if (c.want.empty()) {
      EXPECT_TRUE(got.find("more than") == std::string::npos) << c.chunk << ": " << got;
    } else {
      EXPECT_EQ(got, c.want) << c.chunk;
    }
  }
}

TEST_F(Channel, DecodingTrustsNoCountBeyondTheBytes) {
  struct Case {
    fields::Bytes in;
    std::string_view want;
  };
  // Each of the eight layers is a table with one pair, whose key is the number 1 and whose value
  // is the next layer. The innermost value is nil.
  fields::Bytes deep, tooDeep;
  for (int i = 0; i < 8; ++i)
    deep.insert(
        deep.end(),
        {std::byte(5), std::byte(1), std::byte(3), {}, {}, {}, {}, {}, {}, std::byte(0xf0), std::byte(0x3f)});
  deep.push_back(std::byte(0));
  tooDeep = deep;
  // Swaps the final nil for an empty table, which is the ninth level and so one too many.
  tooDeep.pop_back();
  tooDeep.insert(tooDeep.end(), {std::byte(5), std::byte(0)});
  // The refused inputs are, in order: a nil key, a string shorter than its count, a byte left
  // over, an unknown type, no input, a cut number, a count with nothing behind it, a count past 64
  // bits and a NaN key. In the count marked 2049, 0x81 gives 1 and 0x10 gives 16 * 128 = 2048.
  const Case cases[] = {
      {bytes({5, 1, 0, 0}), "only nil, booleans, numbers, strings and tables travel"},
      {bytes({4, 5, 0x61, 0x62}), "a broken message"},
      {bytes({0, 0}), "a broken message"},
      {bytes({6}), "only nil, booleans, numbers, strings and tables travel"},
      {bytes({}), "a broken message"},
      {bytes({3, 0, 0}), "a broken message"},
      {bytes({5, 0x81, 0x10}), "a broken message"},  // 2049 pairs claimed
      {bytes({4, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}), "a broken message"},
      {bytes({5, 1, 3, 0, 0, 0, 0, 0, 0, 0xf8, 0x7f, 0}),
       "only nil, booleans, numbers, strings and tables travel"},
      {bytes({5, 1, 4, 1, 0x61, 0}), "05 00"},  // a nil value leaves the key out
      {deep, ""},
      {tooDeep, "tables more than 8 deep"},
      {fields::Bytes(4097, std::byte(0)), "a message of more than 4096 bytes"},
  };
  for (const Case& c : cases) {
    const std::string got = decoded(c.in);
    // For the deep input it is enough that the depth is accepted.
    if (c.want.empty()) {
      EXPECT_EQ(got.find("deep"), std::string::npos) << got;
    } else {
      EXPECT_EQ(got, c.want) << fmt::format("{:02x}", fmt::join(c.in, " "));
    }
  }
  EXPECT_EQ(decoded(bytes({4, 3, 0x61, 0x62, 0x63})), "04 03 61 62 63");
}

// Tries the longest name that passes, then an empty one and two that are too long, which share one
// error text.
TEST(ChannelName, OneTo32Bytes) {
  EXPECT_TRUE(CheckChannel(std::string(32, 'n')));
  for (const std::string& bad : {std::string(), std::string(33, 'n'), std::string(200, 'n')}) {
    const auto got = CheckChannel(bad);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Text(), "a channel's name of 1 to 32 bytes");
  }
}

TEST(AssetNumber, ReadsOnlyAPositiveNumberOfTheKind) {
  struct Case {
    dm::Value in;
    std::optional<int64_t> want;
  };
  // A plus sign and text after the digits are accepted, so "+7x" reads as 7. Zero, a negative
  // number, another kind, no digits, a value that is not a string and a number too big for 64 bits
  // all give nothing.
  const Case cases[] = {{std::string("skarn://sound/12"), 12},
                        {std::string("skarn://sound/+7x"), 7},
                        {std::string("skarn://sound/0"), std::nullopt},
                        {std::string("skarn://music/12"), std::nullopt},
                        {std::string("skarn://sound/-3"), std::nullopt},
                        {std::string("skarn://sound/"), std::nullopt},
                        {12.0, std::nullopt},
                        {std::string("skarn://sound/99999999999999999999"), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(AssetNumber(c.in, "sound"), c.want);
}

TEST(Minimap, TilesAndPointsMeetAtTheCentres) {
  exchange::MinimapFrame m = testing::UnitMinimap();
  EXPECT_EQ(MinimapAt(m, 1, 1), (std::pair<int64_t, int64_t>{10, 20}));
  EXPECT_EQ(MinimapTileAt(m, 10, 20), (std::pair<int64_t, int64_t>{1, 1}));
  // This point lies outside the minimap's area, so there is no tile to name.
  EXPECT_EQ(MinimapTileAt(m, 110, 20), std::nullopt);
  // Uneven sizes put the centres 3.3 * 0.7 = 2.31 pixels apart, at fractions that are cut to whole
  // pixels. Each of the 40 tiles must still come back from its own point.
  m.TileX = m.TileY = 3.3;
  m.ScaleX = m.ScaleY = 0.7;
  for (int64_t t = 1; t <= 40; ++t) {
    const auto [px, py] = MinimapAt(m, t, t);
    EXPECT_EQ(MinimapTileAt(m, px, py), (std::pair<int64_t, int64_t>{t, t})) << t;
  }
  // A scale of zero or NaN has no inverse, so the answer is empty and nothing is divided by it.
  m.ScaleX = 0;
  EXPECT_EQ(MinimapTileAt(m, 10, 20), std::nullopt);
  m.ScaleX = std::nan("");
  EXPECT_EQ(MinimapTileAt(m, 10, 20), std::nullopt);
  // Huge numbers saturate rather than overflow.
  m.ScaleX = 1e300;
  // MinimapAt does not check the scale as MinimapTileAt does, so it has to cope with extreme
  // values of either sign.
  EXPECT_GT(MinimapAt(m, 1, 1).first, int64_t{1} << 62);
  m.ScaleX = -1e300;
  EXPECT_LT(MinimapAt(m, 1, 1).first, -(int64_t{1} << 62));
}

// Both separators turn into dots, and a name without them stays as it is.
TEST(AliasOf, SlashesAndAtsBecomeDots) {
  EXPECT_EQ(AliasOf("a/b@c"), "a.b.c");
  EXPECT_EQ(AliasOf("base"), "base");
}

}  // namespace
}  // namespace tarvik::clientscript
