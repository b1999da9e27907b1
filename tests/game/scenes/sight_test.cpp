// What a person at the camera sees of the ores, and the sighted bot that plays by it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/core/ore_item.h"
#include "game/player/tool_controller.h"
#include "game/scenes/bot.h"
#include "game/scenes/game_layers.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/sight.h"
#include "game_fixture.h"

namespace {

class SightTest : public testsupport::GameFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(Begin(false));
    Game->RunFor(0.5);
  }
  void Do(const std::string& line) { ASSERT_TRUE(Game->Console().Execute(line).Ok) << line; }
  engine::Camera& Camera() {
    return *Game->Engine()
                .ActiveScene()
                ->FindObject(game::names::Player)
                ->GetComponent<game::ToolController>()
                ->m_Camera;
  }
  glm::vec3 Eye() { return Camera().GetTransform().Position(); }
  glm::vec3 Forward() { return Camera().GetTransform().Forward(); }
  float GroundUnder(glm::vec3 p) {
    auto hit = engine::PhysicsWorld::Get().Raycast({p.x, 40.0f, p.z}, {0.0f, -1.0f, 0.0f}, 100.0f,
                                                   engine::LayerBit(game::layers::Ground));
    return hit ? hit->Point.y : 0.0f;
  }
  game::OreItem& Place(glm::vec3 at) {
    game::OreItem* ore = Ores().SpawnAt(game::OreType::Gold, at);
    EXPECT_NE(ore, nullptr);
    Game->Step();
    return *ore;
  }
  game::Bot* FindBot() {
    engine::GameObject* o = Game->Engine().ActiveScene()->FindObject("Bot");
    return o ? o->GetComponent<game::Bot>() : nullptr;
  }
};

TEST_F(SightTest, AnOreIsSeenInFrontOfTheEyeInTheOpenAndNotBehindItNorThroughRock) {
  Do("look 0 -25");  // a little down, towards the ground ahead
  Game->Step();
  const game::SightTuning sight;  // the defaults: 5 units unlit, 12 in lamplight, 40 in daylight
  const glm::vec3 flat = glm::normalize(glm::vec3(Forward().x, 0.0f, Forward().z));
  // In the air a little ahead, under the open sky.
  game::OreItem& open = Place(Eye() + flat * 3.0f);
  EXPECT_TRUE(game::OreInView(Camera(), open, sight, {}));
  // The same behind the eye: out of the picture.
  game::OreItem& behind = Place(Eye() - flat * 3.0f);
  EXPECT_FALSE(game::OreInView(Camera(), behind, sight, {}));
  // Ahead and well inside the picture, but two units under the ground: rock between.
  glm::vec3 under = Eye() + flat * 9.0f;
  under.y = GroundUnder(under) - 2.0f;
  game::OreItem& buried = Place(under);
  ASSERT_GT(Camera().WorldToViewportPoint(under).y, 0.05f) << "the fixture's ore is not in the picture";
  EXPECT_FALSE(game::OreInView(Camera(), buried, sight, {}));
  // Lifted out of the ground at that spot, it shows.
  game::OreItem& lifted = Place({under.x, GroundUnder(under) + 0.5f, under.z});
  EXPECT_TRUE(game::OreInView(Camera(), lifted, sight, {}));
}

TEST_F(SightTest, BeyondTheUnlitDistanceOnlyALampsLightShowsAnOre) {
  Do("look 0 -25");
  Game->Step();
  const glm::vec3 flat = glm::normalize(glm::vec3(Forward().x, 0.0f, Forward().z));
  game::SightTuning dark;
  dark.DaySight = 0.0f;  // as if under a roof: no sky to see by
  game::OreItem& near = Place(Eye() + flat * 4.0f);
  game::OreItem& far = Place(Eye() + flat * 8.0f + glm::vec3(0.0f, 0.5f, 0.0f));
  EXPECT_TRUE(game::OreInView(Camera(), near, dark, {}));
  EXPECT_FALSE(game::OreInView(Camera(), far, dark, {}));
  const glm::vec3 farAt = far.GetTransform().Position();
  EXPECT_TRUE(game::OreInView(Camera(), far, dark, {{farAt + glm::vec3(0.0f, 0.0f, 2.0f)}}));
  EXPECT_FALSE(game::OreInView(Camera(), far, dark, {{farAt + glm::vec3(0.0f, 0.0f, 8.0f)}}));
  // In the lamp's light, but further off than a lamp lets one see.
  dark.LampSight = 6.0f;
  EXPECT_FALSE(game::OreInView(Camera(), far, dark, {{farAt}}));
}

// The sighted bot's target, every frame, against a memory of what came into view kept apart from
// the bot's own: it never goes for (nor strikes at) an ore before the camera showed it.
TEST_F(SightTest, TheSightedBotNeverGoesForAnOreItHasNotSeen) {
  auto watch = [this](const char* command, double seconds, int& targets, int& unseen) {
    Do(command);
    game::OreSight seen(game::Tuning::Load().Sight);
    const game::OreItem* last = nullptr;
    const double end = Game->GameTime() + seconds;
    while (Game->GameTime() < end) {
      Game->Step();
      seen.Look(Camera());
      const game::Bot* bot = FindBot();
      ASSERT_NE(bot, nullptr);
      const game::OreItem* target = bot->Target();
      if (target && target != last) {
        ++targets;
        if (!seen.Seen(target)) ++unseen;
      }
      last = target;
    }
    Do("bot off");
    Game->Step();
  };
  // The all-knowing bot goes straight for an ore deep in the rock: the check tells the two apart.
  int targets = 0, unseen = 0;
  watch("bot", 3.0, targets, unseen);
  ASSERT_GE(targets, 1);
  EXPECT_EQ(unseen, targets);

  ASSERT_TRUE(Begin(false, 2));
  targets = unseen = 0;
  watch("bot sight", 75.0, targets, unseen);
  EXPECT_GE(targets, 3) << "the sighted bot found too little to show anything";
  EXPECT_EQ(unseen, 0) << unseen << " of " << targets << " targets were never in view";
  EXPECT_GT(Role().BagCount() + Role().Money(), 5) << "nothing picked up or sold";
}

}  // namespace
