// A level-1 player who digs straight down gets out again with the level-1 tool alone, the way a
// player would: strike a step into the wall ahead at eye height, make head room over it, hop on.
// The tool's brush, the jump's height and the capsule's step offset have to agree for this.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/terrain_host.h"
#include "game/world/dig_site_generator.h"
#include "game_fixture.h"

namespace {

class ClimbOutTest : public testsupport::GameFixture {
protected:
  void SetUp() override { ASSERT_TRUE(Begin(false)); }
  void Do(const std::string& line) { ASSERT_TRUE(Game->Console().Execute(line).Ok) << line; }
  engine::Transform& Body() { return Game->Engine().ActiveScene()->FindObject(game::names::Player)->GetTransform(); }
  float Feet() { return Body().Position().y - game::layout::PlayerHeight * 0.5f; }
  float Surface() {
    const auto* host =
        Game->Engine().ActiveScene()->FindObject(game::names::Terrain)->GetComponent<game::TerrainHost>();
    const glm::vec3 p = Body().Position();
    return host->Generator().SurfaceHeight(p.x, p.z);
  }
  // Out into the field, then straight down under the feet until the pit is at least depth deep.
  float DigPit(float depth) {
    Do("axis Vertical 1");
    Game->RunFor(2.4);
    Do("axis Vertical 0");
    Game->RunFor(0.5);
    Do("look 0 -89");
    Game->Step();
    for (int i = 0; i < 40 && Surface() - Feet() < depth; ++i) Strike();
    Game->RunFor(1.0);
    return Surface() - Feet();
  }
  // One strike of the tap tool: press, and wait out its cadence.
  void Strike() {
    Do("hold Shoot 0.05");
    Game->RunFor(0.4);
  }
};

TEST_F(ClimbOutTest, ALevelOnePitIsClimbedByCuttingSteps) {
  const float depth = DigPit(4.0f);
  ASSERT_GE(depth, 3.5f) << "the pit is not deep enough to need climbing";
  const float batteryAtBottom = Role().Battery();

  // Steps into the wall ahead (+z), each a stretch at eye height, then room over it, then a hop.
  Do("look 0 89");
  Game->Step();
  int cycles = 0;
  for (; cycles < 16 && Surface() - Feet() > 0.5f; ++cycles) {
    Strike();
    Strike();
    Do("look 0 35");  // up over the step
    Game->Step();
    Strike();
    Do("look 0 -35");
    Game->Step();
    Do("axis Vertical 1");
    Do("hold Jump 0.1");
    Game->RunFor(0.9);
    Do("axis Vertical 0");
    Game->RunFor(0.2);
  }
  EXPECT_LE(Surface() - Feet(), 0.5f) << "still " << Surface() - Feet() << " down after " << cycles << " steps";
  // Each metre of the climb costs a few strikes: the battery that dug the pit gets the player out.
  EXPECT_GT(Role().Battery(), batteryAtBottom - 40.0f);
  EXPECT_FALSE(Role().IsDeath());
}

TEST_F(ClimbOutTest, TheBotFliesOutOfAPitWithItsJetpack) {
  ASSERT_GE(DigPit(4.0f), 3.5f);
  Do("upgrade Jetpack");
  Do("look 0 0");
  Game->Step();
  Do("bot hold");
  // Whatever it set out to do, the pit's walls hold it until it digs up through them and flies.
  bool out = false;
  for (int i = 0; i < 60 * 30 && !out; ++i) {
    Game->Step();
    out = Surface() - Feet() < 0.5f;
  }
  EXPECT_TRUE(out) << "still " << Surface() - Feet() << " down";
  EXPECT_FALSE(Role().IsDeath());
  bool flew = false;
  for (const nlohmann::json& e : Events) flew = flew || (e.value("type", "") == "jetpack" && e.value("flying", false));
  EXPECT_TRUE(flew) << "out without the jetpack";
}

}  // namespace
