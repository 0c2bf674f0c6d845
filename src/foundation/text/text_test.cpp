/*
 * Pins the exact output of the text helpers: quoting, lists, number formats and parsing,
 * saturating arithmetic, encodings, UTF-8, Unicode classes, times, durations, printed structs and
 * word splitting. Most tests run a table of inputs and expected texts through one or more
 * functions and stream the failing row into the message. The tables lean on the edges where a
 * format changes or a range ends. The tests share no state, so their order does not matter; Place
 * and Gzip exist to give the struct printers something to walk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/text/encoding.h"
#include "foundation/text/floats.h"
#include "foundation/text/numbers.h"
#include "foundation/text/quote.h"
#include "foundation/text/times.h"
#include "foundation/text/unicode.h"
#include "foundation/text/utf8.h"
#include "foundation/text/values.h"
#include "foundation/text/words.h"

namespace tarvik::text {
namespace {

// Expected texts are mostly raw strings, so the backslashes in them are characters of the output;
// rows with printable non-ASCII text use ordinary literals.
TEST(Quote, EscapesExactly) {
  const struct {
    // The row with \x00 gives its length, because a view made from a plain literal would end at
    // the zero byte.
    std::string_view in, out;
  } cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\x00\x1f\x7f", 3), R"("\x00\x1f\x7f")"},
      {"\xff", R"("\xff")"},
      {"ok\xc3", R"("ok\xc3")"},              // cut short
      {"\xc0\xaf", R"("\xc0\xaf")"},          // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // a surrogate
      {"año · ñ ¿", "\"año · ñ ¿\""},
      {"\u00a0", R"("\u00a0")"},  // no-break space is not printable
      {"\u0085", R"("\u0085")"},
      {"\u200b", R"("\u200b")"},  // format character
      {"\U000e0001", R"("\U000e0001")"},
      {"\U0001F600", "\"\U0001F600\""},
      {"\ufffd", "\"\ufffd\""},  // a real replacement character is printable
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.out) << c.out;
}

TEST(Quote, LimitsCountCodePoints) {
  // Sixteen code points are two whole words with their hyphens (12) and "ñand" (4); the two bytes
  // of ñ count once.
  EXPECT_EQ(QuotePrefix("ñandú-ñandú-ñandú-ñandú", 16), "\"ñandú-ñandú-ñand\"");
  // The two broken bytes count one each, so the limit of 4 is used up before "zz".
  EXPECT_EQ(QuotePrefix("ab\xff\xffzz", 4), R"("ab\xff\xff")");
  EXPECT_EQ(Prefix("0123456789abcdef0123", 12), "0123456789ab");
  EXPECT_EQ(Prefix("short", 12), "short");
  // The limit applies before escaping: three code points are kept, k, the quote and e, and the
  // added backslash is not counted.
  EXPECT_EQ(fmt::format("key {} x", Q("k\"ey\n", 3)), R"(key "k\"e" x)");
}

TEST(List, JoinsWithBlanks) {
  EXPECT_EQ(List({}), "[]");
  EXPECT_EQ(List({"rod", "net", "wood"}), "[rod net wood]");
  const std::vector<std::string> one{"x y"};
  // An item with a blank inside is not quoted, so the list cannot be split back into its items.
  EXPECT_EQ(List(one), "[x y]");
}

TEST(Floats, FourForms) {
  // 2.5e100 is 25 followed by 99 zeros, which is what the form without exponents has to write out.
  static const std::string kBig = "-25" + std::string(99, '0');
  // The rows sit on both sides of each switch of layout: 123456.5 and 1e6 for FormatG, 0.000001
  // and 1e-7 or 1e20 and 1e21 for JSON, 999999999999999 and 1e15 for FormatLuau. Negative zero
  // keeps its sign in all but the last.
  const struct {
    double in;
    std::string_view g, json, plain, luau;
  } cases[] = {
      {0, "0", "0", "0", "0"},
      {-0.0, "-0", "-0", "-0", "0"},
      {1, "1", "1", "1", "1"},
      {10.5, "10.5", "10.5", "10.5", "10.5"},
      {123456.5, "123456.5", "123456.5", "123456.5", "123456.5"},
      {1e6, "1e+06", "1000000", "1000000", "1000000"},
      {1234567.5, "1.2345675e+06", "1234567.5", "1234567.5", "1.2345675e+06"},
      {0.0001, "0.0001", "0.0001", "0.0001", "0.0001"},
      {0.00001, "1e-05", "0.00001", "0.00001", "1e-05"},
      {0.000001, "1e-06", "0.000001", "0.000001", "1e-06"},
      {1e-7, "1e-07", "1e-7", "0.0000001", "1e-07"},
      {1.5e-7, "1.5e-07", "1.5e-7", "0.00000015", "1.5e-07"},
      {1e20, "1e+20", "100000000000000000000", "100000000000000000000", "1e+20"},
      {1e21, "1e+21", "1e+21", "1000000000000000000000", "1e+21"},
      {1e15, "1e+15", "1000000000000000", "1000000000000000", "1e+15"},
      {999999999999999, "9.99999999999999e+14", "999999999999999", "999999999999999", "999999999999999"},
      {-2.5e100, "-2.5e+100", "-2.5e+100", kBig, "-2.5e+100"},
      {0.1, "0.1", "0.1", "0.1", "0.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatG(c.in), c.g) << c.g;
    // value() is taken without a check because the table holds finite numbers only.
    EXPECT_EQ(FormatJson(c.in).value(), c.json) << c.json;
    EXPECT_EQ(FormatPlain(c.in), c.plain) << c.plain;
    EXPECT_EQ(FormatLuau(c.in), c.luau) << c.luau;
  }
}

TEST(Floats, NonFiniteAndFloat32) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatG(inf), "+Inf");
  EXPECT_EQ(FormatG(-inf), "-Inf");
  EXPECT_EQ(FormatG(std::nan("")), "NaN");
  EXPECT_EQ(FormatLuau(inf), "inf");
  EXPECT_EQ(FormatLuau(-inf), "-inf");
  EXPECT_EQ(FormatLuau(std::nan("")), "nan");
  EXPECT_EQ(FormatJson(std::nan("")).error().Text(), "json: unsupported value: NaN");
  EXPECT_EQ(FormatJson(-inf).error().Text(), "json: unsupported value: -Inf");
  // The float overload needs only the digits that tell 0.1f from its float neighbours.
  EXPECT_EQ(FormatJson(0.1f).value(), "0.1");
  // Widened to double, the same value is no longer the double nearest to 0.1, so many more digits
  // are needed to read it back.
  EXPECT_EQ(FormatJson(double(0.1f)).value(), "0.10000000149011612");
  EXPECT_EQ(FormatG(0.3f), "0.3");
  EXPECT_EQ(FormatJson(1e21f).value(), "1e+21");
}

TEST(Numbers, SignsAndRanges) {
  EXPECT_EQ(ParseInt("+7").value(), 7);
  EXPECT_EQ(ParseInt("-12").value(), -12);
  // The magnitude 2^63 is accepted with a minus and, in the next line, refused without one.
  EXPECT_EQ(ParseInt("-9223372036854775808").value(), std::numeric_limits<int64_t>::min());
  EXPECT_TRUE(ParseInt("9223372036854775808").error().Is(kOutOfRange));
  // 300 fits int64_t, so it is the caller's own range that refuses it.
  EXPECT_TRUE(ParseInt("300", 0, 255).error().Is(kOutOfRange));
  // Blanks are not skipped, a second sign is not a digit, and neither a point, an exponent nor a
  // hex prefix belongs to an integer.
  for (const char* bad : {"", "+", "-", "1.0", " 1", "1 ", "0x10", "++1", "1e3"})
    EXPECT_TRUE(ParseInt(bad).error().Is(kBadNumber)) << bad;
  EXPECT_EQ(ParseUint("+18446744073709551615").value(), std::numeric_limits<uint64_t>::max());
  // ParseUint strips only "+", so the "-" stays among the digits and fails there.
  EXPECT_FALSE(ParseUint("-1").has_value());
  EXPECT_EQ(ParseFloat("+1.5e3").value(), 1500);
  // Too small for a double reads as zero, while too large in the next line is an error.
  EXPECT_EQ(ParseFloat("1e-400").value(), 0);
  EXPECT_TRUE(ParseFloat("1e400").error().Is(kOutOfRange));
  // "e5" has no mantissa, and "1.5x" leaves a character behind the number.
  for (const char* bad : {"inf", "nan", "", "1.5x", "e5"}) EXPECT_FALSE(ParseFloat(bad).has_value()) << bad;
}

TEST(Numbers, ArithmeticSaturatesAtTheEnds) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t a, b, sum, difference, product;
  };
  // The rows with kMin show why the sign tests matter: kMin * -1 and 0 - kMin are both 2^63, one
  // past the top, and end at kMax, while kMin + kMin ends at kMin.
  const Case cases[] = {
      {2, 3, 5, -1, 6},
      {kMax, 1, kMax, kMax - 1, kMax},
      {kMax, kMax, kMax, 0, kMax},
      {kMin, -1, kMin, kMin + 1, kMax},
      {kMin, kMin, kMin, 0, kMax},
      {kMin, 1, kMin + 1, kMin, kMin},
      {kMax, kMin, -1, kMax, kMin},
      {0, kMin, kMin, kMax, 0},
      {-3, kMax, kMax - 3, kMin, kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SatAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(SatSub(c.a, c.b), c.difference) << c.a << " - " << c.b;
    EXPECT_EQ(SatMul(c.a, c.b), c.product) << c.a << " * " << c.b;
  }

  // 2^31 - 1, 2^31, 2^32, 2^63 - 1 and -2^63, as a size or a coordinate from a file may be.
  EXPECT_EQ(SatCast<int>(2147483647), 2147483647);
  // One past the top: keeping the low 32 bits would turn this into the lowest int.
  EXPECT_EQ(SatCast<int>(2147483648), 2147483647);
  // The low 32 bits of 2^32 are all zero, so a plain narrowing would give 0.
  EXPECT_EQ(SatCast<int>(4294967296), 2147483647);
  EXPECT_EQ(SatCast<int>(kMax), 2147483647);
  // Written as a subtraction because 2147483648 by itself is not an int.
  EXPECT_EQ(SatCast<int>(kMin), -2147483647 - 1);
  EXPECT_EQ(SatCast<int>(-5), -5);
  // An unsigned target takes negatives as 0, where a plain cast would give 255.
  EXPECT_EQ(SatCast<uint8_t>(-1), 0);
  EXPECT_EQ(SatCast<uint8_t>(256), 255);
  EXPECT_EQ(SatCast<uint64_t>(kMax), uint64_t(kMax));
  EXPECT_EQ(SatCast<int64_t>(kMin), kMin);
}

TEST(Encoding, HexAndBase64) {
  EXPECT_EQ(Hex(std::string_view("\x01\xab\xff", 3)), "01abff");
  std::string built = "k ";
  // The length is given because the first byte is zero. The text already in the string has to stay
  // in front.
  AppendHex(built, AsBytes(std::string_view("\x00\x9f", 2)));
  EXPECT_EQ(built, "k 009f");
  // Digits are read in either case, though Hex writes lower case.
  EXPECT_EQ(AsText(ParseHex("01ABff").value()), std::string_view("\x01\xab\xff", 3));
  EXPECT_TRUE(ParseHex("0g").error().Is(kBadEncoding));
  // Three digits leave half a byte over.
  EXPECT_FALSE(ParseHex("abc").has_value());
  // The rows cover one, two and three bytes in the last group. The bytes fb ff yield both
  // characters in which the two alphabets differ, + and / against - and _.
  const struct {
    std::string_view raw, padded, url;
  } cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"\xfb\xff", "+/8=", "-_8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64(c.raw), c.padded);
    EXPECT_EQ(Base64Url(c.raw), c.url);
    EXPECT_EQ(AsText(ParseBase64(c.padded).value()), c.raw);
    EXPECT_EQ(AsText(ParseBase64Url(c.url).value()), c.raw);
  }
  std::string appended = "x";
  AppendBase64(appended, AsBytes("foob"));
  EXPECT_EQ(appended, "xZm9vYg==");
  // 64 bytes are 21 groups of three, 84 characters, and one byte more that takes 2: 86 without
  // padding.
  EXPECT_EQ(Base64Url(std::string(64, 'x')).size(), 86u);
  // Five groups give 20 characters and the last byte 2.
  EXPECT_EQ(Base64Url(std::string(16, 'x')).size(), 22u);
  // "Zh==" has the right length, but the bits of h beyond the one byte are not zero; "-_8=" uses
  // the other alphabet.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zh==", "Zm9v!A==", "-_8="})
    EXPECT_FALSE(ParseBase64(bad).has_value()) << bad;
  // The URL form is refused when it carries padding.
  EXPECT_FALSE(ParseBase64Url("Zg==").has_value());
  // The second argument lets line breaks stand inside the text, even within a group of four.
  EXPECT_EQ(AsText(ParseBase64("Zm\r\n9v", true).value()), "foo");
}

TEST(Utf8, WalksBrokenText) {
  // Six bytes: a, a stray ff, the two of ñ, and the first two of a three-byte sequence that is cut
  // short.
  const std::string_view text("a\xffñ\xe2\x82", 6);
  std::vector<std::pair<char32_t, size_t>> seen;
  for (const Decoded& d : CodePoints(text)) seen.emplace_back(d.CodePoint, d.Size);
  // Each byte of the cut sequence is replaced on its own, which makes five code points in all.
  const std::vector<std::pair<char32_t, size_t>> want{
      {'a', 1}, {kReplacement, 1}, {U'ñ', 2}, {kReplacement, 1}, {kReplacement, 1}};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(IsValidUtf8(text));
  EXPECT_EQ(ToValidUtf8(text), "a\ufffdñ\ufffd\ufffd");
  EXPECT_EQ(CountCodePoints(text), 5u);
  EXPECT_TRUE(IsValidUtf8("año \U0001F600"));
  EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
  // A surrogate has no UTF-8 form and is written as the replacement character.
  EXPECT_EQ(EncodeUtf8(0xD800), "\ufffd");
}

TEST(Unicode, ClassesCaseAndSimpleFolding) {
  EXPECT_TRUE(IsLower(U'ñ'));
  EXPECT_TRUE(IsUpper(U'Ñ'));
  EXPECT_TRUE(IsLetter(U'ß'));
  EXPECT_FALSE(IsLetter(U'1'));
  // An Arabic-Indic digit: the class goes beyond ASCII, unlike the digits the number parsers take.
  EXPECT_TRUE(IsDigit(U'٣'));
  EXPECT_TRUE(IsNumber(U'½'));
  EXPECT_TRUE(IsMark(0x301));
  EXPECT_TRUE(IsPunctuation(U'¿'));
  EXPECT_TRUE(IsSymbol(U'€'));
  EXPECT_TRUE(IsSpace(0xA0));
  EXPECT_TRUE(IsSpace(0x3000));
  EXPECT_FALSE(IsPrint(0xA0));
  EXPECT_TRUE(IsPrint(' '));
  EXPECT_FALSE(IsPrint(0x378));  // unassigned
  EXPECT_EQ(CategoryOf(U'a'), Category::Ll);
  // Case mapping goes from one code point to one, so ß stays instead of becoming SS.
  EXPECT_EQ(ToUpper("ñandú straße"), "ÑANDÚ STRAßE");
  EXPECT_EQ(ToLower("ÑANDÚ"), "ñandú");
  EXPECT_EQ(SimpleFold(U'ẞ'), U'ß');
  EXPECT_EQ(SimpleFold(U'ß'), U'ß');
  EXPECT_EQ(SimpleFold(U'ς'), U'σ');
  EXPECT_EQ(SimpleFold(0x212A), U'k');  // Kelvin sign
  EXPECT_EQ(SimpleFold(0x130), 0x130u);
  EXPECT_TRUE(EqualFold("MEDITAR", "meditar"));
  EXPECT_TRUE(EqualFold("ÑANDÚ", "ñandú"));
  // Simple folding never turns ß into two letters, so these stay different.
  EXPECT_FALSE(EqualFold("STRASSE", "straße"));
  EXPECT_FALSE(EqualFold("abc", "ab"));
}

TEST(Times, Rfc3339RoundTripsWithOffset) {
  // Trailing zeros of the fraction go, a tenth digit is cut and not rounded, and +00:00 comes back
  // as Z.
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"2025-05-01T12:00:00Z", "2025-05-01T12:00:00Z"},
      {"2025-05-01T12:00:00.500Z", "2025-05-01T12:00:00.5Z"},
      {"2025-05-01T12:00:00.000000000Z", "2025-05-01T12:00:00Z"},
      {"2025-05-01T12:00:00.123456789-03:00", "2025-05-01T12:00:00.123456789-03:00"},
      {"2025-05-01T12:00:00.1234567891+05:30", "2025-05-01T12:00:00.123456789+05:30"},
      {"2024-02-29T23:59:59+00:00", "2024-02-29T23:59:59Z"},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rfc3339(ParseRfc3339(c.in).value()), c.out) << c.in;
  // Among these are a day that February lacks, hour 24, lower-case t and z, a point without digits
  // and an offset without its colon.
  for (const char* bad :
       {"2025-05-01 12:00:00Z", "2025-05-01T12:00:00", "2025-02-30T00:00:00Z", "2025-05-01T24:00:00Z",
        "2025-05-01t12:00:00z", "2025-05-01T12:00:00.Z", "2025-05-01T12:00:00+0300", "2025-05-01T12:00:00Zx"})
    EXPECT_TRUE(ParseRfc3339(bad).error().Is(kBadTime)) << bad;

  const Time t = ParseRfc3339("2025-05-01T12:00:00.75-03:00").value();
  // 12:00 at -03:00 is 15:00 UTC; the fraction does not count in whole seconds.
  EXPECT_EQ(t.Unix(), 1746111600);
  EXPECT_EQ(t, ParseRfc3339("2025-05-01T15:00:00.75Z").value());
  // Equality looks at the instant alone, while Same also tells the offsets apart.
  EXPECT_FALSE(t.Same(ParseRfc3339("2025-05-01T15:00:00.75Z").value()));
  // Both the offset and the .75 are dropped.
  EXPECT_EQ(Rfc3339Seconds(t), "2025-05-01T15:00:00Z");
  EXPECT_TRUE(Time().IsZero());
  EXPECT_EQ(Rfc3339(Time()), "0001-01-01T00:00:00Z");
  // One nanosecond before the epoch is second -1 with 999999999 nanoseconds, never a negative
  // fraction.
  EXPECT_EQ(Rfc3339(Time::FromUnixNanos(-1)), "1969-12-31T23:59:59.999999999Z");
  EXPECT_EQ(Time::FromUnixNanos(1746111600123456789, 3600).UnixNanos(), 1746111600123456789);
}

TEST(Durations, PrintAndParse) {
  using namespace std::chrono;
  // Once minutes or hours appear, the smaller units are printed even when zero, as in 1h0m0s.
  const struct {
    Duration d;
    std::string_view text;
  } printed[] = {
      {0s, "0s"},        {42s, "42s"},      {60s, "1m0s"},    {65s, "1m5s"},
      {3723s, "1h2m3s"}, {3600s, "1h0m0s"}, {1500ms, "1.5s"}, {500ms, "500ms"},
      {1500us, "1.5ms"}, {2us, "2\u00b5s"}, {7ns, "7ns"},     {-90s, "-1m30s"},
  };
  for (const auto& c : printed) EXPECT_EQ(FormatDuration(c.d), c.text);
  const struct {
    std::string_view text;
    Duration d;
  } parsed[] = {
      {"0", 0s},      {"1h30m", 90min}, {"1.5s", 1500ms}, {"250ms", 250ms}, {"1h2m3s", 3723s},
      {"-2m", -120s}, {"+5s", 5s},      {"3us", 3us},     {"10ns", 10ns},
  };
  for (const auto& c : parsed) EXPECT_EQ(ParseDuration(c.text).value(), c.d) << c.text;
  // "1.s5" reads as one second and then a 5 without a unit; 9999999999h is beyond 64-bit
  // nanoseconds.
  for (const char* bad : {"", "5", "1x", "s", "1.s5", "9999999999h", "-"})
    EXPECT_TRUE(ParseDuration(bad).error().Is(kBadDuration)) << bad;
}

}  // namespace
}  // namespace tarvik::text

namespace tarvik::text {
namespace {

struct Place {
  int Map = 0, X = 0, Y = 0;
  // The comma operator calls f from left to right, so this is also the order in which the fields
  // are printed.
  static constexpr auto Fields(auto& f) {
    return f("map", &Place::Map), f("x", &Place::X), f("y", &Place::Y);
  }
};

struct Gzip {
  std::string Path;
  // Left empty in the test to show how a missing value prints.
  std::optional<int64_t> Size;
  std::vector<double> Cover;
  static constexpr auto Fields(auto& f) {
    return f("path", &Gzip::Path), f("size", &Gzip::Size), f("cover", &Gzip::Cover);
  }
};

TEST(Values, PlainAndNamed) {
  // The output has Map where Fields passes "map".
  EXPECT_EQ(Named(Place{0, 12, 40}), "{Map:0 X:12 Y:40}");
  EXPECT_EQ(Plain(Place{3, 50, 50}), "{3 50 50}");
  // Numbers inside containers take the form of FormatG, hence 1e+06.
  EXPECT_EQ(Plain(std::vector<double>{1, 2.5, 0, 1e6}), "[1 2.5 0 1e+06]");
  EXPECT_EQ(Plain(std::vector<std::string>{"rod", "net"}), "[rod net]");
  EXPECT_EQ(Named(Gzip{"a.gz", std::nullopt, {0.5}}), "{Path:a.gz Size:<nil> Cover:[0.5]}");
  // std::map keeps its keys sorted, so a comes before b whatever the order given.
  EXPECT_EQ(Plain(std::map<std::string, int>{{"b", 2}, {"a", 1}}), "map[a:1 b:2]");
  EXPECT_EQ(Plain(std::chrono::seconds(60)), "1m0s");
  EXPECT_EQ(fmt::format("at {} and {}", PlusV{Place{1, 2, 3}}, V{std::vector<int>{4, 5}}),
            "at {Map:1 X:2 Y:3} and [4 5]");
}

}  // namespace
}  // namespace tarvik::text

namespace tarvik::text {
namespace {

TEST(Words, TrimAndSplitOnUnicodeSpace) {
  EXPECT_EQ(TrimSpace(" \t\u00a0hola mundo\u3000\n"), "hola mundo");
  // a0 is a no-break space only as the code point U+00A0, encoded in two bytes.
  EXPECT_EQ(TrimSpace("\xa0x\xa0"), "\xa0x\xa0");  // lone bytes are not spaces
  EXPECT_EQ(TrimSpace("   "), "");
  EXPECT_EQ(TrimSpace("ñ"), "ñ");
  // Runs of blanks, and those at either end, produce no empty words.
  EXPECT_EQ(SplitWords("  vexal-sig 1\tkey  sig\r\n"),
            (std::vector<std::string_view>{"vexal-sig", "1", "key", "sig"}));
  EXPECT_TRUE(SplitWords(" \u2003 ").empty());
  // U+0085, the next-line control, separates words too.
  EXPECT_EQ(SplitWords("a\u0085b"), (std::vector<std::string_view>{"a", "b"}));
}

}  // namespace
}  // namespace tarvik::text
