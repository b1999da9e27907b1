#pragma once
// Bot: the headless runner's autoplay. It plays the "Digging" scene the way a player does, with
// the player's controls only (the touch-controls kit's script source: axes, look, button
// presses; the panels through their buttons): it walks from the spawn to the edge of the ore
// field, digs a ramp down towards an ore it can reach, picks it up and any other it passes, goes
// on to the next while the bag has room and the battery lasts, walks back up its ramp to the
// sell desk, sells, buys what it can afford at the workbench (a battery refill first when the
// charge is low and a heal after a hurt, then upgrades, the jetpack first once its line is open,
// then a lamp), and saves at the save station. Then it goes down again. Underground it puts its
// lamps down along the way and throws its dynamite ahead where no ore would be lost; caught in a
// pit it cuts a stair out, or with a jetpack digs up through the roof and flies out. Adverts the
// host offers are watched for what they open: a locked line or item, and the respawn.
//
// It reads the world to decide (where the ores lie, what its rays see, what the role state
// holds), as a player reads the screen; every change it makes goes through the controls.
// Sighted, it knows no more than a person playing would: the stations, the lay of the ground, and
// the ores that came into view of the camera (OreSight), which it remembers. With nothing known
// worth the way it digs to find some: down a ramp from the stations' side to the depth where the
// best ores it saw lay (at first a few units under the lowest ground), then on along that depth,
// a new lane each trip, taking what shows in the walls.
//   game.Console().Execute("bot")          starts it (the runner's --bot)
//   game.Console().Execute("bot hold")     starts it buying no upgrades
//   game.Console().Execute("bot sight")    starts it sighted (with hold too: "bot sight hold")
// Main thread only; one per scene.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/debug_console.h"
#include "game/scenes/sight.h"

namespace engine {
class InputKit;
class Transform;
}  // namespace engine

namespace game {

class OreItem;
class RoleManager;
class ToolController;
class MoveController;

class Bot : public engine::Component {
public:
  // How the bot presses the panels' buttons: a console line such as "click SellPanel/m_SellBtn".
  // Returns false when the line could not run (no such command or widget).
  std::function<bool(std::string_view line)> RunCommand;
  engine::InputKit* m_Input = nullptr;
  // Off ("bot hold"): it keeps the levels it has, for measuring what a level earns.
  bool BuyUpgrades = true;
  // On: it knows only the ores it has seen (set before its first update).
  bool Sighted = false;

  void Update() override;
  void OnDestroy() override;

  enum class Phase { ChooseTarget, Travel, Collect, Return, Sell, Shop, Save };
  Phase CurrentPhase() const { return m_Phase; }
  static const char* PhaseName(Phase phase);
  int Trips() const { return m_Trips; }
  // The ore it is going for or striking at, if any.
  const OreItem* Target() const { return m_Target.Get(); }
  // Sighted: what it has seen; null otherwise.
  const OreSight* Sight() const { return m_Sight.get(); }
  // At a station's front, aiming at it or using its panel: a wait, not a stall.
  bool AtStation() const {
    return (m_Phase == Phase::Sell || m_Phase == Phase::Shop || m_Phase == Phase::Save) && m_Step >= 1;
  }

