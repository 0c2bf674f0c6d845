/*
 * Runs short TOML texts through the decoder and Apply on a fixed map of two records, and compares
 * the records that result or the exact error text. applyText joins the two steps and failure turns
 * the outcome into one string, so refusals can be listed as rows. Extend and Merge are also tried
 * directly on JSON values, and ReadDelta on files put under data/.
 */
#include "model/stack/delta.h"

#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"
#include "foundation/toml/toml.h"
#include "model/content/anim.h"

namespace tarvik::stack {
namespace {

using content::Graphic;
using Graphics = std::map<int64_t, Graphic>;

// 12 has frames and 13 leaves them out, so the tests can extend both a filled list and an absent
// one.
const Graphics kBase = {{12, Graphic{.Sheet = 1, .X = 0, .W = 32, .H = 32, .Frames = {1, 2}}},
                        {13, Graphic{.Sheet = 2}}};

Result<Graphics> applyText(std::string_view text, const Graphics& records = kBase) {
  TRY(const Delta delta, toml::Decode<Delta>(text));
  return Apply(records, "m@1: graphics", delta);
}

// A text that applies yields "applied", which equals no expected message, so a missing refusal
// shows as a mismatch.
std::string failure(std::string_view text) {
  auto applied = applyText(text);
  return applied ? "applied" : applied.error().Text();
}

TEST(Delta, AddsRunFirstThenSetsThenExtends) {
  // The file lists the set first; it changes the record that the add makes.
  auto applied = applyText(R"(
[[extend]]
id = 5000
frames = [9]
[[set]]
id = 5000
x = 7
[[add]]
id = 5000
from = 12
x = 64
[[add]]
id = 5001
from = 5000
)");
  ASSERT_TRUE(applied) << applied.error().Text();
  // x is 0 in 12, the add makes it 64 and the set then 7; frames 1 and 2 come from 12 and the
  // extend appends 9.
  EXPECT_EQ(applied->at(5000).X, 7);
  EXPECT_EQ(applied->at(5000).Frames, (std::vector<int64_t>{1, 2, 9}));
  // 5001 copies 5000 as the first add left it, before the set and the extend ran: x is 64, not 7,
  // and 9 is not among the frames.
  EXPECT_EQ(applied->at(5001).X, 64);
  EXPECT_EQ(applied->at(5001).Frames, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(kBase.at(12).X, 0);
}

TEST(Delta, MergeReplacesListsAndExtendAppendsToAbsentOnes) {
  auto applied =
      applyText("[[set]]\nid = 12\nframes = [9]\n[[extend]]\nid = 13\nframes = [4]\n[[add]]\nid = 3.0\n");
  ASSERT_TRUE(applied) << applied.error().Text();
  EXPECT_EQ(applied->at(12).Frames, (std::vector<int64_t>{9}));
  EXPECT_EQ(applied->at(13).Frames, (std::vector<int64_t>{4}));
  // An id written as a float counts when it is whole: 3.0 makes record 3.
  EXPECT_TRUE(applied->contains(3));
}

TEST(Delta, Refusals) {
  // The index in a message counts within its own kind: an extend after an add and a set is still
  // extend[0]. 9.3e18 is just above the largest int64_t, about 9.22e18.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"[[add]]\nid = 12\n", "m@1: graphics: add[0]: 12 exists already; set changes it"},
      {"[[set]]\nid = 99\n", "m@1: graphics: set[0]: 99 does not exist; add makes it"},
      {"[[extend]]\nid = 99\n", "m@1: graphics: extend[0]: 99 does not exist; add makes it"},
      {"[[add]]\nid = 7\nfrom = 99\n", "m@1: graphics: add[0]: from 99, which does not exist"},
      {"[[set]]\nid = 0\n", "m@1: graphics: set[0]: want a positive id"},
      {"[[set]]\nid = -3\n", "m@1: graphics: set[0]: want a positive id"},
      {"[[set]]\nid = \"12\"\n", "m@1: graphics: set[0]: want a positive id"},
      {"[[set]]\nid = 3.5\n", "m@1: graphics: set[0]: want a positive id"},
      {"[[set]]\nid = 1e300\n", "m@1: graphics: set[0]: want a positive id"},
      {"[[set]]\nid = nan\n", "m@1: graphics: set[0]: want a positive id"},
      {"[[set]]\nid = 9.3e18\n", "m@1: graphics: set[0]: want a positive id"},
      {"[[add]]\nid = 1\n[[set]]\nid = 12\n[[extend]]\nid = 12\nx = 5\n",
       "m@1: graphics: extend[0]: x: extend takes lists, or tables of lists"},
      {"[[extend]]\nid = 12\nw = [5]\n", "m@1: graphics: extend[0]: w: not a list to extend"},
  };
  for (const auto& [text, message] : rows) EXPECT_EQ(failure(text), message) << text;
  // A key the record lacks, a from in a set and a fraction for an integer fail on the way back.
  for (std::string_view text :
       {"[[set]]\nid = 12\ncolour = 1\n", "[[set]]\nid = 12\nfrom = 13\n", "[[add]]\nid = 7\nx = 1.5\n"}) {
    const std::string got = failure(text);
    EXPECT_TRUE(got.starts_with(text.starts_with("[[set") ? "m@1: graphics: set[0]: json: "
                                                          : "m@1: graphics: add[0]: json: "))
        << got;
  }
}

TEST(Delta, ExtendsTablesOfLists) {
  const json::Value current = json::Parse(R"({"a": [1], "b": 2})").value();
  const json::Value add = json::Parse(R"({"a": [3], "c": [4]})").value();
  // a gets 3 appended, c is absent and so taken whole, and b is not named and stays.
  EXPECT_EQ(Extend(current, add).value(), json::Parse(R"({"a": [1, 3], "b": 2, "c": [4]})").value());
  EXPECT_EQ(Extend(json::Parse("[1]").value(), add).error().Text(), "not a table to extend");
  EXPECT_EQ(Extend(current, json::Parse(R"({"b": [1]})").value()).error().Text(), "b: not a list to extend");
  EXPECT_EQ(Merge(current, json::Parse(R"({"a": {"x": 1}})").value()),
            json::Parse(R"({"a": {"x": 1}, "b": 2})").value());
}

class DeltaFiles : public files::TestFolder {};

TEST_F(DeltaFiles, ReadDelta) {
  // No delta file is a success that holds an empty optional, not an error.
  EXPECT_FALSE(ReadDelta(root(), "graphics").value().has_value());
  put("data/graphics.delta.toml", "[[add]]\nid = 1\n");
  EXPECT_EQ(ReadDelta(root(), "graphics").value()->Add.size(), 1u);
  // An unknown key is refused even with an empty list, and the error starts with the file's path.
  put("data/graphics.delta.toml", "remove = []\n");
  EXPECT_TRUE(ReadDelta(root(), "graphics").error().Text().starts_with("data/graphics.delta.toml: toml: "));
}

}  // namespace
}  // namespace tarvik::stack
