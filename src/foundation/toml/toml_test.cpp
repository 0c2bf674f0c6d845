/*
 * Checks the TOML reader and writer through their public calls: Decode into records, Encode back
 * to text, and Parse and Write on generic values. The record cases share Shape, and kShape is the
 * document that is read, written and read again. The strictness cases compare whole messages, so a
 * changed wording or position in the reader fails them. The pricing case gives Parse dense texts
 * and a small limit, and checks which of them are refused as too large.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/toml/toml.h"

namespace tarvik::toml {
namespace {

struct Layer {
  std::string Name;
  int Depth = 0;
  static constexpr auto Fields(auto& f) { return f("name", &Layer::Name), f("depth", &Layer::Depth); }
};

struct View {
  int Width = 0, Height = 0;
  static constexpr auto Fields(auto& f) { return f("width", &View::Width), f("height", &View::Height); }
};

struct Shape {
  std::string Title;
  // The key is "view", not the member's name, so paths in errors read view.width.
  View Screen;
  std::vector<Layer> Layers;
  std::vector<std::string> Tags;
  double Speed = 0;
  // One byte wide, so that 300 is a valid TOML integer and still out of range for the field.
  int8_t Small = 0;
  std::optional<int> Limit;
  text::Time Built;
  text::Duration Stall{0};
  std::map<std::string, int> Counts;
  static constexpr auto Fields(auto& f) {
    return f("title", &Shape::Title), f("view", &Shape::Screen), f("layers", &Shape::Layers),
           f("tags", &Shape::Tags), f("speed", &Shape::Speed), f("small", &Shape::Small),
           f("limit", &Shape::Limit, fields::kOmitEmpty), f("built", &Shape::Built, fields::kOmitZero),
           f("stall", &Shape::Stall, fields::kOmitZero), f("counts", &Shape::Counts, fields::kOmitEmpty);
  }
};

// A raw string, so the \" in the title reaches the TOML parser as an escape. The key limit is
// absent, and built is a bare date-time with an offset and a fraction, not a quoted text.
constexpr std::string_view kShape = R"(title = "Mundo \"uno\""
tags = ["a", "b"]
speed = 1.5
small = -2
built = 2025-05-01T12:00:00.25-03:00
stall = "1m30s"

[view]
width = 20
height = 15

[[layers]]
name = "suelo"
depth = 0

[[layers]]
name = "techo"
depth = 3

[counts]
maps = 4
)";

TEST(Toml, ReadsRecords) {
  const Shape s = Decode<Shape>(kShape).value();
  EXPECT_EQ(s.Title, "Mundo \"uno\"");
  EXPECT_EQ(s.Screen.Width, 20);
  EXPECT_EQ(s.Screen.Height, 15);
  ASSERT_EQ(s.Layers.size(), 2u);
  EXPECT_EQ(s.Layers[1].Name, "techo");
  EXPECT_EQ(s.Layers[1].Depth, 3);
  EXPECT_EQ(s.Tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s.Speed, 1.5);
  EXPECT_EQ(s.Small, -2);
  // A key that is left out leaves the optional as Decode made it: empty.
  EXPECT_FALSE(s.Limit.has_value());
  // The fraction stays .25 because timeText pads the nanoseconds to 250000000 and then drops the
  // trailing zeros. The offset of -180 minutes becomes -03:00.
  EXPECT_EQ(text::Rfc3339(s.Built), "2025-05-01T12:00:00.25-03:00");
  EXPECT_EQ(s.Stall, std::chrono::seconds(90));
  EXPECT_EQ(s.Counts.at("maps"), 4);
}

// Positions are those of the value, not of its key. In titel = "x" the key takes columns 1 to 5
// and the quote stands at column 9, so even an unknown key is reported there.
TEST(Toml, StrictByDefaultAndErrorsWithPositions) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"titel = \"x\"", R"(toml: line 1, column 9: unknown key "titel")"},
      {"[view]\nwidth = \"20\"", "toml: line 2, column 9: view.width: want an integer, got a text"},
      {"small = 3.0", "toml: line 1, column 9: small: want an integer, got the number 3.0"},
      {"small = 300", "toml: line 1, column 9: small: 300 is out of range [-128, 127]"},
      {"speed = \"fast\"", "toml: line 1, column 9: speed: want a number, got a text"},
  };
  for (const auto& c : cases) {
    const auto result = Decode<Shape>(c.text);
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error().Text(), c.error);
  }
  // The key that failed above is skipped once Strict is off.
  EXPECT_TRUE(Decode<Shape>("titel = \"x\"", {.Strict = false}).has_value());
  // Only the kind and the start of the message are compared, since the exact column and the words
  // after it come from toml++.
  const auto syntax = Decode<Shape>("title = \n");
  ASSERT_FALSE(syntax.has_value());
  EXPECT_TRUE(syntax.error().Is(kSyntax));
  EXPECT_TRUE(syntax.error().Text().starts_with("toml: line 1, column")) << syntax.error().Text();
}

// None of these keys has the case of its field, so each is found by the match that ignores case.
// Speed = 2 also shows an integer filling a float field.
TEST(Toml, KeysMatchInAnyCaseExactFirst) {
  const Shape s = Decode<Shape>("TITLE = \"x\"\nSpeed = 2\n[VIEW]\nWidth = 3").value();
  EXPECT_EQ(s.Title, "x");
  EXPECT_EQ(s.Speed, 2);
  EXPECT_EQ(s.Screen.Width, 3);
}

// The generic value keeps numbers as text, and that text is what tells 3.0 from 3 later.
// Infinities take the spelling -Inf here, not TOML's -inf; the writer turns it back.
TEST(Toml, FloatsKeepTheirKind) {
  EXPECT_EQ(Parse("a = 3.0\nb = 3\nc = 1e21\nd = nan").value().Find("a")->Text(), "3.0");
  const json::Value v = Parse("a = 3.0\nb = 3\nc = 1e21\nd = -inf").value();
  EXPECT_EQ(v.Find("b")->Text(), "3");
  EXPECT_EQ(v.Find("c")->Text(), "1e+21");
  EXPECT_EQ(v.Find("d")->Text(), "-Inf");
  EXPECT_TRUE(std::isinf(Decode<Shape>("speed = -inf").value().Speed));
}

// The cases include both signs of zero, whole numbers that need an added ".0", and the step from
// plain digits at 1e20 to an exponent at 1e21.
TEST(Toml, FloatFieldsAreWrittenAsFloats) {
  const struct {
    double value;
    std::string_view line;
  } cases[] = {
      {-0.0, "speed = -0.0\n"},
      {0.0, "speed = 0.0\n"},
      {2.0, "speed = 2.0\n"},
      {-3.0, "speed = -3.0\n"},
      {1e20, "speed = 100000000000000000000.0\n"},
      {1e21, "speed = 1e+21\n"},
      {-1e-7, "speed = -1e-7\n"},
      {0.1, "speed = 0.1\n"},
  };
  for (const auto& c : cases) {
    Shape s;
    s.Speed = c.value;
    const std::string written = Encode(s).value();
    // The line is searched for, not compared with the whole text, because the default Shape writes
    // its other unflagged fields too.
    EXPECT_NE(written.find(c.line), std::string::npos) << c.value << "\n" << written;
    const Shape back = Decode<Shape>(written).value();
    EXPECT_EQ(back.Speed, c.value) << written;
    // -0.0 == 0.0 holds, so the comparison above can't notice a lost sign; the sign bit can.
    EXPECT_EQ(std::signbit(back.Speed), std::signbit(c.value)) << written;
  }
}

TEST(Toml, WritesAndReadsBack) {
  const Shape s = Decode<Shape>(kShape).value();
  const std::string written = Encode(s).value();
  // The view is the second field but comes after stall, because plain values must precede the
  // first header of their table. The built time was read as a date-time and is written as a quoted
  // text.
  EXPECT_EQ(written,
            "title = \"Mundo \\\"uno\\\"\"\n"
            "tags = [\"a\", \"b\"]\n"
            "speed = 1.5\n"
            "small = -2\n"
            "built = \"2025-05-01T12:00:00.25-03:00\"\n"
            "stall = \"1m30s\"\n"
            "\n[view]\nwidth = 20\nheight = 15\n"
            "\n[[layers]]\nname = \"suelo\"\ndepth = 0\n"
            "\n[[layers]]\nname = \"techo\"\ndepth = 3\n"
            "\n[counts]\nmaps = 4\n");
  // This second reading takes built from a text, where the first took it from a date-time. Both
  // ways must give the same time, and writing again must change nothing.
  const Shape back = Decode<Shape>(written).value();
  EXPECT_EQ(Encode(back).value(), written);
  EXPECT_TRUE(back.Built.Same(s.Built));
}

}  // namespace
}  // namespace tarvik::toml

namespace tarvik::toml {
namespace {

// Covers what records above don't reach: a key that needs quotes, a control character, lists
// inside lists, and a table nested in an item of a table list. The items of list are themselves
// lists, so it is written inline, while outer.rows gets [[outer.rows]] headers.
TEST(Toml, WritesAwkwardKeysAndNestingThatReadsBack) {
  const json::Value doc = Parse(R"(
"a key" = "tab\there \u0001 ñ"
list = [[1, 2], [], [{ x = 1 }]]
[outer.inner]
"1" = true
[[outer.rows]]
name = "a"
[outer.rows.extra]
k = -1.5
[[outer.rows]]
name = "b"
)")
                              .value();
  const std::string written = Write(doc).value();
  EXPECT_EQ(Parse(written).value(), doc) << written;
  EXPECT_NE(written.find("\"a key\" = \"tab\\there \\u0001 ñ\""), std::string::npos) << written;
  // A list has no key to stand under, so it can't be a document.
  EXPECT_FALSE(Write(json::Value::Array()).has_value());
}

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Dense texts are refused before anything is built, each way of making many values in few
// bytes; what lies in texts and comments is not mistaken for values, and no text or comment
// can hide the values after it.
TEST(Toml, ValuesArePricedBeforeTheyAreBuilt) {
  // 65536 bytes, which is 341 list items at 192 bytes each. The 1001 numbers of dense are priced
  // at 194904: 352 for the document, 2008 for its text, 352 for the key, 192 for the bracket and
  // 192000 for the commas.
  constexpr uint64_t kLimit = 64 << 10;  // room for some hundreds of values
  const std::string dense = "a = [" + repeated("0,", 1000) + "0]\n";
  struct Case {
    std::string Name, Text;
    bool Fits;
  };
  // The cases that fit hold their punctuation in texts or comments, where only its length counts:
  // the first is 18007 bytes and costs 18711. Those that put dense after a quoted text or comment
  // must still fail, which shows that the scan found its way back to the values.
  const Case cases[] = {
      {"a list of numbers", dense, false},
      {"a list of empty tables", "a = [" + repeated("{},", 1000) + "{}]\n", false},
      {"a list of empty lists", "a = [" + repeated("[],", 1000) + "[]]\n", false},
      {"dotted keys", "a" + repeated(".a", 1000) + " = 1\n", false},
      {"headers", repeated("[[t]]\n", 1000), false},
      {"keys", repeated("k = 1\n", 1000), false},
      {"punctuation in a text", "a = \"" + repeated("x, y. [z] {w} = v ", 1000) + "\"\n", true},
      {"punctuation in a literal text", "a = '" + repeated(",.=[{\\", 1000) + "'\n", true},
      {"punctuation in a long text",
       "a = \"\"\"\n" + repeated("x, \\\"y\\\". ''' \"\" \n", 1000) + "\"\"\"\n", true},
      {"punctuation in a long literal text", "a = '''\n" + repeated("x, \"y\". \"\"\" '' \n", 1000) + "'''\n",
       true},
      {"punctuation in comments", repeated("# a, b. [c] = \" '\n", 1000) + "a = 1\n", true},
      {"a comment's quotes", "# \"\"\" '''\n" + dense, false},
      {"a text holding the other quotes", "a = \"'''\"\nb = '\"\"\"'\n" + dense, false},
      {"a text's escaped quote", "a = \"\\\"\"\n" + dense, false},
      {"a literal text's backslash", "a = 'x\\'\n" + dense, false},
      {"a long text ending in quotes", "a = \"\"\"x\"\"\"\"\"\n" + dense, false},
      {"a long literal text ending in quotes", "a = '''x'''''\n" + dense, false},
      {"an empty text", "a = \"\"\n" + dense, false},
  };
  for (const Case& c : cases) {
    const auto parsed = Parse(c.Text, kLimit);
    if (c.Fits) {
      // The streamed message is evaluated only when the check fails, so error() is not called on a
      // success.
      EXPECT_TRUE(parsed) << c.Name << ": " << parsed.error().Text();
    } else {
      // ASSERT stops the test here, as the next line needs an error to look at.
      ASSERT_FALSE(parsed) << c.Name;
      EXPECT_TRUE(parsed.error().Is(kTooLarge)) << c.Name << ": " << parsed.error().Text();
    }
  }
  // Every reader has the budget unless it asks for another: two million values in 4 MB took
  // 320 MB to parse.
  const std::string huge = "a = [" + repeated("0,", 2'000'000) + "0]\n";
  const auto refused = Parse(huge);
  ASSERT_FALSE(refused);
  // The start and the end are compared apart, which leaves the price itself free to change. It is
  // 388000904 here, against a default limit of 67108864.
  EXPECT_TRUE(refused.error().Text().starts_with("toml: the values may take ")) << refused.error().Text();
  EXPECT_TRUE(
      refused.error().Text().ends_with(fmt::format(" bytes once parsed, over the limit of {}", kMaxDecoded)))
      << refused.error().Text();
  EXPECT_TRUE(Decode<Shape>(huge).error().Is(kTooLarge));
  // A limit of 0 skips the pricing, so the list refused above is parsed.
  EXPECT_TRUE(Parse(dense, 0)) << "0 is no limit";
}

}  // namespace
}  // namespace tarvik::toml