  // Registers "bot" (start) and "bot off" on console; the bot's button presses run through it.
  static void RegisterCommand(DebugConsole& console, engine::InputKit& kit);

private:
  struct Parts {
    engine::Transform* Body = nullptr;
    engine::Transform* Pivot = nullptr;
    engine::Transform* Eye = nullptr;
    RoleManager* Role = nullptr;
    ToolController* Tools = nullptr;
    MoveController* Move = nullptr;
  };
  bool Bind();
  glm::vec3 Feet() const;
  glm::vec3 EyePosition() const;
  float Yaw() const;
  float Pitch() const;
  // Feeds this frame's look so the aim passes through point next frame.
  void LookAt(glm::vec3 point);
  void Face(glm::vec3 point, float pitch);
  void Walk(float forward);
  void Tap(const char* button);
  void Release();
  // Jump held down this frame (the jetpack's flight once past its delay); let go when a frame
  // passes without it.
  void HoldJump() { m_WantJump = true; }
  void ApplyJump();
  // Once a frame, after the phase's work: the jump hold, and the drill let go when no strike
  // wanted it this frame.
  void ApplyInputs();
  bool HasJetpack() const;
  // A strike at point: aims and presses Shoot when the tool can strike. True when it pressed.
  bool StrikeAt(glm::vec3 point);
  // The first ground the eye's line to point meets, short of point (plus margin).
  bool Blocked(glm::vec3 point, float margin, glm::vec3* hit = nullptr) const;
  float GroundHeight(float x, float z) const;
  // Back up at the height of the undug ground.
  bool OnSurface(float below = 0.8f) const;
  bool OreInSight(const OreItem& ore) const;
  OreItem* NearbyOre() const;
  // The ore most worth its way from here (underway) or from the ramp line, with that way.
  OreItem* BestOre(bool underway, std::vector<glm::vec3>& path) const;
  // Whether it may know of ore: always, unless sighted and it has not seen it.
  bool Known(const OreItem& ore) const { return !m_Sight || m_Sight->Seen(&ore); }
  // Sighted, with nothing known to go for: a way dug to find ores (see the top). From the top a new
  // trip; underway, on along the way it was digging. True when it set out on one.
  bool Explore(bool underway);
  // The feet's height for the next way dug to find ores.
  float ExploreDepth(float surface) const;

  void ChooseTarget();
  void Travel(bool returning);
  // Places a lamp on the floor ahead when one is due (underground, away from the last one).
  // True while it is busy with it.
  bool PlaceLamp();
  // Throws a stick of dynamite down the way ahead when it has one and the blast would take no ore
  // (a blast destroys the ores in its reach), then waits out the fuse. True while busy with it.
  bool ThrowDynamite();
  // Broke and out of charge up top: the free money pack, through its advert. One step a frame.
  void WatchForMoney();
  // Time to go back up: the charge is down to what the climb from this depth would take.
  bool BatteryLow() const;
  void Collect();
  // Sighted, caught on the walk to a station for long (a hole dug before it): on to next without
  // it this time. True when it gave up.
  bool StationGivenUp(Phase next);
  void Sell();
  void Shop();
  void Save();
  void SetPhase(Phase phase);
  // Walks to the front of a station and presses Interact at it; true once its panel is open.
  bool UseStation(const char* name, const std::function<bool()>& panelOpen);
  // Plans the way from the current position (its feet) down to a spot beside ore.
  bool PlanTo(const OreItem& ore, glm::vec3 from, std::vector<glm::vec3>& path) const;
  bool Click(const std::string& widget);
  // Digs a stair up to the surface from here, where the way down cannot be climbed back.
  void Climb();
  // With a jetpack: straight up through the roof, then over to solid ground.
  void FlyOut();
  glm::vec2 ClimbDirection(glm::vec3 feet);
  // No ground ahead of the knees that way for a few units: standing in a trench running that way.
  bool OpenTowards(glm::vec3 feet, glm::vec2 way) const;
  // Keeps a spot of a way dug down in mind, for the stairs up.
  void Remember(glm::vec3 feet);
  // Along the field's edge: +1 or -1 on x, the side with more undug rock before the next way down.
  float FreerSide(glm::vec3 feet) const;
  // A station walk caught on a lip: one step cut (or one flight) towards the stand, then on.
  void StartStepTowards(glm::vec3 stand);
  // Out (or one step done): back to what the climb interrupted.
  void EndClimb();

