/*
 * Checks that a handed ticket goes to one caller among all copies of its source, and that a join
 * whose ticket is spent fails before it dials. Both tests tell that failure by its kind.
 */
#include "ui/enter/joiner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tarvik::enter {
namespace {

TEST(JoinerTest, AHandedTicketGoesOutOnceEvenToRacingJoins) {
  const TicketSource source = HandedTicket("t.k");
  const TicketSource copy = source;  // the enter screen and a come-back hold copies
  std::atomic<int> given = 0;
  std::vector<std::thread> joins;
  // Odd turns call the original and even ones the copy, so a total of 1 needs both to share one
  // spent mark.
  for (int i = 0; i < 8; ++i) {
    joins.emplace_back([&, i] {
      if ((i % 2 ? source : copy)()) ++given;
    });
  }
  for (auto& join : joins) join.join();
  EXPECT_EQ(given, 1);
  const auto again = source();
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().Is(kTicketSpentKind));
  EXPECT_EQ(again.error().Text(), kTicketSpent);
  EXPECT_FALSE(HandedTicket("")()) << "no ticket was handed";
}

TEST(JoinerTest, ASpentTicketFailsTheJoinWithoutDialling) {
  int dialled = 0;
  const app::JoinFunction join = Joiner(
      {.ID = "srv", .Address = "127.0.0.1:1", .Key = "00"},
      [&](const std::string&, const std::string&) -> Result<std::unique_ptr<clientcore::Link>> {
        ++dialled;
        return Fail("unreachable");
      },
      HandedTicket("t.k"));
  const auto first = join();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().Text(), "unreachable");
  // The failed dial has already used the ticket up, so this join stops earlier and dialled stays
  // at 1.
  const auto second = join();
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().Is(kTicketSpentKind));
  EXPECT_EQ(dialled, 1);
}

}  // namespace
}  // namespace tarvik::enter
