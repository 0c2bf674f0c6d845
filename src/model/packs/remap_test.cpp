/*
 * Checks both rewrites on small JSON texts, comparing successful output whole, so that key order,
 * the indent of one space and the final newline are tested along with the values. The mapping is
 * either a table, which can record what it was asked, or the identity.
 */
#include "model/packs/remap.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvik::packs {
namespace {

// Numbers outside the table come back as nullopt. asked is kept as a pointer, so the vector must
// outlive the mapping.
NumberMapping table(std::map<int64_t, int64_t> numbers, std::vector<int64_t>* asked = nullptr) {
  return [numbers = std::move(numbers), asked](int64_t n) -> std::optional<int64_t> {
    if (asked) asked->push_back(n);
    const auto found = numbers.find(n);
    return found == numbers.end() ? std::nullopt : std::optional<int64_t>(found->second);
  };
}

TEST(RemapData, TranslatesItemAndSpellGraphicsOnly) {
  const std::string data = R"({"z": {"graphic": 12},
    "items": {"b": {"graphic": 12, "sign": {"graphic": 30}, "name": "a<b"}, "a": {"graphic": 0}, "c": {"name": "x"},
              "d": {"graphic": 12.5}, "e": {"graphic": 1e3}, "f": {"graphic": "12"}, "g": 5,
              "h": {"graphic": 9007199254740993, "price": 9007199254740993}},
    "spells": {"s": {"travel": 12, "fx": 12, "particle": 12}},
    "extra": [1.50, -0, 2E+3]} trailing text)";
  std::vector<int64_t> asked;
  const Result<Remapped> out = RemapData(data, table({{12, 7}}, &asked));
  ASSERT_TRUE(out.has_value()) << out.error().Text();
  EXPECT_EQ(out->Missing, 2);  // the sign's 30 and item h's 9007199254740993
  // Item b gives 12 and its sign 30, item h its large number, and spell s the last 12. The 0 of
  // item a is not asked for, nor are the values of d, e and f, which are not integer numbers.
  EXPECT_EQ(asked, (std::vector<int64_t>{12, 30, 9007199254740993, 12}));
  // Keys come out sorted, < is escaped, and the trailing text is gone.
  EXPECT_EQ(out->Bytes, R"({
 "extra": [
  1.50,
  -0,
  2E+3
 ],
 "items": {
  "a": {
   "graphic": 0
  },
  "b": {
   "graphic": 7,
   "name": "a\u003cb",
   "sign": {
    "graphic": 0
   }
  },
  "c": {
   "name": "x"
  },
  "d": {
   "graphic": 12.5
  },
  "e": {
   "graphic": 1e3
  },
  "f": {
   "graphic": "12"
  },
  "g": 5,
  "h": {
   "graphic": 0,
   "price": 9007199254740993
  }
 },
 "spells": {
  "s": {
   "fx": 12,
   "particle": 12,
   "travel": 7
  }
 },
 "z": {
  "graphic": 12
 }
}
)");
}

TEST(RemapData, TheIdentityKeepsEveryNumbersText) {
  const std::string data = R"({"items": {"a": {"graphic": 9007199254740993, "w": 12.5, "k": 1e3}}})";
  const Result<Remapped> out = RemapData(data, [](int64_t n) { return std::optional<int64_t>(n); });
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->Missing, 0);
  EXPECT_EQ(out->Bytes,
            "{\n \"items\": {\n  \"a\": {\n   \"graphic\": 9007199254740993,\n   \"k\": 1e3,\n   \"w\": "
            "12.5\n  }\n }\n}\n");
  // A second pass changes nothing, as the input is already in the written form.
  EXPECT_EQ(RemapData(out->Bytes, [](int64_t n) { return std::optional<int64_t>(n); })->Bytes, out->Bytes);
}

TEST(RemapData, CitiesAllStartAtOnePlaceAndBadDataFails) {
  const Result<std::string> cities =
      SetCities(R"({"cities": {"b": {"map": 3, "x": 1, "y": 2, "name": "x"}, "a": 7}, "k": 1})", 1, 50, 40);
  ASSERT_TRUE(cities.has_value());
  EXPECT_EQ(*cities,
            "{\n \"cities\": {\n  \"a\": {\n   \"map\": 1,\n   \"x\": 50,\n   \"y\": 40\n  },\n  \"b\": {\n  "
            " \"map\": 1,\n"
            "   \"x\": 50,\n   \"y\": 40\n  }\n },\n \"k\": 1\n}\n");
  // The first and last parse but are not objects; the middle two do not parse. Both kinds of error
  // carry the file's name in front.
  for (const std::string_view bad : std::vector<std::string_view>{"[1]", "{\"a\":", "", "\"x\""}) {
    SCOPED_TRACE(bad);
    const Result<Remapped> out = RemapData(bad, table({}));
    ASSERT_FALSE(out.has_value());
    EXPECT_TRUE(out.error().Text().starts_with("server/data.json: ")) << out.error().Text();
    EXPECT_FALSE(SetCities(bad, 1, 1, 1).has_value());
  }
  // Nests far beyond kMaxDepth, so parsing has to end in an error.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(RemapData("{\"a\": " + deep + "}", table({})).has_value());
}

}  // namespace
}  // namespace tarvik::packs
