#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/null_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "game/scenes/digging_layout.h"
#include "game/ui/station_name_tags.h"
#include "game_fixture.h"

namespace {

class StationNameTagsTest : public testsupport::GameFixture {
protected:
  // The plates of one frame at a screen size, and whether any of them lies over a HUD control
  // (a button a click there would reach).
  std::vector<game::StationNameTags::Plate> PlatesAt(engine::NullRenderer& renderer, glm::vec2 screen) {
    renderer.SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    renderer.Ui().Begin(static_cast<int>(screen.x), static_cast<int>(screen.y));
    engine::ui::EventSystem::Find()->SetScreenSize(screen);
    Game->Step();
    return Game->Engine().FindObjectOfType<game::StationNameTags>()->Plates();
  }
  std::string ControlUnder(const engine::UiRect& plate) {
    engine::ui::EventSystem& widgets = *engine::ui::EventSystem::Find();
    for (float y = plate.Y; y < plate.Bottom(); y += 3.0f)
      for (float x = plate.X; x < plate.Right(); x += 3.0f)
        if (engine::ui::Hit hit = widgets.HitTest({x, y}); hit.Handler)
          return engine::ui::WidgetPath(hit.Handler->GetGameObject());
    return "";
  }
};

// From the spawn the save station stands at the screen's left edge, where the HUD's dig-mode
// buttons are: its plate would show through them. The plates in the open are still drawn.
TEST_F(StationNameTagsTest, NoPlateIsDrawnUnderAHudButton) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  Game->RunFor(0.5);
  for (glm::vec2 screen : {glm::vec2(1280.0f, 720.0f), glm::vec2(2400.0f, 1080.0f)}) {
    const std::vector<game::StationNameTags::Plate> plates = PlatesAt(renderer, screen);
    bool sellDesk = false;
    for (const game::StationNameTags::Plate& p : plates) {
      sellDesk = sellDesk || p.Station == game::names::SellDesk;
      EXPECT_EQ(ControlUnder(p.Area), "") << p.Station << " at " << screen.x << "x" << screen.y;
    }
    EXPECT_TRUE(sellDesk) << screen.x << "x" << screen.y;
  }
}

// Underground the stations are behind the ground: their plates must not show through it (on top
// of the HUD's depth) as they did when a player in a tunnel 20 m from the yard looked back.
TEST_F(StationNameTagsTest, NoPlateShowsThroughTheGround) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  Game->RunFor(0.5);
  const glm::vec2 screen(1280.0f, 720.0f);
  ASSERT_FALSE(PlatesAt(renderer, screen).empty());
  engine::GameObject* player = Game->Engine().ActiveScene()->FindObject(game::names::Player);
  ASSERT_NE(player, nullptr);
  const glm::vec3 spawn = player->GetTransform().Position();
  player->GetTransform().SetPosition(spawn + glm::vec3(0.0f, -6.0f, 21.0f));
  player->GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});  // back towards the yard
  const std::vector<game::StationNameTags::Plate> plates = PlatesAt(renderer, screen);
  for (const game::StationNameTags::Plate& p : plates) ADD_FAILURE() << p.Station << " shows from underground";
}

}  // namespace
