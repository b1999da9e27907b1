/*
 * Runs the layout checker over seven screen sizes in two languages, fourteen reports in all, and
 * expects no finding in any of them.
 */
#include <gtest/gtest.h>

#include "game/scenes/layout_check.h"
#include "game_fixture.h"

namespace {

class LayoutCheck : public testsupport::GameFixture {};

struct ScreenCase {
  int Width, Height;
  const char* Language;
};

TEST_F(LayoutCheck, EveryPhoneScreenInBothLanguagesIsClean) {
  // The shapes range from 4:3 (2048 x 1536) to 20:9 (2400 x 1080).
  const int screens[][2] = {{1280, 720}, {2400, 1080}, {2340, 1080}, {1600, 720}, {2048, 1536}, {1280, 800}, {3200, 1440}};
  for (const auto& s : screens)
    for (const char* lang : {"en", "zh-Hans"}) {
      ASSERT_TRUE(Begin(false));
      game::LayoutCheckOptions o;
      o.Screen = {static_cast<float>(s[0]), static_cast<float>(s[1])};
      o.Language = lang;
      const nlohmann::json report = game::CheckLayouts(*Game, o);
      SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " " + lang);
      // Comparing the report's text, not a flag, puts the findings themselves into the failure
      // message.
      EXPECT_EQ(game::LayoutReportText(report), "");
    }
}

}  // namespace
