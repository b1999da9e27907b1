/*
 * Exercises a table that routes messages from the host platform, addressed by an object name and
 * an operation name, to registered handlers. A normal Send puts the call in the dispatcher's queue
 * and Drain runs it later; a handler registered for the calling thread runs inside Send. Register
 * returns a token whose lifetime bounds the handler's, so the tests keep it in a variable even
 * when they do not use it again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/services/dispatcher.h"
#include "engine/services/host_activity.h"

namespace {

using engine::HostArgument;
using engine::HostMessages;

struct HostMessagesFixture : ::testing::Test {
  // Must precede Messages, which is constructed from it and is destroyed first.
  engine::MainThreadDispatcher Dispatcher;
  HostMessages Messages{Dispatcher};
};

TEST_F(HostMessagesFixture, MainThreadOperationsRunAtTheNextDrain) {
  std::vector<std::string> calls;
  auto registration = Messages.Register("ExampleVi", "setOrienTation", [&](const HostArgument& argument) {
    calls.push_back(engine::HostArgumentText(argument));
  });
  // True means that a handler is registered and the call was accepted, not that it has run; the
  // list stays empty until Drain.
  EXPECT_TRUE(Messages.Send("ExampleVi", "setOrienTation", std::string("landscape")));
  EXPECT_TRUE(calls.empty());
  Dispatcher.Drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"landscape"}));
}

TEST_F(HostMessagesFixture, UnknownNamesAreRefused) {
  auto registration = Messages.Register("ExampleVi", "GetIP0", [](const HostArgument&) {});
  EXPECT_FALSE(Messages.Send("ExampleVi", "GetIP2"));
  EXPECT_FALSE(Messages.Send("examplevi", "GetIP0"));  // names are exact
  // A refused message leaves nothing in the queue.
  EXPECT_EQ(Dispatcher.Pending(), 0u);
}

TEST_F(HostMessagesFixture, OperationGoneBeforeTheDrainIsDropped) {
  int calls = 0;
  // The optional lets the test destroy the token at a chosen moment with reset().
  std::optional<HostMessages::Registration> registration =
      Messages.Register("Gate", "ADSuccessCallBack", [&](const HostArgument&) { ++calls; });
  // Accepted while the handler exists, yet the queued call must look for it again at the drain.
  // The handler refers to a local counter, which shows why a late call would be dangerous once its
  // owner has gone.
  EXPECT_TRUE(Messages.Send("Gate", "ADSuccessCallBack"));
  registration.reset();
  Dispatcher.Drain();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(Messages.Send("Gate", "ADSuccessCallBack"));
}

TEST_F(HostMessagesFixture, LaterRegistrationReplacesAndTheOldTokenLeavesItAlone) {
  std::vector<int> calls;
  auto first = Messages.Register("Gate", "Op", [&](const HostArgument&) { calls.push_back(1); });
  auto second = Messages.Register("Gate", "Op", [&](const HostArgument&) { calls.push_back(2); });
  // The token belongs to the first handler, whose place under the same name is already taken, so
  // resetting it has to be a no-op.
  first.Reset();  // must not remove the second registration
  EXPECT_TRUE(Messages.Send("Gate", "Op"));
  Dispatcher.Drain();
  EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST_F(HostMessagesFixture, CallingThreadOperationsRunOnTheHostsThread) {
  std::atomic<bool> ranOnHostThread{false};
  std::thread::id hostThread;
  auto registration = Messages.Register(
      "Gate", "RewardedSuccessAds",
      [&](const HostArgument&) { ranOnHostThread = std::this_thread::get_id() == hostThread; },
      HostMessages::Delivery::CallingThread);
  std::thread host([&] {
    // Written before Send on the same thread that runs the handler, so the comparison reads a
    // settled value. The join then makes the result visible to the main thread.
    hostThread = std::this_thread::get_id();
    Messages.Send("Gate", "RewardedSuccessAds", std::string("ok"));
  });
  host.join();
  EXPECT_TRUE(ranOnHostThread);
  // Direct delivery bypasses the queue altogether.
  EXPECT_EQ(Dispatcher.Pending(), 0u);
}

TEST(HostMessagesLifetime, RegistrationMayOutliveTheTable) {
  engine::MainThreadDispatcher dispatcher;
  // Declared outside the block so that it lives longer than the table it is about to be registered
  // with.
  HostMessages::Registration survivor;
  {
    HostMessages messages(dispatcher);
    // Constructing a table makes it the one TryGet finds, and destroying it brings back null.
    EXPECT_EQ(HostMessages::TryGet(), &messages);
    survivor = messages.Register("A", "B", [](const HostArgument&) {});
  }
  EXPECT_EQ(HostMessages::TryGet(), nullptr);
  survivor.Reset();  // must not touch the destroyed table
}

TEST(HostArguments, TextAndNumberConversions) {
  EXPECT_EQ(engine::HostArgumentText(HostArgument{}), "");
  EXPECT_EQ(engine::HostArgumentText(HostArgument{42}), "42");
  EXPECT_EQ(engine::HostArgumentInt(HostArgument{std::string("17")}), 17);
  // Trailing text spoils the whole number: "17a" gives 0, not 17.
  EXPECT_EQ(engine::HostArgumentInt(HostArgument{std::string("17a")}), 0);
  EXPECT_EQ(engine::HostArgumentInt(HostArgument{-3}), -3);
}

}  // namespace
