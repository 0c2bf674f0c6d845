/*
 * Guards the way WrapWidth adds up word widths instead of measuring whole lines. One test counts
 * the calls to the measure, so the cost stays in step with the number of words; the other compares
 * the breaks, using the built-in font, with a wrapper that serves as the reference.
 */
#include "ui/widgets/wrap.h"

#include <gtest/gtest.h>

#include "platform/font/builtin.h"
#include "support/wrap_reference.h"
#include "ui/widgets/text.h"

namespace tarvik::widgets {
namespace {

TEST(WrapWidth, MeasuresEachWordOnceWhateverTheLineHolds) {
  // A thousand one-letter words that all fit one line: measuring the growing line for every word
  // would measure about half a million characters.
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "a ";
  size_t calls = 0, measured = 0;
  const MeasureText counting = [&](std::string_view s) {
    ++calls;
    measured += s.size();
    return 10.0 * double(s.size());
  };
  const std::vector<std::string> lines = WrapWidth(text, 1e9, counting);
  ASSERT_EQ(lines.size(), 1u);
  // A thousand letters and the 999 spaces between them; the space at the end of the text is
  // dropped.
  EXPECT_EQ(lines[0].size(), 1999u);
  // One call for each word and one for the blank, each of a single byte.
  EXPECT_LE(calls, 1001u);
  EXPECT_LE(measured, 1001u);
}

TEST(WrapWidth, SummedWordsBreakWhereTheWholeLineMeasureBreaks) {
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces.has_value()) << faces.error().Text();
  constexpr std::string_view kText =
      "¿Querés vender la espada del dragón? El mercader te ofrece mil monedas de oro, "
      "pero en la ciudad de Ullathorpe te pagarían el doble… ¡Pensalo bien antes de aceptar!";
  for (double size : {11.0, 13.0, 16.0, 24.0}) {
    const font::Face face = RegularFace(faces->Text, size);
    const MeasureText measure = [&](std::string_view s) { return font::Measure(face, s); };
    for (double width : {60.0, 97.0, 150.0, 233.0, 400.0}) {
      const std::vector<std::string> got = WrapWidth(kText, width, measure);
      EXPECT_EQ(got, testsupport::WholeLineWrap(kText, width, measure))
          << "size " << size << " width " << width;
      for (const std::string& line : got) {
        // A line without a space may be one word wider than the limit, so only joined lines are
        // held to it. The 0.01 allows for rounding in the sums.
        if (line.find(' ') != std::string::npos) {
          EXPECT_LE(measure(line), width + 0.01) << line;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvik::widgets
