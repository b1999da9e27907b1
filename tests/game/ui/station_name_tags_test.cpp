#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/null_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "game/core/game_manager.h"
#include "game/core/ore_item.h"
#include "game/core/role_manager.h"
#include "game/frontend/settings_panel.h"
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
  // The HUD widget drawn under the plate, if any (backdrops and frames of a quarter of the screen
  // or more aside).
  std::string HudUnder(const engine::UiRect& plate, glm::vec2 screen) {
    engine::ui::DrawList list;
    engine::ui::EventSystem::Find()->BuildDrawList(list);
    for (const engine::ui::DrawCommand& c : list.Commands)
      if (c.Colour.a > 0.01f && c.Area.Width * c.Area.Height < 0.25f * screen.x * screen.y &&
          plate.X < c.Area.X + c.Area.Width && c.Area.X < plate.Right() && plate.Y < c.Area.Y + c.Area.Height &&
          c.Area.Y < plate.Bottom())
        return c.Source ? engine::ui::WidgetPath(*c.Source) : "?";
    return "";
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

// From the spawn all three stations are in view, the save station close at the screen's left edge,
// high up: each plate is drawn whole, inside the screen, and none of them under a HUD button.
TEST_F(StationNameTagsTest, EveryStationIsNamedFromTheSpawnClearOfTheHud) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  Game->RunFor(0.5);
  for (glm::vec2 screen : {glm::vec2(1280.0f, 720.0f), glm::vec2(1920.0f, 1080.0f), glm::vec2(2400.0f, 1080.0f)}) {
    const std::vector<game::StationNameTags::Plate> plates = PlatesAt(renderer, screen);
    std::vector<std::string> named;
    for (const game::StationNameTags::Plate& p : plates) {
      named.push_back(p.Station);
      const std::string where =
          p.Station + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
      EXPECT_EQ(ControlUnder(p.Area), "") << where;
      EXPECT_EQ(HudUnder(p.Area, screen), "") << where;
      EXPECT_GE(p.Area.X, 0.0f) << where;
      EXPECT_LE(p.Area.Right(), screen.x) << where;
      EXPECT_GE(p.Area.Y, 0.0f) << where;
    }
    std::sort(named.begin(), named.end());
    std::vector<std::string> all{game::names::SaveStation, game::names::SellDesk, game::names::Workbench};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(named, all) << screen.x << "x" << screen.y;
  }
  // Behind an open panel there are none, the settings (which survive the scene) included.
  game::SettingsPanel::Inst().SetActive(true);
  Game->RunFor(0.5);
  EXPECT_EQ(PlatesAt(renderer, {1280.0f, 720.0f}).size(), 0u);
  game::SettingsPanel::Inst().SetActive(false);
  Game->RunFor(0.5);
  EXPECT_EQ(PlatesAt(renderer, {1280.0f, 720.0f}).size(), 3u);
}

// Back from the field, near and far, the stations line up behind each other and the sell desk
// stands under the HUD's right-hand buttons: every plate is still drawn, none on another or on the
// HUD.
TEST_F(StationNameTagsTest, FromTheFieldThePlatesStandApart) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  Game->RunFor(0.5);
  engine::GameObject* player = Game->Engine().ActiveScene()->FindObject(game::names::Player);
  ASSERT_NE(player, nullptr);
  const glm::vec3 spawn = player->GetTransform().Position();
  for (float out : {10.0f, 15.5f}) {
    player->GetTransform().SetPosition(spawn + glm::vec3(0.0f, 0.0f, out));
    player->GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});  // back towards the yard
    const std::vector<game::StationNameTags::Plate> plates = PlatesAt(renderer, {1280.0f, 720.0f});
    EXPECT_EQ(plates.size(), 3u) << out << " m out";
    for (std::size_t i = 0; i < plates.size(); ++i) {
      EXPECT_EQ(HudUnder(plates[i].Area, {1280.0f, 720.0f}), "") << plates[i].Station << ", " << out << " m out";
      for (std::size_t j = i + 1; j < plates.size(); ++j) {
        const engine::UiRect& a = plates[i].Area;
        const engine::UiRect& b = plates[j].Area;
        EXPECT_FALSE(a.X < b.Right() && b.X < a.Right() && a.Y < b.Bottom() && b.Y < a.Bottom())
            << plates[i].Station << " on " << plates[j].Station << ", " << out << " m out";
      }
    }
  }
}

