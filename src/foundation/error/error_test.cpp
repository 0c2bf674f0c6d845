/*
 * Checks how an Error carries its text, kind, code and detail outward as callers wrap it. Parse is
 * the source of failures; Twice and Check hand them on through TRY and TRY_VOID, one with a prefix
 * and one as they are. The later tests build chains by hand with Wrap, Wrapf, As and Caused, then
 * ask the outermost error about what lies inside.
 */
#include "foundation/error/error.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

constexpr ErrorKind kRefused{"test: refused"};

Result<int> Parse(bool ok) {
  if (!ok) return Fail(kRefused, "refused {}", 14);
  return 7;
}

Result<int> Twice(bool ok) {
  // The prefix is added to Parse's error before TRY returns it, and a success skips it altogether:
  // true gives 7 and then 14.
  TRY(const int value, Parse(ok).transform_error(Wrap("twice")));
  return value * 2;
}

Result<void> Check(bool ok) {
  TRY_VOID(Parse(ok));
  return {};
}

TEST(Error, TryPassesValuesAndReturnsWrappedFailures) {
  EXPECT_EQ(Twice(true).value(), 14);
  const auto failed = Twice(false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().Text(), "twice: refused 14");
  EXPECT_TRUE(Check(true));
  EXPECT_FALSE(Check(false));
}

TEST(Error, KindAndCodeSurviveWrapping) {
  const Error inner(kRefused, "refused", 14);
  const Error outer = Wrapf(inner.Wrap("login"), "game {}", "x");
  EXPECT_EQ(outer.Text(), "game x: login: refused");
  EXPECT_TRUE(outer.Is(kRefused));
  EXPECT_FALSE(outer.Is(kTimeout));
  EXPECT_EQ(outer.CodeOf(kRefused), 14);
  // Kind speaks for the outermost layer alone, and a plain wrap has none, while Is and CodeOf
  // search inward.
  EXPECT_EQ(outer.Kind(), nullptr);
}

TEST(Error, TwoCausesAreBothRecognisable) {
  const Error both = Error::Caused("dial (closed)", {Error(kTimeout, "dial"), Error(kClosed, "closed")});
  EXPECT_TRUE(both.Is(kTimeout));
  EXPECT_TRUE(both.Is(kClosed));
  EXPECT_EQ(both.Causes().size(), 2u);
}

TEST(Error, AsGivesAKindWithoutChangingTheText) {
  const Error plain("no such file");
  const Error typed = plain.As(kNotFound);
  EXPECT_EQ(typed.Text(), "no such file");
  EXPECT_TRUE(typed.Is(kNotFound));
  EXPECT_EQ(fmt::format("<{}>", typed), "<no such file>");
}

struct Refusal {
  int Status = 0;
  std::string Code;
};
struct Other {
  int Status = 0;
};

TEST(Error, ADetailIsFoundByTypeThroughWrappingKindsAndJoins) {
  const Error refused = Error::Detailed(Refusal{409, "taken"}, "service: taken");
  EXPECT_EQ(refused.Text(), "service: taken");
  const Error outer =
      Error::Caused("both", {Error(kTimeout, "first"), Wrapf(refused.As(kClosed), "call {}", 2)});
  const Refusal* found = outer.Find<Refusal>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Status, 409);
  EXPECT_EQ(found->Code, "taken");
  EXPECT_TRUE(outer.Is(kClosed));
  EXPECT_EQ(outer.Find<Other>(), nullptr);
  EXPECT_EQ(Error("plain").Find<Refusal>(), nullptr);
  // The first detail in the chain wins; a detail of another type does not hide it.
  const Error two =
      Error::Caused("two", {Error::Detailed(Other{1}, "o"), Error::Detailed(Refusal{400, ""}, "r"), refused});
  // Refusal 400 comes before the 409 inside refused, so the search in cause order stops there,
  // having passed over Other.
  EXPECT_EQ(two.Find<Refusal>()->Status, 400);
  EXPECT_EQ(two.Find<Other>()->Status, 1);
}

}  // namespace
}  // namespace tarvik
