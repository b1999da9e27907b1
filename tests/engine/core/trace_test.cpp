#include <gtest/gtest.h>

#include <vector>

#include "engine/core/trace.h"

namespace {

// A trace event's fields cost nothing while nobody listens: they are not even built.
TEST(Trace, FieldsAreBuiltOnlyWhenASinkListens) {
  int built = 0;
  auto field = [&built] {
    ++built;
    return 7;
  };
  engine::Trace::SetSink(nullptr);
  BURRAK_TRACE("probe", {{"value", field()}});
  if (built == 0) BURRAK_TRACE("probe", {{"value", field()}});  // the macro is one statement
  EXPECT_EQ(built, 0);
  EXPECT_FALSE(engine::Trace::Enabled());

  std::vector<nlohmann::json> events;
  engine::Trace::SetSink([&events](const nlohmann::json& e) { events.push_back(e); });
  EXPECT_TRUE(engine::Trace::Enabled());
  BURRAK_TRACE("probe", {{"value", field()}});
  BURRAK_TRACE("bare");
  engine::Trace::SetSink(nullptr);
  EXPECT_EQ(built, 1);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["type"], "probe");
  EXPECT_EQ(events[0]["value"], 7);
  EXPECT_EQ(events[1]["type"], "bare");
}

}  // namespace
