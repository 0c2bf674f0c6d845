/*
 * Pins the JSON package to exact bytes and exact error texts. The records declared here list their
 * members through a Fields function, which the codec turns into a table for both directions. The
 * write tests compare Encode or Write output with literal text. The read tests decode into fresh
 * or prefilled values, then check the values left behind or the error's text and kind. The tests
 * share no mutable state and can run in any order, but the reopened unnamed namespaces are one
 * scope, so Range serves later blocks too and type names must stay unique.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/json/json.h"

namespace tarvik::json {
namespace {

using fields::kOmitAllZero;
using fields::kOmitEmpty;
using fields::kOmitZero;

// An enum with a name table: Codec writes Warning as "warning" and fails with "no such name" on a
// text outside the table. Info is 0, so it is also the zero value that the omission flags test
// for.
enum class Tone { Info, Warning };
constexpr auto EnumNames(Tone) {
  return std::array{fields::EnumName{Tone::Info, "info"}, fields::EnumName{Tone::Warning, "warning"}};
}

// Both fields drop out when zero, so {0, 5} writes {"max":5} and Range{} writes {}. Several
// expected texts below depend on this.
struct Range {
  int64_t Min = 0, Max = 0;
  static constexpr auto Fields(auto& f) {
    // The comma operator runs the f calls from left to right, and that order is the order of the
    // written keys.
    return f("min", &Range::Min, kOmitZero), f("max", &Range::Max, kOmitZero);
  }
};

// All three fields carry an omission flag, so a default Graphic writes as {} even though the
// record itself is never dropped from a map.
struct Graphic {
  int Sheet = 0;
  std::vector<int> Frames;
  float Opacity = 0;
  static constexpr auto Fields(auto& f) {
    return f("sheet", &Graphic::Sheet, kOmitZero), f("frames", &Graphic::Frames, kOmitEmpty),
           f("opacity", &Graphic::Opacity, kOmitZero);
  }
};

// One record that takes in scalars, a named enum, containers, nested records, bytes and times.
// Some members differ only in how absence shows: NullableList can be written null while List is []
// when empty, and Skipped vanishes when all zero while Life always stays.
struct Everything {
  bool On = false;
  int8_t Small = 0;
  uint64_t Big = 0;
  double Real = 0;
  float Single = 0;
  std::string Name;
  std::optional<int> Maybe;
  std::optional<std::vector<int>> NullableList;
  std::vector<std::string> List;
  std::map<int, std::string> ByNumber;
  std::map<std::string, int> ByName;
  Range Life;
  Range Skipped;
  std::optional<Range> Absent;
  Tone Kind = Tone::Info;
  fields::Bytes Token;
  text::Time Until;
  text::Duration Wait{0};
  // Only "skipped" and "absent" carry flags; the other fields are written even when zero, empty or
  // null. Adding or moving an entry changes the bytes CompactBytes expects.
  static constexpr auto Fields(auto& f) {
    return f("on", &Everything::On), f("small", &Everything::Small), f("big", &Everything::Big),
           f("real", &Everything::Real), f("single", &Everything::Single), f("name", &Everything::Name),
           f("maybe", &Everything::Maybe), f("nullableList", &Everything::NullableList),
           f("list", &Everything::List), f("byNumber", &Everything::ByNumber),
           f("byName", &Everything::ByName), f("life", &Everything::Life),
           f("skipped", &Everything::Skipped, kOmitAllZero),
           f("absent", &Everything::Absent, fields::kOmitAbsent), f("kind", &Everything::Kind),
           f("token", &Everything::Token), f("until", &Everything::Until), f("wait", &Everything::Wait);
  }
};

static_assert(fields::Record<Range>);
static_assert(!fields::Record<std::string>);
static_assert(!fields::Record<int>);

// The values sit on edges of the format: Big is past the signed 64-bit range, Real is where
// exponent form starts, Name ends in a byte that is not UTF-8, and ByNumber has a 10 to tell text
// order from number order. Skipped, Absent, Maybe and NullableList keep their defaults on purpose,
// since the expected text depends on it.
Everything sample() {
  Everything e;
  e.On = true;
  e.Small = -3;
  e.Big = std::numeric_limits<uint64_t>::max();
  e.Real = 1e21;
  // Must be written from its float value: the same number widened to double would print as
  // 0.10000000149011612.
  e.Single = 0.1f;
  e.Name = "a<b>&c\xff";
  e.List = {"x", "y"};
  e.ByNumber = {{1, "a"}, {2, "b"}, {10, "c"}};
  e.ByName = {{"b", 2}, {"a", 1}};
  e.Life = {0, 5};
  e.Kind = Tone::Warning;
  // The bits 11111011 11111111 split into 62, 63 and 60, which base64 writes as "+/8=". That shows
  // the standard alphabet, not the URL one, and the padding.
  e.Token = {std::byte(0xfb), std::byte(0xff)};
  e.Until = text::ParseRfc3339("2025-05-01T12:00:00.5-03:00").value();
  e.Wait = std::chrono::seconds(2);
  return e;
}

// Shows the default form as one text. The keys of byNumber come as 1, 10, 2 because they sort as
// text; life has no "min" because it is zero; "skipped" and "absent" are missing altogether, while
// "maybe" and "nullableList" appear as null.
TEST(JsonWrite, CompactBytes) {
  EXPECT_EQ(Encode(sample()).value(),
            R"({"on":true,"small":-3,"big":18446744073709551615,"real":1e+21,"single":0.1,)"
            R"("name":"a\u003cb\u003e\u0026c\ufffd","maybe":null,"nullableList":null,"list":["x","y"],)"
            R"("byNumber":{"1":"a","10":"c","2":"b"},"byName":{"a":1,"b":2},"life":{"max":5},)"
            R"("kind":"warning","token":"+/8=","until":"2025-05-01T12:00:00.5-03:00","wait":2000000000})");
}

// The two forms differ only in "<", ">" and "&". The control byte, U+2028 and the lone lead byte
// 0xc3 are escaped in both, and ñ stays raw in both.
TEST(JsonWrite, CanonicalKeepsHtmlAndNonAscii) {
  const Value v = Value::Object({{"m", Value::String("Equipo <a&b>\tñ\x01\u2028\xc3")}});
  EXPECT_EQ(Write(v, kCanonical).value(), "{\"m\":\"Equipo <a&b>\\tñ\\u0001\\u2028\\ufffd\"}");
  EXPECT_EQ(Write(v).value(), "{\"m\":\"Equipo \\u003ca\\u0026b\\u003e\\tñ\\u0001\\u2028\\ufffd\"}");
}

// Empty lists and objects stay closed up as [] and {} at any indent, while a filled list puts one
// item on a line. The final line feed is added even after [].
TEST(JsonWrite, IndentAndFinalLineFeed) {
  Graphic empty;
  Graphic full{3, {1, 2}, 0.5f};
  std::map<int, Graphic> graphics{{1, empty}, {10, full}};
  EXPECT_EQ(Encode(graphics, kContent).value(),
            "{\n \"1\": {},\n \"10\": {\n  \"sheet\": 3,\n  \"frames\": [\n   1,\n   2\n  ],\n  \"opacity\": "
            "0.5\n }\n}");
  EXPECT_EQ(Encode(Range{}, kIndented2).value(), "{}");
  const WriteOptions withLineFeed{.Indent = 2, .FinalNewline = true};
  EXPECT_EQ(Encode(std::vector<int>{}, withLineFeed).value(), "[]\n");
  EXPECT_EQ(Encode(Range{1, 2}, withLineFeed).value(), "{\n  \"min\": 1,\n  \"max\": 2\n}\n");
}

// The cases stand on both sides of the switch to exponent form: 0.000001 stays decimal and 1e-7
// does not, 123456789 stays decimal and 1e21 does not.
TEST(JsonWrite, FloatsAndNonFinite) {
  const struct {
    double d;
    std::string_view text;
  } cases[] = {
      {1, "1"},      {1e21, "1e+21"}, {1e-7, "1e-7"}, {0.000001, "0.000001"}, {123456789, "123456789"},
      {-0.5, "-0.5"}};
  for (const auto& c : cases) EXPECT_EQ(Encode(c.d).value(), c.text);
  EXPECT_EQ(Encode(float(1.1f)).value(), "1.1");
  // Codec::Write returns nothing, so a bad number inside a list can only come to light in the
  // result of Finish, which Encode returns.
  const auto nan = Encode(std::vector<double>{1, std::nan("")});
  ASSERT_FALSE(nan.has_value());
  EXPECT_EQ(nan.error().Text(), "json: unsupported value: NaN");
  EXPECT_TRUE(nan.error().Is(kUnsupported));
  EXPECT_EQ(Encode(-std::numeric_limits<double>::infinity()).error().Text(), "json: unsupported value: -Inf");
}

// Carries JSON text and number text through the writer unchanged in meaning; neither field has a
// flag, so the empty forms null and 0 can be seen.
struct Holder {
  Raw Data;
  Number N;
  static constexpr auto Fields(auto& f) { return f("data", &Holder::Data), f("n", &Holder::N); }
};

// Generic objects are sorted and a repeated key keeps its last value, so "b" ends as 2. Raw text
// is only re-spaced: "z" stays before "a", and 12.50 keeps its trailing zero.
TEST(JsonWrite, GenericValuesSortKeysAndRawKeepsOrder) {
  const Value v = Value::Object({{"b", Value::Integer(1)},
                                 {"a", Value::Array({Value(), Value::Bool(false)})},
                                 {"b", Value::Integer(2)}});
  EXPECT_EQ(Write(v).value(), R"({"a":[null,false],"b":2})");
  EXPECT_EQ(Encode(Holder{{R"( {"z": 1, "a": [ ] } )"}, {"12.50"}}).value(),
            R"({"data":{"z":1,"a":[]},"n":12.50})");
  EXPECT_EQ(Encode(Holder{}).value(), R"({"data":null,"n":0})");
  // Kept text is checked when written: "1e" lacks its exponent digits and "[1," never closes, so
  // both make Encode fail instead of producing broken JSON.
  EXPECT_EQ(Encode(Holder{{}, {"1e"}}).error().Text(), R"(json: invalid number literal "1e")");
  EXPECT_TRUE(Encode(Holder{{"[1,"}, {}}).error().Is(kSyntax));
}

TEST(JsonRead, RoundTripsEverything) {
  const Everything e = sample();
  const std::string text = Encode(e, kCanonical).value();
  Everything back = Decode<Everything>(text).value();
  EXPECT_EQ(back.Name, "a<b>&c\ufffd");  // the written \ufffd reads back as the character
  back.Name = e.Name;
  EXPECT_EQ(Encode(back, kCanonical).value(), text);
  EXPECT_TRUE(back.Until.Same(e.Until));
}

// The prefilled fields show what null does to each kind: the text and the number keep "kept" and
// 9, the optional and the list are emptied. The upper-case keys must still find their fields.
TEST(JsonRead, KeysInAnyCaseNullAndAbsence) {
  Everything e;
  e.Name = "kept";
  e.Small = 9;
  e.Maybe = 4;
  e.List = {"old"};
  ASSERT_TRUE(
      DecodeInto(
          R"({"NAME": null, "SMALL": null, "Maybe": null, "LIST": null, "ON": true, "life": {"MIN": 2}})", e)
          .has_value());
  EXPECT_EQ(e.Name, "kept");
  EXPECT_EQ(e.Small, 9);
  EXPECT_FALSE(e.Maybe.has_value());
  EXPECT_TRUE(e.List.empty());
  EXPECT_TRUE(e.On);
  EXPECT_EQ(e.Life.Min, 2);

  // A null at the top level reaches the record itself and changes nothing in it.
  Everything untouched;
  untouched.Name = "x";
  ASSERT_TRUE(DecodeInto("null", untouched).has_value());
  EXPECT_EQ(untouched.Name, "x");

  // An optional tells a written 0 from a missing key; a plain int would be 0 in both cases.
  const auto zero = Decode<Everything>(R"({"maybe": 0})").value();
  EXPECT_EQ(zero.Maybe, 0);
  EXPECT_FALSE(Decode<Everything>("{}").value().Maybe.has_value());
}

// The refusals here all count as kType, with the field path in the text. Columns count from 1 and
// point at the value: in {"small": 3.0} the 3 is the 11th character. A bad map key is also placed
// at its value, so byNumber.x reports column 20, where "a" starts.
TEST(JsonRead, IntegersRefuseFractionsAndOverflow) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {R"({"small": 3.0})", "json: line 1, column 11: small: want an integer, got the number 3.0"},
      {R"({"small": 1e3})", "json: line 1, column 11: small: want an integer, got the number 1e3"},
      {R"({"small": 128})", "json: line 1, column 11: small: 128 is out of range [-128, 127]"},
      {R"({"big": -1})", "json: line 1, column 9: big: -1 is out of range [0, 18446744073709551615]"},
      {"{\"life\":\n  {\"max\": \"5\"}}", "json: line 2, column 11: life.max: want an integer, got a text"},
      {R"({"single": 1e39})", "json: line 1, column 12: single: 1e39 is out of range"},
      {R"({"kind": "loud"})", "json: line 1, column 10: kind: no such name"},
      {R"({"byNumber": {"x": "a"}})",
       "json: line 1, column 20: byNumber.x: the key \"x\" is not an integer in [-2147483648, 2147483647]"},
  };
  for (const auto& c : cases) {
    const auto result = Decode<Everything>(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error().Text(), c.error);
    EXPECT_TRUE(result.error().Is(kType));
  }
  // The refusal works one way only: whole number text is fine for a float field.
  EXPECT_EQ(Decode<Everything>(R"({"real": 3, "single": 2})").value().Real, 3);
}

// Strict places the error at the unknown key's value, column 21 here, not at the key. Without
// Strict the same text decodes.
TEST(JsonRead, StrictTrailingDepthAndSyntax) {
  EXPECT_TRUE(Decode<Range>(R"({"min": 1, "other": 2})").has_value());
  const auto strict = Decode<Range>(R"({"min": 1, "other": 2})", {.Strict = true});
  EXPECT_EQ(strict.error().Text(), R"(json: line 1, column 21: unknown key "other")");
  EXPECT_TRUE(strict.error().Is(kUnknownKey));

  EXPECT_EQ(Decode<Range>(R"({"min": 1} {"min": 2})").error().Text(),
            "json: line 1, column 12: invalid character '{' after top-level value");
  EXPECT_EQ(Decode<Range>(R"({"min": 1} {"min": 2})", {.AllowTrailing = true}).value().Min, 1);
  EXPECT_EQ(Decode<Range>("1 2").error().Text(),
            "json: line 1, column 3: invalid character '2' after top-level value");

  // Twenty nested lists pass a MaxDepth of 20 and fail at 19, so the limit itself is still
  // allowed.
  const std::string deep = std::string(20, '[') + std::string(20, ']');
  EXPECT_TRUE(Parse(deep, {.MaxDepth = 20}).has_value());
  EXPECT_TRUE(Parse(deep, {.MaxDepth = 19}).error().Is(kTooDeep));
  // Depth is judged while the lists open, so this fails as too deep before the parser notices that
  // the text ends early. It also runs with the default options, which therefore have a depth
  // limit.
  EXPECT_TRUE(Parse(std::string(100000, '[')).error().Is(kTooDeep));

  EXPECT_TRUE(Parse("").error().Is(kUnexpectedEnd));
  EXPECT_TRUE(Parse("{\"a\": [1, ").error().Is(kUnexpectedEnd));
  EXPECT_EQ(Parse("{\"a\":\n 01}").error().Text(),
            "json: line 2, column 3: invalid character '1' after object key:value pair");
  for (const char* bad :
       {"[1,]", "{,}", "tru", "\"a\nb\"", "-", "1.", ".5", "+1", "{\"a\" 1}", "'x'", "\"\\x\""})
    EXPECT_TRUE(Parse(bad).error().Is(kSyntax)) << bad;
}

// MaxDecoded bounds the memory of the parsed values, not the length of the text. The four texts
// reach it by different ways: many small values, many keys, one long string, and a string whose
// escapes must be decoded.
TEST(JsonRead, ParsedValuesStayWithinTheirLimit) {
  // Two bytes of text per number, tens of bytes per parsed number: the limit is on the latter.
  std::string numbers = "[";
  for (int i = 0; i < 100000; ++i) numbers += "1,";
  numbers += "1]";
  std::string keys = "{";
  for (int i = 0; i < 20000; ++i) keys += fmt::format("\"k{}\":0,", i);
  keys += "\"end\":0}";
  const std::string longText = "\"" + std::string(300000, 'a') + "\"";
  std::string escapes = "\"";
  // Two characters of text become one decoded byte, so the result is 100000 bytes: over 64 KiB and
  // under 1 MiB.
  for (int i = 0; i < 100000; ++i) escapes += "\\n";
  escapes += "\"";

  constexpr uint64_t kKiB = 1024;
  struct Case {
    // A reference, so the texts must outlive the table, as the locals above do.
    const std::string& text;
    uint64_t limit;
    bool parses;
  };
  // A limit of 0 means no limit. The larger 64 * 1024 KiB is 64 MiB, the same amount as
  // kFileBudget.
  const Case cases[] = {
      {numbers, 0, true},
      {numbers, 64 * kKiB, false},
      {numbers, 64 * 1024 * kKiB, true},
      {keys, 64 * kKiB, false},
      {keys, 64 * 1024 * kKiB, true},
      {longText, 64 * kKiB, false},
      {longText, 1024 * kKiB, true},
      {escapes, 64 * kKiB, false},
      {escapes, 1024 * kKiB, true},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.text, {.MaxDecoded = c.limit});
    ASSERT_EQ(parsed.has_value(), c.parses) << c.text.substr(0, 20) << " within " << c.limit;
    // Only a failed parse has an error to look at.
    if (c.parses) continue;
    EXPECT_TRUE(parsed.error().Is(kTooLarge));
    EXPECT_TRUE(
        parsed.error().Text().ends_with(fmt::format("the parsed values pass the limit of {} bytes", c.limit)))
        << parsed.error().Text();
  }
  // Many values are counted before any is made; a few large ones where the parse reaches them.
  EXPECT_EQ(Parse(numbers, {.MaxDecoded = 64 * kKiB}).error().Text(),
            "json: 100001 values or more: the parsed values pass the limit of 65536 bytes");
  EXPECT_EQ(Parse(longText, {.MaxDecoded = 64 * kKiB}).error().Text(),
            "json: line 1, column 2: the parsed values pass the limit of 65536 bytes");
  // Commas inside strings are text, not values; text after the value is not judged when it is
  // not read.
  const std::string commaText = "\"" + std::string(100000, ',') + "\\\"" + std::string(100000, ',') + "\"";
  EXPECT_TRUE(Parse(commaText, {.MaxDecoded = 1024 * kKiB}));
  EXPECT_TRUE(Parse("[1] " + numbers, {.AllowTrailing = true, .MaxDecoded = 64 * kKiB}));
  // The limit holds for typed reads too.
  const auto typed = Decode<std::vector<int>>(numbers, {.MaxDecoded = 64 * kKiB});
  ASSERT_FALSE(typed);
  EXPECT_TRUE(typed.error().Is(kTooLarge));
}

// The only record here with a kRequired field.
struct Need {
  int A = 0;
  static constexpr auto Fields(auto& f) { return f("a", &Need::A, fields::kRequired); }
};

// "A" satisfies the required "a", since the match ignores case. A missing key has no value to
// point at, so the error gives the start of the object, column 1.
TEST(JsonRead, MissingRequiredKey) {
  EXPECT_EQ(Decode<Need>(R"({"A": 1})").value().A, 1);
  const auto missing = Decode<Need>(R"({"b": 1})");
  EXPECT_EQ(missing.error().Text(), R"(json: line 1, column 1: missing key "a")");
  EXPECT_TRUE(missing.error().Is(kMissingKey));
}

TEST(JsonRead, BrokenTextReadsAsReplacement) {
  const Value v = Parse("[\"a\xff\", \"\\ud800x\", \"\\ud83d\\ude00\", \"\\udc00\\ud800\\u0041\"]").value();
  ASSERT_EQ(v.Items().size(), 4u);
  EXPECT_EQ(v.Items()[0].Text(), "a\ufffd");
  EXPECT_EQ(v.Items()[1].Text(), "\ufffdx");
  EXPECT_EQ(v.Items()[2].Text(), "\U0001F600");
  EXPECT_EQ(v.Items()[3].Text(), "\ufffd\ufffdA");
}

TEST(JsonRead, BrokenStringsSayWhere) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\"a\x01\"", "json: line 1, column 3: invalid character byte 0x01 in string literal"},
      {R"("a\q")", "json: line 1, column 4: invalid character 'q' in string escape code"},
      {R"("\u12x4")", "json: line 1, column 4: invalid character in \\u hexadecimal escape"},
      {R"("\u12)", "json: unexpected end of input"},
      {R"("abc)", "json: unexpected end of input"},
      {R"("a\)", "json: unexpected end of input"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(Parse(text).error().Text(), error) << text;
  EXPECT_EQ(Parse(R"("\"\\\/\b\f\n\r\t\u00e9")").value().Text(), "\"\\/\b\f\n\r\t\u00e9");
}

struct Envelope {
  bool Ok = false;
  Raw Data;
  Number Size;
  static constexpr auto Fields(auto& f) {
    return f("ok", &Envelope::Ok), f("data", &Envelope::Data), f("size", &Envelope::Size);
  }
};

// Raw keeps the spaces and the 2.50 as they stood, and Number keeps more digits than a double can
// hold. A generic Value does the same for a 30-digit integer, which no 64-bit type could carry.
TEST(JsonRead, RawMembersAndNumberTextKept) {
  const auto e =
      Decode<Envelope>(R"({"ok": true, "data": {"b": [1, 2.50]}, "size": 1.000000000000000000001})").value();
  EXPECT_EQ(e.Data.Text, R"({"b": [1, 2.50]})");
  EXPECT_EQ(e.Size.Text, "1.000000000000000000001");
  const Value v = Parse(R"({"n": 123456789012345678901234567890})").value();
  EXPECT_EQ(Write(v).value(), R"({"n":123456789012345678901234567890})");
}

struct Body {
  std::array<int, 4> Walk{};
  std::map<std::string, int> Seen;
  static constexpr auto Fields(auto& f) { return f("walk", &Body::Walk), f("seen", &Body::Seen); }
};

// The array is replaced as a whole: the two items given are read and the last two drop from 9 to
// 0. The map is only added to, so "old" stays and the size is 2.
TEST(JsonRead, FixedArraysAndMapsKeepEntries) {
  Body b;
  b.Walk = {9, 9, 9, 9};
  b.Seen = {{"old", 1}};
  ASSERT_TRUE(DecodeInto(R"({"walk": [1, 2], "seen": {"new": 2}})", b).has_value());
  EXPECT_EQ(b.Walk, (std::array<int, 4>{1, 2, 0, 0}));
  EXPECT_EQ(b.Seen.size(), 2u);
}

}  // namespace
}  // namespace tarvik::json

namespace tarvik::json {
namespace {

// The second "a" starts from a new Range, so Min is 0 and not the 1 of the first. "kept" is not
// named in the text and is left alone.
TEST(JsonRead, RepeatedMapKeyReplacesTheEntry) {
  std::map<std::string, Range> ranges{{"kept", {1, 1}}};
  ASSERT_TRUE(DecodeInto(R"({"a": {"min": 1, "max": 2}, "a": {"max": 3}})", ranges).has_value());
  EXPECT_EQ(ranges.at("a").Min, 0);
  EXPECT_EQ(ranges.at("a").Max, 3);
  EXPECT_EQ(ranges.at("kept").Min, 1);
}

}  // namespace
}  // namespace tarvik::json

namespace tarvik::json {
namespace {

// Mutated texts never crash the reader, and whatever it accepts writes out and reads back the same.
TEST(JsonRead, MutatedTextsReadOrFailCleanly) {
  const std::string seed =
      R"({"a": [1, -2.5e3, "x\u00e9\ud83d\ude00", true, null], "b": {"c": {}, "d": []}, "e": "\\\"<&>"})";
  // A fixed start makes the 3000 texts the same on each run, so a failure can be repeated.
  uint64_t state = 42;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper 31 bits, because the low bits of such a generator repeat after short
    // periods.
    return static_cast<uint32_t>(state >> 33);
  };
  // Bytes that matter to a JSON parser: punctuation, digits, letters of literals and escapes,
  // white space, and bytes that are broken UTF-8 unless 0xc3 and 0xa9 happen to meet.
  constexpr std::string_view kBytes = "{}[]\",:0123456789.eE+-\\utfnl \n\xff\xc3\xa9";
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = seed;
    for (uint32_t edits = 1 + next() % 4; edits > 0; --edits) {
      // The position may be one past the end, which lets an insert append; erase and replace then
      // do nothing.
      const size_t at = next() % (text.size() + 1);
      switch (next() % 3) {
        case 0:
          text.insert(at, 1, kBytes[next() % kBytes.size()]);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = kBytes[next() % kBytes.size()];
      }
    }
    const auto value = Parse(text);
    if (!value) {
      // An edit can also drop the closing brace, so an early end has to answer to kSyntax as well.
      EXPECT_TRUE(value.error().Is(kSyntax)) << text;
      continue;
    }
    ++accepted;
    // One write settles the spacing, key order and escapes, so the text written from the second
    // parse must match it byte for byte.
    const std::string written = Write(*value).value();
    const auto again = Parse(written);
    ASSERT_TRUE(again.has_value()) << written;
    EXPECT_EQ(*again, *value) << text;
    EXPECT_EQ(Write(*again).value(), written);
  }
  // Keeps the test from passing emptily: if nearly all texts were refused, the checks on accepted
  // ones would hardly run.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace tarvik::json

namespace tarvik::json {
namespace {

// A version manifest: hashed bytes with no white space, raw "<&>" and non-ASCII, lists never null.
struct Author {
  std::string Account, Name;
  static constexpr auto Fields(auto& f) { return f("account", &Author::Account), f("name", &Author::Name); }
};
// "pack" is left out when false, so the second file in the expected text ends at its size.
struct File {
  std::string Path, SHA256;
  int64_t Size = 0;
  bool Pack = false;
  static constexpr auto Fields(auto& f) {
    return f("path", &File::Path), f("sha256", &File::SHA256), f("size", &File::Size),
           f("pack", &File::Pack, fields::kOmitZero);
  }
};
struct Manifest {
  std::string Project;
  std::vector<std::string> Parents;
  std::string Message;
  Author By;
  std::string Time, Commit;
  std::vector<File> Files;
  // The key comes from the list, not from the member: By is written as "author". Reordering the
  // entries would change the hashed bytes.
  static constexpr auto Fields(auto& f) {
    return f("project", &Manifest::Project), f("parents", &Manifest::Parents),
           f("message", &Manifest::Message), f("author", &Manifest::By), f("time", &Manifest::Time),
           f("commit", &Manifest::Commit, fields::kOmitZero), f("files", &Manifest::Files);
  }
};

// "parents" is written [] because it has no flag, while the empty "commit" is dropped by
// kOmitZero. The name keeps its raw "<a&b>", and the line feed in the message becomes \n.
TEST(JsonWrite, CanonicalManifestBytes) {
  const Manifest m{
      .Project = "equipo/mundo-1",
      .Parents = {},
      .Message = "Primera versión\nCon mapas",
      .By = {"equipo", "Equipo <a&b>"},
      .Time = "2025-05-01T12:00:00Z",
      .Commit = "",
      .Files = {{"graficos/1.png", std::string(64, 'a'), 1234, true},
                {"mapas/1.map", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", 10,
                 false}},
  };
  EXPECT_EQ(
      Encode(m, kCanonical).value(),
      R"({"project":"equipo/mundo-1","parents":[],"message":"Primera versión\nCon mapas","author":)"
      R"({"account":"equipo","name":"Equipo <a&b>"},"time":"2025-05-01T12:00:00Z","files":[)"
      R"({"path":"graficos/1.png","sha256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
      R"("size":1234,"pack":true},{"path":"mapas/1.map",)"
      R"("sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","size":10}]})");
  const auto strict = Decode<Manifest>(R"({"project": "x", "extra": 1})", {.Strict = true});
  EXPECT_TRUE(strict.error().Is(kUnknownKey));
}

}  // namespace
}  // namespace tarvik::json

namespace tarvik::json {
namespace {

// Reading goes through Codec<uint8_t>, so the number 7 becomes High and 256 is out of range.
enum class Level : uint8_t { Low = 1, High = 7 };  // no name table: written as its number

// Puts the omission flags on different kinds of field. In a default value only Never, Zero and Lvl
// are written: two have no flag, and Zero is a plain record that kOmitEmpty does not drop.
struct Omitted {
  std::optional<int> Radius;
  std::optional<std::vector<int>> Never;
  std::vector<int> Empty;
  std::string Label;
  text::Time Published;
  text::Duration Wait{0};
  fields::Bytes Token;
  Range Zero;
  std::optional<Range> Absent;
  Level Lvl = Level::Low;
  std::map<uint16_t, bool> Flags;
  static constexpr auto Fields(auto& f) {
    using fields::kOmitAbsent;
    return f("radius", &Omitted::Radius, kOmitEmpty), f("never", &Omitted::Never),
           f("empty", &Omitted::Empty, kOmitEmpty), f("label", &Omitted::Label, kOmitZero),
           f("published", &Omitted::Published, kOmitZero), f("wait", &Omitted::Wait, kOmitZero),
           f("token", &Omitted::Token, kOmitEmpty), f("zero", &Omitted::Zero, kOmitEmpty),
           f("absent", &Omitted::Absent, kOmitAbsent), f("lvl", &Omitted::Lvl),
           f("flags", &Omitted::Flags, kOmitEmpty);
  }
};

TEST(JsonWrite, OmissionFlags) {
  // A plain nested record stays under kOmitEmpty; only kOmitAllZero drops it.
  EXPECT_EQ(Encode(Omitted{}).value(), R"({"never":null,"zero":{},"lvl":1})");
  // Values that look empty but are present must be written: an optional holding 0, an empty list
  // or Range{} is not absent, and Unix time 0 is the year 1970, not the zero Time.
  Omitted full;
  full.Radius = 0;
  full.Never = std::vector<int>{};
  full.Published = text::Time::FromUnix(0);
  full.Absent = Range{};
  full.Lvl = Level::High;
  full.Flags = {{10, true}, {9, false}};
  EXPECT_EQ(Encode(full).value(),
            R"({"radius":0,"never":[],"published":"1970-01-01T00:00:00Z","zero":{},"absent":{},"lvl":7,)"
            R"("flags":{"10":true,"9":false}})");
  // 65535 is the largest uint16_t key; 65536 and -1 must fail as kType instead of wrapping round
  // to another key.
  const Omitted back = Decode<Omitted>(R"({"lvl": 7, "flags": {"65535": true}})").value();
  EXPECT_EQ(back.Lvl, Level::High);
  EXPECT_TRUE(back.Flags.at(65535));
  EXPECT_TRUE(Decode<Omitted>(R"({"flags": {"65536": true}})").error().Is(kType));
  EXPECT_TRUE(Decode<Omitted>(R"({"flags": {"-1": true}})").error().Is(kType));
}

// std::vector<bool> has its own path in the codec, as its items cannot be bound to a bool
// reference. The number 1 is not taken for true.
TEST(JsonRead, BoolListsReadItemByItem) {
  const std::vector<bool> flags{true, false, true};
  EXPECT_EQ(Encode(flags).value(), "[true,false,true]");
  EXPECT_EQ(Decode<std::vector<bool>>("[false, true]").value(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(Decode<std::vector<bool>>("null").value().empty());
  EXPECT_TRUE(Decode<std::vector<bool>>("[true, 1]").error().Is(kType));
}

}  // namespace
}  // namespace tarvik::json
