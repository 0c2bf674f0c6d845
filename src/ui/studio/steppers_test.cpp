/*
 * Checks the stepping of numbers, the display of option values and the rows of the file tree. The
 * number cases lie largely at step boundaries, at the ends of the given range and at the ends of
 * int64_t. Fields and options are tested apart since their steps differ: -30 going up moves by 1
 * as a field and by 5 as an option.
 */
#include "ui/studio/steppers.h"

#include <gtest/gtest.h>

#include "ui/studio/file_tree.h"
#include "ui/studio/shown.h"

namespace tarvik::studiomode {
namespace {

TEST(Steppers, FieldsStepFromTheSignedValueAndSaturate) {
  struct Case {
    int64_t value;
    bool up;
    int64_t min, max, want;
  };
  // 500 going down takes the step of 499, which is 10, while 5000 going up takes 1000. 1000 going
  // up would reach 1100 and is held at its maximum. The range from 5 to 1 is reversed, and its
  // lower bound 5 is the result.
  for (const Case& c : std::initializer_list<Case>{{20, false, 0, 100, 19},
                                                   {50, false, 0, 100, 45},
                                                   {49, true, 0, 100, 54},
                                                   {5000, true, 0, 10000, 6000},
                                                   {500, false, 0, 1000, 490},
                                                   {1000, true, 0, 1000, 1000},
                                                   {0, false, 5, 1, 5},
                                                   {-30, true, -100, 100, -29},
                                                   {INT64_MAX, true, 0, INT64_MAX, INT64_MAX},
                                                   {INT64_MIN, false, INT64_MIN, 0, INT64_MIN}})
    EXPECT_EQ(NudgeField(c.value, c.up, c.min, c.max), c.want) << c.value << (c.up ? " up" : " down");
}

TEST(Steppers, OptionsStepFromTheMagnitude) {
  EXPECT_EQ(NudgeOptionInt(-30, true, -100, 100), -25);
  EXPECT_EQ(NudgeOptionInt(0, false, -100, 100), -1);
  EXPECT_EQ(NudgeOptionInt(0, false, 0, 100), 0);
  EXPECT_EQ(NudgeOptionInt(INT64_MIN, false, INT64_MIN, 0), INT64_MIN);
  // The magnitude saturates at INT64_MAX, whose step is 10^18, the largest there is.
  EXPECT_EQ(NudgeOptionInt(INT64_MIN, true, INT64_MIN, 0), INT64_MIN + 1000000000000000000);
  // 9.95 is below 10 and so steps by 0.1, though it lands above; 25.5 steps by 5, the step of 25.
  // "1_000.5" is read without its underscore and steps by 100.
  for (const auto& [from, up, want] :
       std::initializer_list<std::tuple<const char*, bool, const char*>>{{"0.05", false, "0"},
                                                                         {"0.3", false, "0.2"},
                                                                         {"9.95", true, "10.05"},
                                                                         {"25.5", true, "30.5"},
                                                                         {"-0.05", false, "-0.15"},
                                                                         {"1_000.5", true, "1100.5"}})
    EXPECT_EQ(NudgeOptionFloat(from, up).value_or("?"), want) << from;
  EXPECT_FALSE(NudgeOptionFloat("abc", true));
  const auto huge = NudgeOptionFloat("1e300", true);
  ASSERT_TRUE(huge);
  // Even a number of this size has to be written out in digits.
  EXPECT_EQ(huge->find('e'), std::string::npos) << *huge;
}

TEST(Shown, ValuesAsTheKindShowsThem) {
  const auto of = [](std::string kind) { return studio::Option{.Kind = std::move(kind)}; };
  studio::Option choice = of("choice");
  choice.Choices = {{"hard", "Duro"}};
  for (const auto& [option, literal, want] :
       std::initializer_list<std::tuple<studio::Option, const char*, const char*>>{
           {of("int"), "1_234_567", "1.234.567"},
           {of("int"), "0x10", "0x10"},
           {of("bool"), "true", "Sí"},
           {of("bool"), "TRUE", "No"},
           {of("float"), "1234.50", "1.234,5"},
           {of("float"), "-0.25", "-0,25"},
           {of("float"), "2.0", "2"},
           {of("text"), R"("dice \"hola\"\u00e1")", "dice \"hola\"á"},
           {of("text"), "'literal'", "literal"},
           {of("text"), "`raw \\n`", "raw \\n"},
           {of("text"), R"("roto\q")", R"("roto\q")"},
           {choice, "\"hard\"", "Duro"},
           {of("advanced"), "[1, 2]", "[1, 2]"}})
    EXPECT_EQ(ShownValue(option, literal), want) << literal;
  // One character can't be both the opening and the closing quote.
  EXPECT_EQ(Unquoted("'"), "'");
}

TEST(FileTree, ClosedFoldersHideWhatIsUnderThem) {
  std::vector<studio::File> files{
      {.Path = "a/b/c.txt"}, {.Path = "a/d.txt"}, {.Path = "e.txt", .Deleted = true}};
  // With no folder open only "a" has a row. The file marked Deleted has none in either call.
  EXPECT_EQ(FileRows(files, {}), (std::vector<FileRow>{{"a", "a", 0, true}}));
  // Opening "a" lists what lies directly in it; "a/b" is not in the set, so c.txt stays out.
  EXPECT_EQ(
      FileRows(files, {"a"}),
      (std::vector<FileRow>{{"a", "a", 0, true}, {"a/b", "b", 1, true}, {"a/d.txt", "d.txt", 1, false}}));
}

}  // namespace
}  // namespace tarvik::studiomode