// A pick-up's banners stand at the top of the screen, where a station close by has its plate: the
// plate keeps clear of them as it does of the buttons.
TEST_F(StationNameTagsTest, APlateKeepsClearOfThePickUpBanners) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  Game->RunFor(0.5);
  game::RoleManager& role = *game::GameManager::Inst().Role;
  game::OreItem* ore = game::GameManager::Inst().Ores->FindInWorld(game::OreType::Copper);
  ASSERT_NE(ore, nullptr);
  role.PickUpOre(*ore, false);  // "New ore found!" and "+ Copper"
  engine::GameObject* player = Game->Engine().ActiveScene()->FindObject(game::names::Player);
  const glm::vec3 spawn = player->GetTransform().Position();
  player->GetTransform().SetPosition(spawn + glm::vec3(0.0f, 0.0f, 4.05f));  // in the yard, the desk ahead left
  player->GetTransform().SetEulerAngles({0.0f, -57.0f, 0.0f});
  Game->RunFor(0.8);  // the banners have slid in
  const glm::vec2 screen(1280.0f, 720.0f);
  int desk = 0;
  for (float pitch = -12.0f; pitch <= 12.0f; pitch += 2.0f) {  // the plate moves past the banners
    player->GetTransform().Find("CameraPivot")->SetLocalEulerAngles({pitch, 0.0f, 0.0f});
    for (const game::StationNameTags::Plate& p : PlatesAt(renderer, screen)) {
      desk += p.Station == game::names::SellDesk ? 1 : 0;
      EXPECT_EQ(HudUnder(p.Area, screen), "") << p.Station << " looking down " << pitch;
    }
  }
  EXPECT_GT(desk, 0);
}

// Up close a station's plate stands about the top of the screen: while the eye looks up and down
// past it, the plate is drawn whole or not at all, never cut by the screen's edge.
TEST_F(StationNameTagsTest, APlateTheScreenEdgeWouldCutIsLeftOut) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  Game->RunFor(0.5);
  const glm::vec2 screen(1280.0f, 720.0f);
  engine::Scene& scene = *Game->Engine().ActiveScene();
  engine::GameObject* player = scene.FindObject(game::names::Player);
  ASSERT_NE(player, nullptr);
  engine::Transform* pivot = player->GetTransform().Find("CameraPivot");
  ASSERT_NE(pivot, nullptr);
  const glm::vec3 desk = scene.FindObject(game::names::SellDesk)->GetTransform().Position();
  // At arm's length in front of the desk (it faces the yard's middle, +x), turned to it.
  player->GetTransform().SetPosition(desk + glm::vec3(1.8f, 0.95f, 0.0f));
  player->GetTransform().SetEulerAngles({0.0f, -90.0f, 0.0f});
  int whole = 0;
  for (float pitch = -20.0f; pitch <= 40.0f; pitch += 1.0f) {
    pivot->SetLocalEulerAngles({pitch, 0.0f, 0.0f});
    for (const game::StationNameTags::Plate& p : PlatesAt(renderer, screen)) {
      EXPECT_GE(p.Area.Y, 0.0f) << p.Station << " looking down " << pitch;
      EXPECT_LE(p.Area.Bottom(), screen.y) << p.Station << " looking down " << pitch;
      whole += p.Station == game::names::SellDesk ? 1 : 0;
    }
  }
  EXPECT_GT(whole, 0);  // looking up at it, the desk's plate shows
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