  Parts m_Parts;
  Phase m_Phase = Phase::ChooseTarget;
  std::vector<glm::vec3> m_Path;   // feet positions still ahead
  std::vector<glm::vec3> m_Trail;  // every feet position reached this trip, the way back
  std::vector<glm::vec3> m_Dug;    // the spots of every trip's way down, oldest first
  engine::Ref<OreItem> m_Target;
  std::vector<const OreItem*> m_GivenUp;
  int m_Trips = 0;
  bool m_ShootDown = false;
  const char* m_Pressed = nullptr;  // a button pressed, released after m_PressFrames frames
  int m_PressFrames = 0;
  float m_PhaseTime = 0.0f;
  float m_TripTime = 0.0f;
  float m_NextChoice = 0.0f;
  float m_ReportTime = 0.0f;
  float m_HopWait = 0.0f;
  bool m_Climbing = false;  // digging a stair up instead of walking the way down back
  int m_ClimbStep = 0;
  float m_ClimbAlong = 0.0f;  // along the field's edge: +1 or -1 on x, 0 not yet
  float m_ClimbTime = 0.0f;
  float m_ClimbExit = 0.0f;     // walked on out of the top of the stair
  int m_ClimbFails = 0;         // hops in a row that gained nothing
  int m_ClimbTurns = 0;         // stalls in a row of the stair up, each turning its way
  bool m_FloorCut = false;      // the floor ahead was cut once for the current spot
  float m_FloorCutTime = 0.0f;  // still cutting it
  int m_TripSnags = 0;          // times this trip was caught on its way down
  float m_FlownSlope = 1.2f;    // the steepest fall per unit across of a way down it flies back up
  glm::vec3 m_ClimbFrom{0.0f};
  Phase m_ResumePhase = Phase::Return;  // what a stair dug out of a station walk goes back to
  float m_StuckTime = 0.0f;             // since the last headway towards the next spot
  float m_BestAcross = 1e9f;            // the closest it came to the next spot, across
  glm::vec3 m_LastFeet{0.0f};
  glm::vec3 m_StillAt{0.0f};  // where the current stretch on one spot began
  float m_StillTime = 0.0f;
  int m_Strikes = 0;
  int m_Step = 0;              // progress inside the station phases
  bool m_YardEntered = false;  // walking to a station: through the yard's mouth already
  int m_LampStep = 0;
  int m_ThrowStep = 0;
  int m_PackStep = 0;  // watching the free money pack's advert, 0 when not
  float m_PackWait = 0.0f;
  float m_ThrowWait = 0.0f;
  glm::vec3 m_ThrowAt{0.0f};
  bool m_WantJump = false;
  bool m_WantShoot = false;
  float m_DrillHeld = 0.0f;  // of the current burst of the drill
  float m_DrillRest = 0.0f;  // until the next burst
  bool m_JumpHeld = false;
  bool m_StepOnce = false;       // the climb is one step towards m_StepToward, not all the way up
  glm::vec2 m_StepToward{0.0f};  // flat direction of that step
  glm::vec2 m_OutWay{0.0f};      // flown out of a shaft's top: the way on to solid ground
  bool m_HasLastLamp = false;
  glm::vec3 m_LastLampAt{0.0f};
  std::unique_ptr<OreSight> m_Sight;
  bool m_Exploring = false;              // on a way dug to find ores, none known to go for
  std::vector<glm::vec3> m_ResumePath;   // the way back still ahead, while a step up is cut
  int m_StepUps = 0;                     // steps cut on this trip's way back
  float m_StationTime = 0.0f;            // walking to the station this visit is at
  std::vector<glm::vec3> m_ExploreLegs;  // the corners of that way still ahead, its end last
  int m_ExploreTrips = 0;
  float m_ExploreY = 0.0f;        // the feet's height of the last way dug to find ores
  float m_ExploreDeepest = 0.0f;  // and of the deepest such way
  float m_NextLook = 0.0f;        // underway on such a way: when it next weighs the ores it saw
};

}  // namespace game
