/*
 * Drives one Signal through firing, cutting and destruction, with handlers that cut, connect,
 * re-fire or throw while a firing runs. The fixture's Log connects a handler that appends its name
 * to the shared log, and the tests compare the whole log, so a handler called twice, skipped or
 * out of order shows up.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/dm/signal.h"

namespace tarvik::dm {
namespace {

// A signal with handlers that log their name when called.
class SignalTest : public ::testing::Test {
 protected:
  ConnectionRef Log(const std::string& name) {
    return signal->Connect([this, name](std::span<const Value>) { log.push_back(name); });
  }
  SignalRef signal = Signal::Make();
  std::vector<std::string> log;
};

TEST_F(SignalTest, HandlersRunInOrderWithTheSameArguments) {
  signal->Fire({});  // no connections: nothing
  std::vector<double> seen;
  for (int i = 0; i < 3; ++i) {
    signal->Connect([&seen](std::span<const Value> args) {
      ASSERT_EQ(args.size(), 2u);
      seen.push_back(std::get<double>(args[0]) + std::get<double>(args[1]));
    });
  }
  signal->Fire({1.0, 2.0});
  EXPECT_EQ(seen, (std::vector<double>{3, 3, 3}));
  EXPECT_EQ(signal->Handlers(), 3u);
}

TEST_F(SignalTest, OnceIsCutBeforeItsCall) {
  // Declared before it is assigned, so the handler can capture it by reference; it is filled by
  // the time Fire runs.
  ConnectionRef once;
  once = signal->Once([&](std::span<const Value>) {
    log.push_back(once->Connected() ? "connected" : "cut");
    log.push_back(std::to_string(signal->Handlers()));
    signal->Fire({});  // re-entrant: must not call this handler again
  });
  Log("other");
  signal->Fire({});
  // The outer firing logs "cut" and "1", the nested one reaches only "other", and then the outer
  // one goes on to "other" itself.
  EXPECT_EQ(log, (std::vector<std::string>{"cut", "1", "other", "other"}));
}

TEST_F(SignalTest, CuttingDuringAFiring) {
  ConnectionRef second;
  ConnectionRef first = signal->Connect([&](std::span<const Value>) {
    log.push_back("first");
    second->Disconnect();
    second->Disconnect();  // harmless
  });
  second = Log("second");
  Log("third");
  ConnectionRef late;
  signal->Connect([&](std::span<const Value>) { late = Log("late"); });  // not called in this firing
  signal->Fire({});
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
  EXPECT_FALSE(second->Connected());
  log.clear();
  signal->Fire({});
  // The second firing overwrites `late`, but the connection made in the first stays live because
  // the signal owns it. The one made now waits for a third firing.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third", "late"}));
}

TEST_F(SignalTest, DisconnectAllFromAHandlerStopsTheRest) {
  signal->Connect([&](std::span<const Value>) {
    log.push_back("first");
    signal->DisconnectAll();
  });
  ConnectionRef rest = Log("rest");
  signal->Fire({});
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(rest->Connected());
  EXPECT_EQ(signal->Handlers(), 0u);
}

TEST_F(SignalTest, CuttingReleasesTheHandlerOnceItsCallEnds) {
  auto owned = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owned;
  ConnectionRef self;
  // The handler takes over the only strong reference, so `watch` expires exactly when the handler
  // is released, even though `self` still holds the connection.
  self = signal->Connect([&, owned = std::move(owned)](std::span<const Value>) {
    self->Disconnect();
    EXPECT_EQ(*owned, 7);  // still alive while its own call runs
  });
  EXPECT_FALSE(watch.expired());
  signal->Fire({});
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(self->Connected());
}

TEST_F(SignalTest, AThrowingHandlerLeavesTheSignalUsable) {
  signal->Once([](std::span<const Value>) { throw std::runtime_error("script error"); });
  Log("after");
  EXPECT_THROW(signal->Fire({}), std::runtime_error);
  // The throwing handler was cut before its call, so this firing starts with "after", which the
  // first one never reached.
  signal->Fire({});
  EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST_F(SignalTest, ConnectionsOutliveTheirSignal) {
  ConnectionRef c = Log("x");
  signal.reset();
  EXPECT_FALSE(c->Connected());
  EXPECT_EQ(c->GetSignal(), nullptr);
  c->Disconnect();
}

}  // namespace
}  // namespace tarvik::dm
