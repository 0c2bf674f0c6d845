#include "platform/os/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvik::os {
namespace {

// The C library's mathematics: present on every Linux system under this soname.
constexpr const char* kMath = "libm.so.6";

#define TARVIK_MATH_FUNCTIONS(X) \
  X(Cos, cos)                    \
  X(Hypot, hypot)

struct Math {
  TARVIK_MATH_FUNCTIONS(TARVIK_LIBRARY_FIELD)
};

TEST(SharedLibrary, TakesEachListedFunction) {
  const auto math = LoadTable<Math>(
      kMath, [](SharedLibrary& library, Math& table) { TARVIK_MATH_FUNCTIONS(TARVIK_LIBRARY_TAKE) });
  ASSERT_TRUE(math) << math.error().Text();
  EXPECT_EQ(math->Cos(0.0), 1.0);
  EXPECT_EQ(math->Hypot(3.0, 4.0), 5.0);
}

TEST(SharedLibrary, NamesWhatIsMissing) {
  const auto absent = SharedLibrary::Open("libtarvik-absent.so.0");
  ASSERT_FALSE(absent);
  EXPECT_TRUE(absent.error().Text().starts_with("cannot load libtarvik-absent.so.0: "))
      << absent.error().Text();

  // The first name not found is the one reported, and a later find does not hide it.
  const auto math = LoadTable<Math>(kMath, [](SharedLibrary& library, Math& table) {
    library.Find(table.Cos, "tarvik_first_absent");
    library.Find(table.Hypot, "tarvik_second_absent");
    library.Find(table.Cos, "cos");
  });
  ASSERT_FALSE(math);
  EXPECT_EQ(math.error().Text(), "libm.so.6 has no tarvik_first_absent");
}

int made = 0, failed = 0;
Result<int> makeNumber() { return ++made; }
Result<int> makeFailure() { return Fail("failure {}", ++failed); }

// Made at the first call only, the failure included, and the same table handed out each time.
TEST(SharedLibrary, LoadsOnce) {
  const auto first = LoadOnce<makeNumber>(), second = LoadOnce<makeNumber>();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(**first, 1);
  EXPECT_EQ(made, 1);

  const auto refused = LoadOnce<makeFailure>(), again = LoadOnce<makeFailure>();
  ASSERT_FALSE(refused || again);
  EXPECT_EQ(again.error().Text(), "failure 1");
  EXPECT_EQ(failed, 1);
}

}  // namespace
}  // namespace tarvik::os
