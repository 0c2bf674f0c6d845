/*
 * Runs Option::Literal, FloatLiteral and Changed over small sets of inputs and expected results.
 * The Option objects come from option(), which fixes the name, the limits and the choices, so a
 * case states just its kind and literals. In the Literal table an empty error text marks an input
 * that must be accepted; otherwise the exact Spanish message is compared, name and limits
 * included.
 */
#include "creator/studio/option.h"

#include <gtest/gtest.h>

namespace tarvik::studio {
namespace {

// Literal reads Min and Max for "int" alone and Choices for "choice" alone, so one set serves all
// kinds.
Option option(std::string kind, std::string value = "", std::string original = "") {
  Option o;
  o.Name = "Oro";
  o.Kind = std::move(kind);
  o.Value = std::move(value);
  o.Original = std::move(original);
  o.Min = 0;
  o.Max = 5000;
  o.Choices = {{"norte", "Norte"}, {"sur", "Sur"}};
  return o;
}

TEST(LiteralTest, EachKindTakesWhatItShould) {
  // Each "á" takes two bytes in UTF-8, so these 800 bytes pass only if the limit counts letters;
  // one more "a" makes 401 and is refused.
  const std::string letters400 = [] {
    std::string s;
    for (int i = 0; i < 400; ++i) s += "á";
    return s;
  }();
  // The twenty nines do not fit in int64_t, so they fail as unreadable, while 6000 is read and
  // fails on the range.
  const struct {
    Option option;
    std::string input, literal, error;
  } cases[] = {
      {option("int"), " 1.000 ", "1000", ""},
      {option("int"), "1_000", "1000", ""},
      {option("int"), "+12", "12", ""},
      {option("int"), "mil", "", "Oro es un número entero"},
      {option("int"), "6000", "", "Oro va de 0 a 5000"},
      {option("int"), "-1", "", "Oro va de 0 a 5000"},
      {option("int"), "99999999999999999999", "", "Oro es un número entero"},
      {option("bool"), "true", "true", ""},
      {option("bool"), "True", "", "Oro es sí o no"},
      {option("text"), letters400, "\"" + letters400 + "\"", ""},
      {option("text"), letters400 + "a", "", "Oro es un texto de una línea, de hasta 400 letras"},
      {option("text"), "uno\ndos", "", "Oro es un texto de una línea, de hasta 400 letras"},
      {option("text"), "uno\rdos", "", "Oro es un texto de una línea, de hasta 400 letras"},
      {option("text"), "dice \"hola\"\t\\", "\"dice \\\"hola\\\"\\u0009\\\\\"", ""},
      {option("text"), "a\x1b\x7f", "\"a\\u001B\\u007F\"", ""},
      {option("float", "1.50"), "2", "2.00", ""},
      {option("float", "3"), "2,5", "2.5", ""},
      {option("float", "0.1"), "0.1234565", "0.123457", ""},
      {option("float", "0.1"), "-0.5", "", "Oro no puede ser negativo"},
      {option("float", "-1.0"), "-0.5", "-0.5", ""},
      {option("float", "1", "-2"), "-3", "-3", ""},
      {option("float", "1"), "1e3", "1000", ""},
      {option("float", "1"), "inf", "", "Oro es un número"},
      {option("float", "1"), "nan", "", "Oro es un número"},
      {option("float", "1"), "1e999", "", "Oro es un número"},
      {option("float", "1"), "dos", "", "Oro es un número"},
      {option("choice"), "sur", "\"sur\"", ""},
      {option("choice"), "Sur", "", "Oro no tiene la opción \"Sur\""},
      {option("list"), "[1]", "", "Oro es una lista o una tabla: pedile a Diradi 1 que la cambie"},
  };
  for (const auto& c : cases) {
    const auto literal = c.option.Literal(c.input);
    if (c.error.empty()) {
      // Asserted, not expected, since the next line dereferences the result.
      ASSERT_TRUE(literal) << c.option.Kind << " " << c.input << ": " << literal.error().Text();
      EXPECT_EQ(*literal, c.literal) << c.option.Kind << " " << c.input;
    } else {
      ASSERT_FALSE(literal) << c.option.Kind << " " << c.input << " gave " << *literal;
      EXPECT_EQ(literal.error().Text(), c.error);
    }
  }
}

TEST(LiteralTest, AnIntWithoutLimitsTakesOnlyZero) {
  Option o = option("int");
  // With Min also 0 the range is 0 to 0: zero limits are real limits, not a sign for none.
  o.Max = 0;
  EXPECT_EQ(o.Literal("0").value(), "0");
  EXPECT_FALSE(o.Literal("1"));
}

TEST(FloatLiteralTest, SixDecimalsHalfAwayFromZeroShortestWithoutExponent) {
  // 0.1 + 0.2 is slightly above 0.3 in binary and rounds back to it; "2.500  " counts three
  // decimals because its blanks are trimmed first.
  const struct {
    std::string current;
    double number;
    std::string literal;
  } cases[] = {
      {"1.0", 0.0000005, "0.000001"}, {"1.0", -0.0000005, "-0.000001"},
      {"1", 0.0000004, "0"},          {"1", 1e21, "1000000000000000000000"},
      {"1", 0.1 + 0.2, "0.3"},        {"2.500  ", 7, "7.000"},
      {"1", 9.9999996, "10"},         {"0.25", 1.5, "1.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatLiteral(c.current, c.number), c.literal) << c.number;
}

TEST(OptionTest, ChangedOnlyAgainstAnOriginal) {
  // An empty Original means there is nothing to compare with, so "3" does not count as changed.
  EXPECT_FALSE(option("int", "3").Changed());
  EXPECT_FALSE(option("int", "3", "3").Changed());
  EXPECT_TRUE(option("int", "4", "3").Changed());
}

}  // namespace
}  // namespace tarvik::studio
