#include "game/scenes/bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/core/det_math.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input_kit.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/ore_item.h"
#include "game/core/role_manager.h"
#include "game/player/dig_tool.h"
#include "game/player/dynamite_charge.h"
#include "game/player/move_controller.h"
#include "game/player/tool_controller.h"
#include "game/scenes/control_commands.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_layers.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/terrain_host.h"
#include "game/scenes/tuning.h"
#include "game/ui/recharge_panel.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/upgrade_item.h"
#include "game/ui/workbench_panel.h"
#include "game/world/ore_manager.h"

namespace game {
namespace {

constexpr float FeetBelowCentre = layout::PlayerHeight * 0.5f;
constexpr float EyeAboveFeet = FeetBelowCentre + layout::EyeHeight;
// Ramps fall at most this much per unit across: well inside what the capsule walks up.
constexpr float RampSlope = 0.55f;
// With a jetpack the way back up is flown, so the way down may fall as steeply as this.
constexpr float FlownRampSlope = 1.2f;
// Once nothing is left in reach of the ramps it digs, the ramps that fly back up go steeper by this
// much, up to nearly a shaft: the deep ores lie beyond what the field's edge leaves room for.
constexpr float FlownSlopeStep = 0.4f;
constexpr float SteepestFlownSlope = 4.0f;
constexpr float WaypointSpacing = 0.7f;
// Ramps start no nearer the stations than this line at the near edge of the ore field, and all
// run straight away from the stations, so the walk between a ramp and the stations does not
// cross another ramp's way down.
constexpr float RampStartZ = -23.0f;
// A stair dug up towards the stations turns along the field this far short of its edge.
constexpr float ClimbTurnZ = RampStartZ + 4.0f;
// Half the width of the ground a stair may run along, either side of the middle line.
constexpr float FieldHalfWidth = 30.0f;
// Open ground this far ahead at knee height: a trench, not rock to cut a stair into.
constexpr float TrenchLength = 2.5f;
// Spots of the ways dug down that it keeps in mind, all trips together.
constexpr std::size_t MaxDugSpots = 8000;
// Where the bot stands to pick up an ore: this far across from it and below it.
constexpr float OreStandOff = 1.1f;
constexpr float OreStandBelow = 1.3f;
constexpr int MaxStrikesPerOre = 30;
constexpr int MaxStrikesPerSpot = 30;
// Ores below about chest height are left for later: striking down at them would dig a pit into
// the floor the way back runs over.
constexpr float MinOreHeight = 0.6f;
// Strikes to clear one stretch of a stair up before trying the hop anyway.
constexpr int MaxClimbStrikes = 12;
// Seconds walked on off the top of a stair dug up to the surface.
constexpr float ClimbExitTime = 0.5f;
// Quarter turns of a stair's way from the first one, for each stall in a row.
constexpr int ClimbQuarters[] = {0, 1, 0, 3};
// A trip ends at this battery fraction (the walk back costs nothing, digging on the way does).
// With a jetpack the climb's own cost (a flight) is small and counted apart, so less is kept back.
constexpr float ReturnBattery = 0.4f;
constexpr float FlownReturnBattery = 0.25f;
// Without the money for a refill (back from the dead with a fifth of a charge and nothing to pay
// with), the margin over the climb's own cost is all it keeps back: waiting would earn nothing.
constexpr float BrokeReturnBattery = 0.02f;
constexpr float RefillBattery = 0.7f;
constexpr float TripTimeLimit = 170.0f;
// Seconds on one spot (away from a station) before it takes itself for caught.
constexpr float StillLimit = 4.5f;
// Lamps go down along the way underground, one every this many units.
constexpr float LampSpacing = 7.0f;
// A stick of dynamite is thrown this many spots down the way, where the way still runs on that far
// and no ore lies within the blast's reach plus a margin (the charge may roll on a little).
constexpr std::size_t ThrowAhead = 4;
constexpr float BlastMargin = 1.5f;
// ... and only this deep below the undug surface, with at least this fraction of the charge left.
constexpr float ThrowDepth = 6.0f;
constexpr float ThrowBattery = 0.5f;
// Without a jetpack the bot goes for no ore deeper than this below the undug surface.
constexpr float MaxDepthOnFoot = 11.0f;
constexpr float FootDepthPerLevel = 3.0f;
// A drill is held for this long a strike, then let go until a tap tool's next strike would come.
constexpr float DrillBurst = 0.1f;
constexpr float DrillRestTime = 0.25f;
// A hurt player heals at the workbench below this many hit points: hit points are lost only to
// falls and magma, so a scratch is not worth money the battery or an upgrade could have.
constexpr float HealBelow = 50.0f;
// Prices of the shop's fixed-price items.
constexpr int LampPrice = 25;
constexpr int DynamitePrice = 100;
// Seconds of strikes at the floor just ahead, for a body caught on the lip of the way down, after
// this many seconds on one spot.
constexpr float FloorCutTime = 1.2f;
constexpr float FloorCutAfter = 2.5f;
// A trip caught on its way this many times walks back up the way it came.
constexpr int MaxTripSnags = 2;
// Sighted, the ways dug to find ores: each trip's runs straight away from the stations along its
// own lane (x), these in turn, down a ramp to its depth and on to the far side of the ore field.
// None runs straight out of the yard's mouth: a stair dug up out of one would come up in the yard.
constexpr float ExploreLanes[] = {6.0f, -6.0f, 12.0f, -12.0f, 18.0f, -18.0f, 9.0f, -9.0f, 15.0f, -15.0f, 21.0f, -21.0f};
constexpr float ExploreEndZ = 22.0f;
// At the far end the way turns this far over along x and comes back level to this line.
constexpr float ExploreTurnOver = 3.0f;
constexpr float ExploreBackZ = RampStartZ + 4.0f;
// The first such way runs this far under the ore field's top (just under the lowest ground), feet
// height; each after it this much deeper, as far down as the feet may go.
constexpr float FirstExploreBelow = 2.0f;
constexpr float ExploreDeeper = 2.0f;
// A seam is worked with the ores at chest height: the feet this far under the ores seen.
constexpr float SeamBelowOres = 1.2f;
// Underway on such a way, the ores seen are weighed this often, seconds.
constexpr float LookInterval = 0.5f;
// Caught on its way, sighted: the ores seen this close to where it is caught are given up too.
constexpr float SnagClear = 3.0f;
// Caught with no headway, sighted: an ore seen this close to the knees ahead is taken.
constexpr float BlockingOreReach = 1.3f;
// Steps cut on one trip's way back, sighted, before it digs a whole stair up instead.
constexpr int MaxStepUps = 4;
// Seconds at one station's walk (caught in a hole before it, again and again) before it goes on
// without that station this time.
constexpr float StationGiveUp = 45.0f;

// Widgets of the panels the bot presses.
constexpr const char* SellButton = "SellPanel/m_SellBtn";
constexpr const char* SellClose = "SellPanel/m_CloseBtn";
constexpr const char* WorkbenchClose = "WorkbenchPanel/m_CloseBtn";
constexpr const char* BatteryBuy = "WorkbenchPanel/BatteryItem/m_BuyBtn";
constexpr const char* LampBuy = "WorkbenchPanel/LampItem/m_BuyBtn";
constexpr const char* HealthBuy = "WorkbenchPanel/HealthItem/m_BuyBtn";
constexpr const char* DynamiteBuy = "WorkbenchPanel/DynamiteItem/m_BuyBtn";
constexpr const char* UpgradeLines[] = {"WorkbenchPanel/ShovelLine", "WorkbenchPanel/InventoryLine",
                                        "WorkbenchPanel/BatteryLine", "WorkbenchPanel/JetpackLine"};
// The free money pack: a rewarded advert, the way back into the game with no money and no charge.
constexpr const char* RechargeOpen = "HudPanel/m_RechargeBtn";
constexpr const char* FreePack = "RechargePanel/Pack0/m_BuyBtn";
constexpr const char* RechargeClose = "RechargePanel/m_CloseBtn";
// Seconds it waits for the free pack's money before it looks round again.
constexpr float PackWaitLimit = 15.0f;
constexpr const char* SaveYes = "SaveGamePanel/m_YesBtn";
constexpr const char* UpgradeButtons[] = {
    "WorkbenchPanel/ShovelLine/m_UpgradeBtn", "WorkbenchPanel/InventoryLine/m_UpgradeBtn",
    "WorkbenchPanel/BatteryLine/m_UpgradeBtn", "WorkbenchPanel/JetpackLine/m_UpgradeBtn"};
constexpr const char* RespawnButton = "DeathPanel/m_RespawnBtn";
constexpr const char* JetpackUpgrade = "WorkbenchPanel/JetpackLine/m_UpgradeBtn";
// Locked lines and items, in the order the bot opens them with an advert: one a visit, since an
// advert asked for while another shows replaces the reward waiting for it. The jetpack first (a
// pit stops being a trap), then dynamite (the unlock gives a stick), then the battery line.
constexpr const char* UnlockButtons[] = {"WorkbenchPanel/JetpackLine/m_UnlockBtn",
                                         "WorkbenchPanel/DynamiteItem/m_UnlockBtn",
                                         "WorkbenchPanel/BatteryLine/m_UnlockBtn"};

float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees - 180.0f;
}

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

// The charge one strike costs: a tap tool's per strike, a drill's for one burst of it.
float ReturnFraction(const RoleManager& role) {
  if (role.Money() <= 0) return BrokeReturnBattery;
  return role.HasJetpack() ? FlownReturnBattery : ReturnBattery;
}

float SlopeFor(const RoleManager& role) { return role.HasJetpack() ? FlownRampSlope : RampSlope; }

// The price of the cheapest next level on the workbench's open lines, as their price texts show
// it; 0 when every line is at its top.
int CheapestUpgrade() {
  engine::Engine* engine = engine::Engine::TryGet();
  if (!engine) return 0;
  int cheapest = 0;
  for (const char* line : UpgradeLines) {
    engine::GameObject* object = engine::ui::FindWidgetObject(*engine, line);
    const UpgradeItem* item = object ? object->GetComponent<UpgradeItem>() : nullptr;
    if (!item || item->UnlockButtonShown() || item->Level() >= UpgradeItem::MaxLevel) continue;
    const std::size_t index = static_cast<std::size_t>(item->Level() - 1);
    if (index >= item->m_Prices.size()) continue;
    const int price = item->m_Prices[index];
    if (cheapest == 0 || price < cheapest) cheapest = price;
  }
  return cheapest;
}

float StrikeCost(const DigTool& tool) { return tool.IsDrill() ? tool.BatteryCost() * DrillBurst : tool.BatteryCost(); }

engine::GameObject* FindObject(const char* name) {
  engine::Scene* scene = engine::Engine::Get().ActiveScene();
  return scene ? scene->FindObject(name) : nullptr;
}

}  // namespace

const char* Bot::PhaseName(Phase phase) {
  switch (phase) {
    case Phase::ChooseTarget:
      return "ChooseTarget";
    case Phase::Travel:
      return "Travel";
    case Phase::Collect:
      return "Collect";
    case Phase::Return:
      return "Return";
    case Phase::Sell:
      return "Sell";
    case Phase::Shop:
      return "Shop";
    case Phase::Save:
      return "Save";
  }
  return "?";
}

void Bot::RegisterCommand(DebugConsole& console, engine::InputKit& kit) {
  DebugConsole* c = &console;
  engine::InputKit* k = &kit;
  console.Register("bot", [c, k](const std::vector<std::string>& args) -> ConsoleResult {
    engine::Engine& engine = engine::Engine::Get();
    engine::Scene* scene = engine.ActiveScene();
    if (!scene || !scene->FindObject(names::Player)) return {false, "no game is running"};
    engine::GameObject* existing = scene->FindObject("Bot");
    if (args.size() == 2 && args[1] == "off") {
      if (existing) engine.Destroy(existing);
      return {true, "bot stopped"};
    }
    bool hold = false, sight = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "hold" && !hold)
        hold = true;
      else if (args[i] == "sight" && !sight)
        sight = true;
      else
        return {false, "usage: bot [off|hold|sight|sight hold]"};
    }
    if (existing) return {true, "bot already running"};
    Bot* bot = scene->CreateObject("Bot")->AddComponent<Bot>();
    bot->BuyUpgrades = !hold;
    bot->Sighted = sight;
    bot->m_Input = k;
    bot->RunCommand = [c](std::string_view line) { return c->Execute(line).Ok; };
    return {true, "bot started"};
  });
}

bool Bot::Bind() {
  if (m_Parts.Role) return true;
  engine::GameObject* player = FindObject(names::Player);
  if (!player || !m_Input) return false;
  m_Parts.Body = &player->GetTransform();
  m_Parts.Role = player->GetComponent<RoleManager>();
  m_Parts.Tools = player->GetComponent<ToolController>();
  m_Parts.Move = player->GetComponent<MoveController>();
  if (!m_Parts.Role || !m_Parts.Tools || !m_Parts.Move || !m_Parts.Tools->m_Camera) return false;
  m_Parts.Pivot = m_Parts.Move->m_CameraPivot.Get();
  m_Parts.Eye = &m_Parts.Tools->m_Camera->GetTransform();
  if (Sighted && !m_Sight) m_Sight = std::make_unique<OreSight>(Tuning::Load().Sight);
  return m_Parts.Pivot != nullptr;
}

void Bot::OnDestroy() {
  if (!m_Input) return;
  Release();
  m_Input->ScriptRelease(GameConfig::InputShoot);
  if (m_JumpHeld) m_Input->ScriptRelease("Jump");
  m_Input->ScriptAxis("Vertical", 0.0f);
  m_Input->ScriptAxis("Horizontal", 0.0f);
}

glm::vec3 Bot::Feet() const { return m_Parts.Body->Position() - glm::vec3(0.0f, FeetBelowCentre, 0.0f); }
glm::vec3 Bot::EyePosition() const { return m_Parts.Eye->Position(); }
float Bot::Yaw() const { return m_Parts.Body->EulerAngles().y; }
float Bot::Pitch() const { return Wrap180(m_Parts.Pivot->LocalEulerAngles().x); }

void Bot::LookAt(glm::vec3 point) {
  const glm::vec3 d = point - EyePosition();
  const float len = glm::length(d);
  if (len < 1e-4f) return;
  const float yaw = glm::degrees(engine::DetMath::Atan2(d.x, d.z));
  const float pitch = -glm::degrees(engine::DetMath::Asin(std::clamp(d.y / len, -1.0f, 1.0f)));
  const glm::vec2 turn{Wrap180(yaw - Yaw()), -(pitch - Pitch())};
  if (glm::length(turn) > 1e-3f) m_Input->ScriptLook(LookInputFor(turn, engine::Engine::Get().Time().DeltaTime()));
}

void Bot::Face(glm::vec3 point, float pitch) {
  const glm::vec3 d = point - EyePosition();
  const float yaw = std::fabs(d.x) + std::fabs(d.z) > 1e-4f ? glm::degrees(engine::DetMath::Atan2(d.x, d.z)) : Yaw();
  const glm::vec2 turn{Wrap180(yaw - Yaw()), -(pitch - Pitch())};
  if (glm::length(turn) > 1e-3f) m_Input->ScriptLook(LookInputFor(turn, engine::Engine::Get().Time().DeltaTime()));
}

void Bot::Walk(float forward) { m_Input->ScriptAxis("Vertical", forward); }

void Bot::Tap(const char* button) {
  m_Input->ScriptPress(button);
  m_Pressed = button;
  // Jump is read by the physics steps, which a single 60 Hz frame may fall between. With a
  // jetpack the jump pushes only while held, so a hop holds it for the whole push (0.15 s, short
  // of the jetpack's 0.2 s delay).
  if (std::string_view(button) == "Jump")
    m_PressFrames = HasJetpack() ? 9 : 3;
  else
    m_PressFrames = 1;
}

bool Bot::HasJetpack() const { return m_Parts.Role && m_Parts.Role->HasJetpack(); }

void Bot::ApplyInputs() {
  if (m_ShootDown && !m_WantShoot) {
    m_Input->ScriptRelease(GameConfig::InputShoot);
    m_ShootDown = false;
  }
  m_WantShoot = false;
  ApplyJump();
}

void Bot::ApplyJump() {
  if (m_WantJump != m_JumpHeld) {
    if (m_WantJump)
      m_Input->ScriptPress("Jump");
    else
      m_Input->ScriptRelease("Jump");
    m_JumpHeld = m_WantJump;
  }
  m_WantJump = false;
}

void Bot::Release() {
  // The button stays up for one whole frame before the next press: let go and pressed again in
  // one frame, it would read as held on, and no press would register.
  if (!m_Pressed) return;
  if (m_PressFrames > 0 && --m_PressFrames == 0) {
    m_Input->ScriptRelease(m_Pressed);
    return;
  }
  if (m_PressFrames <= 0) m_Pressed = nullptr;
}

bool Bot::StrikeAt(glm::vec3 point) {
  LookAt(point);
  DigTool* tool = m_Parts.Tools->CurrentDigTool();
  if (!tool) return false;
  if (tool->IsDrill()) {
    // The drill bites every frame it is held, so it is run in bursts at a tap tool's cadence:
    // each burst a strike, and the digging goes where the bot means it to, not on into the floor
    // a walk passes over. It stops in the first frame without a strike.
    if (m_DrillRest > 0.0f) return false;
    if (!m_ShootDown) m_Input->ScriptPress(GameConfig::InputShoot);
    m_ShootDown = true;
    m_WantShoot = true;
    m_DrillHeld += engine::Engine::Get().Time().DeltaTime();
    if (m_DrillHeld >= DrillBurst) {
      m_DrillHeld = 0.0f;
      m_DrillRest = DrillRestTime;
      ++m_Strikes;
    }
    return true;
  }
  if (!tool->IsReady() || m_Pressed) return false;
  Tap(GameConfig::InputShoot);
  ++m_Strikes;
  return true;
}

bool Bot::Blocked(glm::vec3 point, float margin, glm::vec3* hit) const {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  if (!physics) return false;
  const glm::vec3 eye = EyePosition();
  const glm::vec3 d = point - eye;
  const float len = glm::length(d);
  if (len < 1e-3f) return false;
  std::optional<engine::RaycastHit> h = physics->Raycast(eye, d, len + margin, engine::LayerBit(layers::Ground));
  if (!h) return false;
  if (hit) *hit = h->Point;
  return true;
}

bool Bot::OnSurface(float below) const {
  // Up at the height of the undug ground here (not at the bottom of a pit open to the sky).
  const glm::vec3 feet = Feet();
  if (engine::GameObject* terrain = FindObject(names::Terrain))
    if (const TerrainHost* host = terrain->GetComponent<TerrainHost>())
      return feet.y > host->Generator().SurfaceHeight(feet.x, feet.z) - below;
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  return !physics ||
         !physics->Raycast(EyePosition(), {0.0f, 1.0f, 0.0f}, 60.0f, engine::LayerBit(layers::Ground)).has_value();
}

float Bot::GroundHeight(float x, float z) const {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  if (!physics) return 0.0f;
  std::optional<engine::RaycastHit> h =
      physics->Raycast({x, 40.0f, z}, {0.0f, -1.0f, 0.0f}, 100.0f, engine::LayerBit(layers::Ground));
  return h ? h->Point.y : 0.0f;
}

bool Bot::OreInSight(const OreItem& ore) const {
  const glm::vec3 p = ore.GetTransform().Position();
  const glm::vec3 eye = EyePosition();
  const glm::vec3 toEye = eye - p;
  const float distance = glm::length(toEye);
  if (distance < 1e-4f) return true;
  const glm::vec3 target = p + toEye / distance * ore.Size() * 0.25f;
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  return physics && !physics->Raycast(eye, target - eye, glm::length(target - eye), layers::AimMask);
}

OreItem* Bot::NearbyOre() const {
  const DigTool* tool = m_Parts.Tools->CurrentDigTool();
  if (!tool || !OreManager::Exists()) return nullptr;
  const float reach = tool->Reach() - 0.3f;
  const glm::vec3 eye = EyePosition();
  const float lowest = Feet().y + MinOreHeight;
  for (engine::Transform* child : OreManager::Inst().GetTransform().Children()) {
    engine::GameObject& o = child->Owner();
    if (!o.ActiveSelf() || o.IsDestroyPending()) continue;
    if (glm::distance(child->Position(), eye) > reach || child->Position().y < lowest) continue;
    OreItem* ore = o.GetComponent<OreItem>();
    if (ore && Known(*ore) && std::find(m_GivenUp.begin(), m_GivenUp.end(), ore) == m_GivenUp.end()) return ore;
  }
  return nullptr;
}

void Bot::SetPhase(Phase phase) {
  if (phase != m_Phase) BURRAK_TRACE("bot", {{"phase", PhaseName(phase)}, {"trip", m_Trips}});
  m_Phase = phase;
  m_PhaseTime = 0.0f;
  m_StuckTime = 0.0f;
  m_BestAcross = 1e9f;
  m_Strikes = 0;
  m_Step = 0;
  m_NextChoice = 0.0f;
  Walk(0.0f);
  if (m_ShootDown) m_Input->ScriptRelease(GameConfig::InputShoot);
  m_ShootDown = false;
}

bool Bot::PlanTo(const OreItem& ore, glm::vec3 from, std::vector<glm::vec3>& path) const {
  const glm::vec3 o = ore.GetTransform().Position();
  glm::vec2 away = Flat(from) - Flat(o);
  away = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec2(0.0f, -1.0f);
  const glm::vec3 stand{o.x + away.x * OreStandOff, o.y - OreStandBelow, o.z + away.y * OreStandOff};
  const float across = glm::length(Flat(stand) - Flat(from));
  const float down = from.y - stand.y;
  // Where the field's edge leaves no room for a ramp's usual fall, one that flies back up may go
  // down as steeply as the field worked out so far has made it dare.
  const float slope = HasJetpack() ? m_FlownSlope : RampSlope;
  if (std::fabs(down) > across * slope + 0.3f) return false;
  const int steps = std::max(1, static_cast<int>(std::ceil(across / WaypointSpacing)));
  for (int i = 1; i <= steps; ++i)
    path.push_back(glm::mix(from, stand, static_cast<float>(i) / static_cast<float>(steps)));
  return true;
}

OreItem* Bot::BestOre(bool underway, std::vector<glm::vec3>& bestPath) const {
  // The cheapest ore to reach for its price, from here (in a trip) or from the ramp line.
  RoleManager& role = *m_Parts.Role;
  const DigTool* tool = m_Parts.Tools->CurrentDigTool();
  if (!OreManager::Exists() || !tool) return nullptr;
  const glm::vec3 feet = Feet();
  // A better tool cuts a stair out for less: it may go deeper on foot.
  const float footDepth = MaxDepthOnFoot + FootDepthPerLevel * static_cast<float>(role.ShovelLevel() - 1);
  std::function<float(float, float)> surfaceAt;
  if (engine::GameObject* terrain = FindObject(names::Terrain))
    if (const TerrainHost* host = terrain->GetComponent<TerrainHost>())
      surfaceAt = [host](float x, float z) { return host->Generator().SurfaceHeight(x, z); };
  float best = -1.0f;
  OreItem* bestOre = nullptr;
  for (engine::Transform* child : OreManager::Inst().GetTransform().Children()) {
    engine::GameObject& o = child->Owner();
    if (!o.ActiveSelf() || o.IsDestroyPending()) continue;
    OreItem* ore = o.GetComponent<OreItem>();
    if (!ore || !Known(*ore) || std::find(m_GivenUp.begin(), m_GivenUp.end(), ore) != m_GivenUp.end()) continue;
    const glm::vec3 p = child->Position();
    // On foot, nothing deeper than a stair up gets out of cheaply: the deep ores wait for the
    // jetpack.
    if (!HasJetpack() && surfaceAt && surfaceAt(p.x, p.z) - p.y > footDepth) continue;
    std::vector<glm::vec3> path;
    glm::vec3 from = feet;
    if (!underway) {
      // The ramp runs straight towards the ore from the stations' side, starting as far out as
      // its slope needs (never nearer the stations than the field's edge).
      if (p.z < RampStartZ + 1.5f) continue;
      const float standY = p.y - OreStandBelow;
      float z = std::max(RampStartZ, p.z - OreStandOff - 2.0f);
      for (int pass = 0; pass < 2; ++pass)
        z = std::max(RampStartZ, p.z - OreStandOff - (GroundHeight(p.x, z) - standY) / (SlopeFor(role) * 0.9f));
      from = {p.x, GroundHeight(p.x, z), z};
      // Out of the yard by its mouth: the stations stand beside the way.
      if (feet.z < layout::YardMouth.z - 0.5f)
        path.push_back(
            {layout::YardMouth.x, GroundHeight(layout::YardMouth.x, layout::YardMouth.z), layout::YardMouth.z});
      path.push_back(from);
    } else if (glm::length(Flat(p) - Flat(feet)) > 12.0f) {
      continue;
    }
    if (!PlanTo(*ore, from, path)) continue;
    // The walk to the ramp's top costs nothing; about three strikes dig a unit of new tunnel.
    // (The walk may go by the yard's mouth: every spot up to the ramp's top is walked, not dug.)
    const std::size_t rampTop =
        underway ? 0 : static_cast<std::size_t>(std::find(path.begin(), path.end(), from) - path.begin());
    float walk = 0.0f;
    for (std::size_t i = 0; !underway && i <= rampTop && i < path.size(); ++i)
      walk += glm::length(Flat(path[i]) - Flat(i == 0 ? feet : path[i - 1]));
    float dug = 0.0f;
    for (std::size_t i = underway ? 0 : rampTop + 1; i < path.size(); ++i)
      dug += glm::distance(i == 0 ? feet : path[i - 1], path[i]);
    const float length = walk + dug;
    const float cost = dug * 3.0f * StrikeCost(*tool);
    if (cost > role.Battery() - role.MaxBattery() * ReturnFraction(role)) continue;
    const float score = static_cast<float>(GameConfig::OrePrice(ore->GetOreType())) / (length + 4.0f);
    if (score > best) {
      best = score;
      bestOre = ore;
      bestPath = std::move(path);
    }
  }
  return bestOre;
}

void Bot::ChooseTarget() {
  RoleManager& role = *m_Parts.Role;
  const DigTool* tool = m_Parts.Tools->CurrentDigTool();
  const bool full = role.BagCount() >= role.BagCapacity();
  const bool low = BatteryLow();
  const bool underway = !m_Trail.empty();
  if (underway && (full || low || m_TripTime > TripTimeLimit)) {
    SetPhase(Phase::Return);
    m_Path.assign(m_Trail.rbegin(), m_Trail.rend());
    m_Climbing = false;
    return;
  }
  if (!underway && role.Battery() < role.MaxBattery() * RefillBattery && role.Money() > 0) {
    // Back from the dead or from a long trip: a refill at the workbench first.
    SetPhase(Phase::Shop);
    return;
  }
  if (m_PackStep > 0) {
    WatchForMoney();
    return;
  }
  if (!OreManager::Exists() || !tool || m_PhaseTime < m_NextChoice) return;
  std::vector<glm::vec3> bestPath;
  OreItem* bestOre = BestOre(underway, bestPath);
  if (!bestOre && m_Sight && Explore(underway)) return;
  if (!bestOre) {
    m_NextChoice = m_PhaseTime + 0.5f;  // nothing in reach now; look again in a while
    if (!underway && role.Money() <= 0 && role.Battery() < role.MaxBattery() * RefillBattery) {
      // No money for a refill and too little charge to reach any ore: the free money pack's
      // advert is the way back into the game.
      m_PackStep = 1;
      return;
    }
    if (!underway && role.Battery() >= role.MaxBattery() * RefillBattery) {
      // Up top with the charge for a trip and nothing to go for: the ores given up are tried
      // again, and with the jetpack the ramps may go steeper.
      m_GivenUp.clear();
      if (HasJetpack() && m_FlownSlope < SteepestFlownSlope) {
        m_FlownSlope = std::min(SteepestFlownSlope, m_FlownSlope + FlownSlopeStep);
        BURRAK_TRACE("bot", {{"slope", m_FlownSlope}});
      }
    }
    if (underway) {
      SetPhase(Phase::Return);
      m_Path.assign(m_Trail.rbegin(), m_Trail.rend());
      m_Climbing = false;
    }
    return;
  }
  if (!underway) {
    ++m_Trips;
    m_TripTime = 0.0f;
    m_ClimbTurns = 0;
    m_TripSnags = 0;
    m_StepUps = 0;
    m_ExploreLegs.clear();
  }
  m_Exploring = false;
  m_Target = bestOre;
  m_Path = std::move(bestPath);
  if (!underway) m_Trail.push_back(Feet());
  SetPhase(Phase::Travel);
}

float Bot::ExploreDepth(float surface) const {
  // Where the best ores it has seen lay, among those it may go down to; with none seen, a few
  // units under the lowest ground at first, deeper each time a way met nothing worth it.
  const RoleManager& role = *m_Parts.Role;
  const float footDepth = MaxDepthOnFoot + FootDepthPerLevel * static_cast<float>(role.ShovelLevel() - 1);
  const float lowest = HasJetpack() ? layout::OreFieldTop - 150.0f : surface - footDepth;
  std::array<int, OreTypeCount> seen{};
  std::array<float, OreTypeCount> heights{};
  for (const OreSight::Sighting& s : m_Sight->Sightings()) {
    if (s.At.y - SeamBelowOres < lowest) continue;
    const auto k = static_cast<std::size_t>(s.Type);
    ++seen[k];
    heights[k] += s.At.y;
  }
  float best = 0.0f;
  float y = 0.0f;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (seen[k] == 0) continue;
    // The price, and more for a seam than for one ore on its own.
    const float value = static_cast<float>(GameConfig::OrePrice(static_cast<OreType>(k))) *
                        std::sqrt(static_cast<float>(std::min(seen[k], 9)));
    if (value > best) {
      best = value;
      y = heights[k] / static_cast<float>(seen[k]) - SeamBelowOres;
    }
  }
  // Deeper every other trip while the feet may go deeper (what lies deeper pays more), the seam of
  // the best ores it saw in between; at once there where it saw better ores deeper still.
  const float first = layout::OreFieldTop - FirstExploreBelow;
  const float next = m_ExploreTrips == 0 ? first : m_ExploreDeepest - ExploreDeeper;
  if (best > 0.0f && (y < next || next < lowest || m_ExploreTrips % 2 == 1)) return y;
  return next < lowest ? first : next;
}

bool Bot::Explore(bool underway) {
  const RoleManager& role = *m_Parts.Role;
  const glm::vec3 feet = Feet();
  m_Exploring = false;
  // A straight stretch of way to point, spot by spot.
  auto stretch = [this](glm::vec3 from, glm::vec3 to) {
    const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(Flat(to) - Flat(from)) / WaypointSpacing)));
    for (int i = 1; i <= steps; ++i)
      m_Path.push_back(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
  };
  if (underway) {
    // On along the way it was digging, once what it went for off it is taken: to the corner
    // ahead, then round the rest.
    while (!m_ExploreLegs.empty() && glm::length(Flat(m_ExploreLegs.front()) - Flat(feet)) < 1.0f)
      m_ExploreLegs.erase(m_ExploreLegs.begin());
    if (m_ExploreLegs.empty()) return false;
    const glm::vec3 next = m_ExploreLegs.front();
    if (std::fabs(feet.y - next.y) > glm::length(Flat(next) - Flat(feet)) * SlopeFor(role) + 0.3f) return false;
    m_Path.clear();
    glm::vec3 from = feet;
    for (const glm::vec3& leg : m_ExploreLegs) {
      stretch(from, leg);
      from = leg;
    }
    m_Exploring = true;
    SetPhase(Phase::Travel);
    return true;
  }
  if (role.Battery() < role.MaxBattery() * RefillBattery) return false;
  // A new lane each trip, straight away from the stations: down a ramp from the field's edge to
  // the depth, level to the far side, a few units over, and level back.
  const std::size_t lanes = std::size(ExploreLanes);
  const float x = ExploreLanes[static_cast<std::size_t>(m_ExploreTrips) % lanes];
  const float topY = GroundHeight(x, RampStartZ);
  float surface = topY;
  if (engine::GameObject* terrain = FindObject(names::Terrain))
    if (const TerrainHost* host = terrain->GetComponent<TerrainHost>())
      surface = host->Generator().SurfaceHeight(x, RampStartZ);
  const float y = std::min(ExploreDepth(surface), topY - 1.0f);
  const float slope = SlopeFor(role) * 0.9f;
  const float bottomZ = std::min(ExploreEndZ - 2.0f, RampStartZ + (topY - y) / slope);
  const glm::vec3 top{x, topY, RampStartZ};
  const float over = x > 0.0f ? -ExploreTurnOver : ExploreTurnOver;
  m_ExploreLegs = {{x, y, bottomZ}, {x, y, ExploreEndZ}, {x + over, y, ExploreEndZ}, {x + over, y, ExploreBackZ}};
  m_ExploreY = y;
  m_ExploreDeepest = m_ExploreTrips == 0 ? y : std::min(m_ExploreDeepest, y);
  ++m_ExploreTrips;
  m_Path.clear();
  if (feet.z < layout::YardMouth.z - 0.5f)
    m_Path.push_back(
        {layout::YardMouth.x, GroundHeight(layout::YardMouth.x, layout::YardMouth.z), layout::YardMouth.z});
  m_Path.push_back(top);
  glm::vec3 from = top;
  for (const glm::vec3& leg : m_ExploreLegs) {
    stretch(from, leg);
    from = leg;
  }
  ++m_Trips;
  m_TripTime = 0.0f;
  m_NextLook = 0.0f;
  m_ClimbTurns = 0;
  m_TripSnags = 0;
  m_StepUps = 0;
  m_Target.Reset();
  m_Trail.push_back(feet);
  m_Exploring = true;
  BURRAK_TRACE("bot", {{"explore", m_ExploreTrips}, {"x", x}, {"y", y}});
  SetPhase(Phase::Travel);
  return true;
}

void Bot::WatchForMoney() {
  RoleManager& role = *m_Parts.Role;
  Walk(0.0f);
  switch (m_PackStep) {
    case 1:
      // The money packs' page, from the HUD's button; with no such button, nothing to wait for.
      m_PackWait = 0.0f;
      m_PackStep = Click(RechargeOpen) ? 2 : 0;
      return;
    case 2:
      // The free pack: its advert plays, and the host pays it out when it is over.
      if (!Click(FreePack)) m_PackStep = 0;
      if (!Click(RechargeClose)) RechargePanel::Inst().SetActive(false);
      if (m_PackStep != 0) m_PackStep = 3;
      return;
    default:
      m_PackWait += engine::Engine::Get().Time().DeltaTime();
      if (role.Money() > 0 || m_PackWait > PackWaitLimit) {
        m_PackStep = 0;
        if (role.Money() > 0) SetPhase(Phase::Shop);
      }
      return;
  }
}

bool Bot::BatteryLow() const {
  // Enough left to cut a stair up from this depth (about four strikes a unit), with a margin; with
  // a jetpack, to dig up through the roof (a strike clears more than a unit of shaft) and fly.
  const RoleManager& role = *m_Parts.Role;
  const DigTool* tool = m_Parts.Tools->CurrentDigTool();
  float depth = 0.0f;
  if (engine::GameObject* terrain = FindObject(names::Terrain))
    if (const TerrainHost* host = terrain->GetComponent<TerrainHost>())
      depth = std::max(0.0f, host->Generator().SurfaceHeight(Feet().x, Feet().z) - Feet().y);
  const float cost = tool ? StrikeCost(*tool) : 1.0f;
  const float perUnit = HasJetpack() ? cost * 0.8f + 0.3f : cost * 4.0f;
  const float climb = depth * perUnit + role.MaxBattery() * 0.1f;
  return role.Battery() < std::max(role.MaxBattery() * ReturnFraction(role), climb);
}

bool Bot::PlaceLamp() {
  // Lamp in hand, then (a frame later, aimed at the floor ahead) Shoot places it.
  const glm::vec3 feet = Feet();
  switch (m_LampStep) {
    case 0: {
      const bool due = m_Parts.Role->LampCount() > 0 && !OnSurface(3.0f) && m_Parts.Move->IsGrounded() &&
                       (!m_HasLastLamp || glm::distance(feet, m_LastLampAt) > LampSpacing);
      if (!due || m_Pressed) return false;
      Walk(0.0f);
      if (m_ShootDown) {
        m_Input->ScriptRelease(GameConfig::InputShoot);
        m_ShootDown = false;
      }
      Tap(GameConfig::InputLamp);
      m_LampStep = 1;
      return true;
    }
    case 1:
    case 2:
      Walk(0.0f);
      LookAt(feet + m_Parts.Body->Forward() * 0.8f);
      ++m_LampStep;
      return true;
    default:
      if (m_Pressed) return true;
      Tap(GameConfig::InputShoot);
      m_LastLampAt = feet;
      m_HasLastLamp = true;
      m_LampStep = 0;
      BURRAK_TRACE("bot", {{"lamp", true}});
      return true;
  }
}

bool Bot::ThrowDynamite() {
  const float dt = engine::Engine::Get().Time().DeltaTime();
  switch (m_ThrowStep) {
    case 0: {
      // Only with a way out of the crater it leaves (the jetpack), on the way down, deep enough that
      // the crater stays under the ground the walks up top cross, with the charge for the ores the
      // blast opens up and a stretch of way still ahead for the blast to clear.
      const RoleManager& role = *m_Parts.Role;
      if (role.DynamiteCount() <= 0 || !HasJetpack() || m_Pressed || m_Path.size() <= ThrowAhead + 2 ||
          !m_Parts.Move->IsGrounded() || OnSurface(ThrowDepth) || role.Battery() < role.MaxBattery() * ThrowBattery)
        return false;
      const glm::vec3 spot = m_Path[ThrowAhead];
      if (spot.y > Feet().y - 0.8f) return false;
      const float clear = DynamiteCharge().m_BlastRadius + BlastMargin;
      if (OreManager::Exists())
        for (engine::Transform* child : OreManager::Inst().GetTransform().Children()) {
          const engine::GameObject& o = child->Owner();
          if (o.ActiveSelf() && !o.IsDestroyPending() && glm::distance(child->Position(), spot) < clear) {
            const OreItem* ore = o.GetComponent<OreItem>();
            if (ore && Known(*ore)) return false;
          }
        }
      Walk(0.0f);
      if (m_ShootDown) {
        m_Input->ScriptRelease(GameConfig::InputShoot);
        m_ShootDown = false;
      }
      Tap(GameConfig::InputDynamite);
      m_ThrowAt = spot;
      m_ThrowStep = 1;
      return true;
    }
    case 1:
    case 2:
      Walk(0.0f);
      LookAt(m_ThrowAt);
      ++m_ThrowStep;
      return true;
    case 3:
      Walk(0.0f);
      LookAt(m_ThrowAt);
      if (m_Pressed) return true;
      Tap(GameConfig::InputShoot);
      m_ThrowWait = 0.0f;
      m_ThrowStep = 4;
      BURRAK_TRACE("bot", {{"dynamite", true}});
      return true;
    default:
      // Out of the way of nothing (the blast hurts no player): wait for it, then go on down.
      Walk(0.0f);
      m_ThrowWait += dt;
      if (m_ThrowWait < DynamiteCharge().m_FuseTime + 0.8f) return true;
      m_ThrowStep = 0;
      return false;
  }
}

void Bot::Travel(bool returning) {
  const DigTool* tool = m_Parts.Tools->CurrentDigTool();
  if (!tool) return;
  if (!returning && m_FloorCutTime > 0.0f && !m_Path.empty()) {
    m_FloorCutTime -= engine::Engine::Get().Time().DeltaTime();
    const glm::vec2 way = Flat(m_Path.front()) - Flat(Feet());
    const glm::vec2 dir = glm::length(way) > 1e-3f ? glm::normalize(way) : glm::vec2(0.0f, 1.0f);
    Walk(0.0f);
    StrikeAt(Feet() + glm::vec3(dir.x, 0.0f, dir.y) * 0.6f + glm::vec3(0.0f, 0.1f, 0.0f));
    return;
  }
  if (!returning && PlaceLamp()) return;
  if (!returning && ThrowDynamite()) return;
  if (!returning && !m_Trail.empty() && BatteryLow()) {
    // The charge left is what the way back up needs: back now, whatever is still ahead.
    SetPhase(Phase::Return);
    m_Path.assign(m_Trail.rbegin(), m_Trail.rend());
    m_Climbing = false;
    return;
  }
  if (!returning && m_Exploring && m_TripTime >= m_NextLook) {
    // Digging to find ores: one seen that is worth the way from here is gone for (where this way
    // ends is kept, for after it).
    m_NextLook = m_TripTime + LookInterval;
    std::vector<glm::vec3> path;
    if (OreItem* ore = BestOre(true, path)) {
      m_Exploring = false;
      m_Target = ore;
      m_Path = std::move(path);
      BURRAK_TRACE("bot", {{"seen", OreTypeName(ore->GetOreType())}});
      SetPhase(Phase::Travel);
      return;
    }
  }
  if (!returning && m_Parts.Role->BagCount() < m_Parts.Role->BagCapacity()) {
    if (OreItem* ore = NearbyOre()) {
      // One within reach on the way (the planned one too, at the end): take it.
      m_Target = ore;
      SetPhase(Phase::Collect);
      return;
    }
  }
  if (m_Path.empty()) {
    SetPhase(returning ? Phase::Sell : Phase::Collect);
    return;
  }
  const glm::vec3 w = m_Path.front();
  const glm::vec3 feet = Feet();
  const float across = glm::length(Flat(w) - Flat(feet));
  // Reached when over the spot. Going down, whatever the floor's height turned out (the trail
  // keeps where the feet really were); going back up, once risen close to where they were.
  if (across < 0.35f && (!returning || feet.y > w.y - 0.6f)) {
    if (!returning) {
      m_Trail.push_back(feet);
      Remember(feet);
      if (m_Exploring && !m_ExploreLegs.empty() && glm::distance(w, m_ExploreLegs.front()) < 0.05f)
        m_ExploreLegs.erase(m_ExploreLegs.begin());
    }
    m_FloorCut = false;
    m_Path.erase(m_Path.begin());
    m_StuckTime = 0.0f;
    m_BestAcross = 1e9f;
    m_Strikes = 0;
    return;
  }
  const bool climbing = w.y > feet.y + 0.3f;
  // Room for the capsule at the next spot and on the way there, at head and chest height only:
  // a strike digs on along its aim line, so aiming lower would dig a pit into the floor ahead;
  // what a chest-high strike leaves at the floor is a step the capsule climbs. Going back up,
  // the way is dug already: only head room.
  const glm::vec3 mid = (feet + w) * 0.5f;
  std::vector<glm::vec3> checks{w + glm::vec3(0.0f, 1.55f, 0.0f)};
  checks.push_back(mid + glm::vec3(0.0f, 1.65f, 0.0f));
  if (!returning) {
    checks.push_back(w + glm::vec3(0.0f, 1.25f, 0.0f));
    checks.push_back(mid + glm::vec3(0.0f, 1.25f, 0.0f));
  }
  // A spot that does not clear (rock the tool cannot take) is walked at instead.
  for (const glm::vec3& q : checks) {
    glm::vec3 hit;
    if (m_Strikes < MaxStrikesPerSpot && Blocked(q, 0.35f, &hit) &&
        glm::distance(hit, EyePosition()) < tool->Reach() - 0.1f) {
      Walk(0.0f);
      StrikeAt(q);
      return;
    }
  }
  if (m_ShootDown) {
    m_Input->ScriptRelease(GameConfig::InputShoot);
    m_ShootDown = false;
  }
  Face(w, 15.0f);
  Walk(across > 0.8f ? 1.0f : 0.45f);
  // A step up ahead: hop onto it.
  const float dt = engine::Engine::Get().Time().DeltaTime();
  m_HopWait -= dt;
  if (climbing && HasJetpack()) {
    // Up with the jetpack, to a little over the spot.
    if (feet.y < w.y + 0.3f) HoldJump();
  } else if (climbing && across < 1.5f && m_Parts.Move->IsGrounded() && m_HopWait <= 0.0f && !m_Pressed) {
    Tap("Jump");
    m_HopWait = 0.5f;
  }
  // No headway towards the spot for a while: snagged on an edge or under a low roof. Make head
  // room over the spot (for the hop) and room at chest height in front, and hop.
  m_StuckTime += dt;
  if (across < m_BestAcross - 0.05f) {
    m_BestAcross = across;
    m_StuckTime = 0.0f;
  }
  if (m_StuckTime > 0.6f) {
    // Full pace at it: a slow walk may not carry the body over an edge.
    Walk(1.0f);
    const glm::vec2 dir = across > 1e-3f ? (Flat(w) - Flat(feet)) / across : glm::vec2(0.0f, 1.0f);
    const glm::vec3 ahead = feet + glm::vec3(dir.x, 0.0f, dir.y) * 0.7f;
    const int which = static_cast<int>(m_StuckTime * 3.0f) % 3;
    if (which == 2) {
      if (HasJetpack())
        HoldJump();
      else if (!m_Pressed)
        Tap("Jump");
    } else if (which == 0 || returning) {
      StrikeAt(glm::vec3(w.x, std::max(w.y, feet.y) + (climbing ? 2.6f : 1.7f), w.z));
    } else {
      StrikeAt(ahead + glm::vec3(0.0f, 1.3f, 0.0f));
    }
    // Sighted, still no headway: a look down at the way ahead and a step back now and then. An
    // ore it saw at the knees may be what holds the body (it is taken, however low it lies), or
    // the head is caught under a low roof, where the strikes at the way ahead find no face to bite.
    if (m_Sight && !returning && m_StuckTime > 1.5f && OreManager::Exists() &&
        m_Parts.Role->BagCount() < m_Parts.Role->BagCapacity()) {
      for (engine::Transform* child : OreManager::Inst().GetTransform().Children()) {
        engine::GameObject& o = child->Owner();
        OreItem* ore = o.GetComponent<OreItem>();
        if (!ore || !o.ActiveSelf() || o.IsDestroyPending() || !Known(*ore)) continue;
        if (glm::distance(child->Position(), ahead + glm::vec3(0.0f, 0.5f, 0.0f)) > BlockingOreReach) continue;
        m_Target = ore;
        SetPhase(Phase::Collect);
        return;
      }
    }
    if (m_Sight && m_StuckTime > 1.5f && std::fmod(m_StuckTime, 1.5f) < 0.35f) {
      Walk(-1.0f);
      LookAt(ahead);
    }
  }
  // A step up higher than a hop reaches is not worth the wait: the way down cannot be climbed
  // back (the floor sank under later strikes), so dig a stair up from here instead.
  const bool tooHigh = w.y > feet.y + 1.3f && across < 1.0f && !HasJetpack();
  if (returning && m_Sight && tooHigh && m_StuckTime > 0.8f && m_StepUps < MaxStepUps) {
    // Sighted, it knows no more of the rock than it saw: a step is cut up to the way it came down
    // (a dip where the floor sank, or where it went down to an ore), and the walk back goes on.
    std::vector<glm::vec3> rest = m_Path;
    StartStepTowards(w);
    m_ResumePath = std::move(rest);
    ++m_StepUps;
    return;
  }
  if (returning && (m_StuckTime > 2.5f || (tooHigh && m_StuckTime > 0.8f))) {
    m_Climbing = true;
    m_ClimbStep = 0;
    m_ClimbAlong = 0.0f;
    m_ClimbFails = 0;
    m_ClimbTurns = 0;
    m_Strikes = 0;
    BURRAK_TRACE("bot", {{"climb", true}});
    return;
  }
  if (m_StuckTime > 8.0f) {
    // Hopeless here: give this way up and take the next.
    if (!returning && m_Target) m_GivenUp.push_back(m_Target.Get());
    if (!returning) {
      m_Path.clear();
      SetPhase(Phase::ChooseTarget);
    } else {
      m_Path.erase(m_Path.begin());
      m_StuckTime = 0.0f;
      m_BestAcross = 1e9f;
    }
  }
}

glm::vec2 Bot::ClimbDirection(glm::vec3 feet) {
  // Towards the stations' side; along it once short of the field's edge (a stair run on into the
  // yard's mouth would leave a pit in the way to the stations), to the side with more room.
  // One step out of a station walk: towards the station.
  // Down in a way dug towards the stations (every ramp runs so), a stair that way would only
  // follow the trench, with no rock to cut a step from: across it instead.
  glm::vec2 d;
  if (m_StepOnce) {
    d = m_StepToward;
  } else if (feet.z > ClimbTurnZ && m_ClimbAlong == 0.0f && !OpenTowards(feet, {0.0f, -1.0f})) {
    d = {0.0f, -1.0f};
  } else {
    if (m_ClimbAlong == 0.0f) m_ClimbAlong = FreerSide(feet);
    d = {m_ClimbAlong, 0.0f};
    // At the field's side, on up towards the stations' side of the arena: turned back, it would
    // walk down the stair it just cut.
    if (feet.x * m_ClimbAlong > FieldHalfWidth) d = {0.0f, -1.0f};
  }
  // A way that would not give: a quarter turn to one side, straight on again, then a quarter turn
  // to the other side; never straight back, which would climb away from the stations (and out far
  // across the field, over the tunnels dug there, into which the walk back would fall again), nor
  // from one side straight to the other, which would walk back down the stair just cut.
  const int quarters = ClimbQuarters[m_ClimbTurns % 4];
  for (int i = 0; i < quarters; ++i) d = {-d.y, d.x};
  return d;
}

bool Bot::OpenTowards(glm::vec3 feet, glm::vec2 way) const {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  if (!physics) return false;
  const glm::vec3 knee = feet + glm::vec3(0.0f, 0.6f, 0.0f);
  return !physics->Raycast(knee, {way.x, 0.0f, way.y}, TrenchLength, engine::LayerBit(layers::Ground)).has_value();
}

void Bot::Remember(glm::vec3 feet) {
  if (m_Dug.size() >= MaxDugSpots) m_Dug.erase(m_Dug.begin(), m_Dug.begin() + MaxDugSpots / 4);
  m_Dug.push_back(feet);
}

float Bot::FreerSide(glm::vec3 feet) const {
  // Along the field's edge every ramp down is crossed: the side whose nearest known way down (at
  // about this depth or above it) lies further off, so the stair does not break into one and fall
  // back down it. The arena's wall ends either side.
  float free[2] = {FieldHalfWidth - feet.x, FieldHalfWidth + feet.x};
  for (const glm::vec3& q : m_Dug) {
    if (std::fabs(q.z - feet.z) > 2.5f || q.y < feet.y - 2.0f) continue;
    const float dx = q.x - feet.x;
    if (dx > 0.8f) free[0] = std::min(free[0], dx);
    if (dx < -0.8f) free[1] = std::min(free[1], -dx);
  }
  if (std::fabs(free[0] - free[1]) < 0.5f) return feet.x < 0.0f ? 1.0f : -1.0f;
  return free[0] > free[1] ? 1.0f : -1.0f;
}

void Bot::StartStepTowards(glm::vec3 stand) {
  const Phase resume = m_Phase;
  const glm::vec2 d = Flat(stand) - Flat(Feet());
  SetPhase(Phase::Return);
  m_Path.clear();
  m_Climbing = true;
  m_StepOnce = true;
  m_StepToward = glm::length(d) > 1e-3f ? glm::normalize(d) : glm::vec2(0.0f, -1.0f);
  m_ClimbStep = 0;
  m_ClimbAlong = 0.0f;
  m_ClimbFails = 0;
  m_ClimbTurns = 0;
  m_ClimbTime = 0.0f;
  m_ClimbFrom = Feet();
  m_ResumePhase = resume;
  BURRAK_TRACE("bot", {{"step", true}});
}

void Bot::EndClimb() {
  m_Climbing = false;
  m_ClimbExit = 0.0f;
  m_OutWay = glm::vec2(0.0f);
  m_StepOnce = false;
  m_ClimbTurns = 0;
  m_Path = std::move(m_ResumePath);  // a step cut on the way back: the rest of the way
  m_ResumePath.clear();
  BURRAK_TRACE("bot", {{"climbed", true}});
  if (m_ResumePhase != Phase::Return) SetPhase(m_ResumePhase);
  m_ResumePhase = Phase::Return;
}

void Bot::FlyOut() {
  const glm::vec3 feet = Feet();
  const glm::vec3 eye = EyePosition();
  const glm::vec2 d = ClimbDirection(feet);
  const glm::vec3 forward{d.x, 0.0f, d.y};
  const float dt = engine::Engine::Get().Time().DeltaTime();
  m_ClimbTime += dt;
  if (m_StepOnce) {
    // Over the lip in one flight, cutting what stands in front of the face.
    Face(eye + forward * 3.0f, 0.0f);
    Walk(1.0f);
    HoldJump();
    if (Blocked(eye + forward * 1.2f, 0.0f)) StrikeAt(eye + forward * 1.2f);
    const bool gained = feet.y > m_ClimbFrom.y + 0.8f || glm::length(Flat(feet) - Flat(m_ClimbFrom)) > 1.2f;
    if (gained || m_ClimbTime > 2.0f) EndClimb();
    return;
  }
  float surface = feet.y;
  if (engine::GameObject* terrain = FindObject(names::Terrain))
    if (const TerrainHost* host = terrain->GetComponent<TerrainHost>())
      surface = host->Generator().SurfaceHeight(feet.x, feet.z);
  if (m_Parts.Move->IsGrounded() && feet.y > surface - 0.45f) {
    EndClimb();
    return;
  }
  if (feet.y < surface + 0.8f && m_OutWay == glm::vec2(0.0f)) {
    // Up: strike at the roof while it is in reach, and fly up through the room each strike leaves.
    // No rise for a while: a lip over the capsule's edge that the line straight up misses. Strike
    // off to one side, a quarter turn further each time, and drift that way.
    if (feet.y > m_ClimbFrom.y + 0.15f) {
      m_ClimbFrom = feet;
      m_ClimbTime = 0.0f;
    } else if (m_ClimbTime > 0.6f) {
      m_ClimbTime = 0.0f;
      ++m_ClimbFails;
    }
    glm::vec2 side{0.0f};
    if (m_ClimbFails > 0) {
      side = d;
      for (int i = 0; i < (m_ClimbFails & 3); ++i) side = {-side.y, side.x};
    }
    Walk(0.0f);
    if (m_ClimbFails > 0) Walk(0.6f);  // the aim below turns the body that way
    const glm::vec3 up = eye + forward * 0.15f + glm::vec3(side.x, 0.0f, side.y) * 0.7f + glm::vec3(0.0f, 2.5f, 0.0f);
    glm::vec3 hit;
    const DigTool* tool = m_Parts.Tools->CurrentDigTool();
    if (tool && Blocked(up, 0.5f, &hit) && glm::distance(hit, eye) < tool->Reach() - 0.1f)
      StrikeAt(up);
    else
      LookAt(up);
    HoldJump();
    return;
  }
  // Out of the top: on over the rim towards the stations for a moment of flight, then down on
  // whatever ground is there (the walk on finds its way from it). The way is taken once, at the
  // top, and kept.
  if (m_OutWay == glm::vec2(0.0f)) {
    const glm::vec2 toYard = Flat(layout::YardMouth) - Flat(feet);
    m_OutWay = glm::length(toYard) > 1.0f ? glm::normalize(toYard) : glm::vec2(0.0f, -1.0f);
    m_ClimbTime = 0.0f;
  }
  const glm::vec2 way = m_OutWay;
  Face(eye + glm::vec3(way.x, 0.0f, way.y) * 3.0f, 0.0f);
  Walk(1.0f);
  if (m_ClimbTime < 0.7f) {
    HoldJump();
  } else if (m_Parts.Move->IsGrounded() || m_ClimbTime > 3.0f) {
    EndClimb();
  }
}

void Bot::Climb() {
  if (HasJetpack()) {
    FlyOut();
    return;
  }
  const glm::vec3 feet = Feet();
  const glm::vec2 d = ClimbDirection(feet);
  if (!m_StepOnce && OnSurface(0.45f)) {
    // Out on the surface: on a little further the same way, off the top of the stair, so that the
    // walk on does not slide back down it.
    Face(EyePosition() + glm::vec3(d.x, 0.0f, d.y) * 3.0f, 0.0f);
    Walk(1.0f);
    m_ClimbExit += engine::Engine::Get().Time().DeltaTime();
    if (m_ClimbExit > ClimbExitTime) EndClimb();
    return;
  }
  m_ClimbExit = 0.0f;
  const glm::vec3 forward{d.x, 0.0f, d.y};
  const glm::vec3 eye = EyePosition();
  const float dt = engine::Engine::Get().Time().DeltaTime();
  m_HopWait -= dt;
  switch (m_ClimbStep) {
    case 0:
    case 1: {
      // Room ahead at eye level, then over the step it leaves below: a strike digs on along its
      // line, so these two never cut into the step itself. After a hop that did not take, the
      // step is cut lower, then the roof over the head is raised, in turn.
      // A brush wider than level 1's would carve the step away from the same points: they are
      // raised by what it reaches further.
      const DigTool* tool = m_Parts.Tools->CurrentDigTool();
      const float lift = tool ? std::max(0.0f, tool->m_Config.BrushSize.y - 1.0f) : 0.0f;
      const glm::vec3 up{0.0f, lift, 0.0f};
      glm::vec3 q =
          m_ClimbStep == 0 ? eye + forward * 2.0f + up : eye + forward * 1.4f + glm::vec3(0.0f, 1.3f, 0.0f) + up;
      if (m_ClimbStep == 0 && m_ClimbFails % 3 == 1) q = feet + forward * 1.0f + glm::vec3(0.0f, 1.0f, 0.0f) + up;
      if (m_ClimbStep == 0 && m_ClimbFails % 3 == 2) q = feet + forward * 0.5f + glm::vec3(0.0f, 2.8f, 0.0f) + up;
      Walk(0.0f);
      if (m_Strikes < MaxClimbStrikes && Blocked(q, 0.3f)) {
        StrikeAt(q);
        return;
      }
      if (m_ShootDown) {
        m_Input->ScriptRelease(GameConfig::InputShoot);
        m_ShootDown = false;
      }
      m_Strikes = 0;
      ++m_ClimbStep;
      m_ClimbFrom = feet;
      m_ClimbTime = 0.0f;
      return;
    }
    default: {
      // Onto the step, with a hop.
      Face(eye + forward * 3.0f, 0.0f);
      Walk(1.0f);
      if (m_Parts.Move->IsGrounded() && !m_Pressed && m_HopWait <= 0.0f) {
        Tap("Jump");
        m_HopWait = 0.5f;
      }
      m_ClimbTime += dt;
      // Risen only once standing on it: in the air, the hop itself would count, and a step that
      // never takes would be tried for ever.
      const bool gained = m_Parts.Move->IsGrounded() &&
                          (feet.y > m_ClimbFrom.y + 0.4f || glm::length(Flat(feet) - Flat(m_ClimbFrom)) > 1.2f);
      if (gained && m_StepOnce) {
        EndClimb();
        return;
      }
      if (gained || m_ClimbTime > 1.5f) {
        m_ClimbStep = 0;
        m_ClimbFails = gained ? 0 : m_ClimbFails + 1;
        if (m_ClimbFails >= 6) {
          ++m_ClimbTurns;
          m_ClimbFails = 0;
          BURRAK_TRACE("bot", {{"climbTurn", m_ClimbTurns}});
        }
      }
    }
  }
}

void Bot::Collect() {
  OreItem* ore = m_Target.Get();
  const DigTool* tool = m_Parts.Tools->CurrentDigTool();
  const bool taken = !ore || !ore->GetGameObject().ActiveSelf() || ore->GetGameObject().IsDestroyPending();
  const bool tooFar =
      ore && tool && glm::distance(ore->GetTransform().Position(), EyePosition()) > tool->Reach() - 0.1f;
  if (taken || tooFar || m_Strikes > MaxStrikesPerOre || !tool) {
    if (!taken && ore && !tooFar) m_GivenUp.push_back(ore);
    m_Target.Reset();
    SetPhase(m_Path.empty() ? Phase::ChooseTarget : Phase::Travel);
    return;
  }
  Walk(0.0f);
  if (m_ShootDown) {
    m_Input->ScriptRelease(GameConfig::InputShoot);
    m_ShootDown = false;
  }
  // Strike at the ore: the strike clears the rock over it and the same press picks it up.
  LookAt(ore->GetTransform().Position());
  if (!m_Pressed && (tool->IsReady() || tool->IsDrill())) {
    Tap(GameConfig::InputShoot);
    ++m_Strikes;
  }
}

bool Bot::Click(const std::string& widget) {
  const bool ok = RunCommand && RunCommand("click " + widget);
  BURRAK_TRACE("bot", {{"click", widget}, {"ok", ok}});
  return ok;
}

bool Bot::UseStation(const char* name, const std::function<bool()>& panelOpen) {
  engine::GameObject* station = FindObject(name);
  if (!station) return false;
  const glm::vec3 at = station->GetTransform().Position();
  const glm::vec3 feet = Feet();
  // From the field, into the yard by its mouth first: the stations stand beside the way. Caught
  // in the yard beside or behind them (out of a stair dug up there), out northwards first.
  const bool inYard = feet.z < layout::YardMouth.z - 0.5f;
  const bool inMiddle = inYard && std::fabs(feet.x) < 1.9f;
  if (m_Step == 0) {
    if (inMiddle || glm::length(Flat(layout::YardMouth) - Flat(feet)) < 0.8f) m_YardEntered = true;
    if (!inYard && feet.z > layout::YardMouth.z + 0.5f) m_YardEntered = false;
    if (inYard && !inMiddle) m_YardEntered = false;
  }
  const float outward = feet.x < 0.0f ? -1.5f : 1.5f;
  const glm::vec3 stand = m_YardEntered ? StationFront(station->GetTransform())
                          : inYard      ? glm::vec3(feet.x + outward, 0.0f, layout::YardMouth.z + 1.0f)
                                        : layout::YardMouth;
  if (m_Step == 0) {
    const float across = glm::length(Flat(stand) - Flat(feet));
    // Over the stand but down in a hole dug there: out of it first, towards the station.
    if (across < 0.35f && m_YardEntered && feet.y < at.y - 1.0f) {
      StartStepTowards(at);
      m_StepOnce = false;  // all the way up: one step would land on the stand in the hole again
      return false;
    }
    if (across < 0.35f && m_YardEntered) {
      Walk(0.0f);
      m_Step = 1;
      return false;
    }
    Face({stand.x, feet.y + EyeAboveFeet, stand.z}, 10.0f);
    Walk(across > 0.8f ? 1.0f : 0.4f);
    // Walking into a wall: still in a hole somewhere; dig a stair out first.
    m_StuckTime += engine::Engine::Get().Time().DeltaTime();
    if (across < m_BestAcross - 0.05f) {
      m_BestAcross = across;
      m_StuckTime = 0.0f;
    }
    if (m_StuckTime > 1.0f) {
      // A lip or a low roof on the way: raise the roof and hop, in turn.
      const float across2 = glm::length(Flat(stand) - Flat(feet));
      const glm::vec2 dir = across2 > 1e-3f ? (Flat(stand) - Flat(feet)) / across2 : glm::vec2(0.0f, -1.0f);
      const glm::vec3 ahead{dir.x, 0.0f, dir.y};
      // (Never lower: a strike aimed down digs on into the floor and makes a pit of the way.)
      const bool charge = m_Parts.Role->Battery() > m_Parts.Role->MaxBattery() * 0.15f;
      if (static_cast<int>(m_StuckTime * 2.0f) % 2 == 0 && charge)
        StrikeAt(feet + ahead * 0.8f + glm::vec3(0.0f, 2.7f, 0.0f));
      else if (HasJetpack())
        HoldJump();
      else if (!m_Pressed && m_Parts.Move->IsGrounded())
        Tap("Jump");
    }
    // Still no headway: a lip too high for a hop (the rim of a hole dug there). Cut a step into it
    // towards the stand, or fly over it, and walk on.
    if (m_StuckTime > 3.0f) {
      StartStepTowards(stand);
      // Fallen into a deep hole on the way (a tunnel dug before): the whole way up, not one step.
      if (!OnSurface(1.5f)) m_StepOnce = false;
    }
    return false;
  }
  if (panelOpen()) return true;
  const glm::vec3 middle = at + glm::vec3(0.0f, 1.1f, 0.0f);
  LookAt(middle);
  if (m_Step == 1) {
    m_Step = 2;  // aimed this frame; press next frame
  } else if (!m_Pressed && static_cast<int>(m_PhaseTime * 2.0f) % 2 == 0) {
    Tap(GameConfig::InputInteract);
  }
  if (m_PhaseTime > 20.0f) {
    // Something is in the way: the walk starts over. Up here the way the trip came down is no
    // way back any more.
    m_Trail.clear();
    SetPhase(m_Phase);
  }
  return false;
}

bool Bot::StationGivenUp(Phase next) {
  // Sighted only: the all-knowing bot's ways keep clear of the yard.
  if (!m_Sight) return false;
  m_StationTime += engine::Engine::Get().Time().DeltaTime();
  if (m_StationTime < StationGiveUp) return false;
  BURRAK_TRACE("bot", {{"stationGivenUp", PhaseName(m_Phase)}});
  m_StationTime = 0.0f;
  m_Climbing = false;
  m_StepOnce = false;
  m_Path.clear();
  m_Trail.clear();
  SetPhase(next);
  return true;
}

void Bot::Sell() {
  if (StationGivenUp(Phase::Shop)) return;
  if (!UseStation(names::SellDesk, [] { return SellPanel::Inst().IsShown(); })) return;
  m_StationTime = 0.0f;
  RoleManager& role = *m_Parts.Role;
  if (role.BagCount() > 0 && !Click(SellButton)) {
    engine::Log::Line("Bot: the sell panel has no sell button to press");
  }
  if (!Click(SellClose)) SellPanel::Inst().SetActive(false, false);
  SetPhase(Phase::Shop);
}

void Bot::Shop() {
  if (StationGivenUp(Phase::Save)) return;
  if (!UseStation(names::Workbench, [] { return WorkbenchPanel::Inst().IsShown(); })) return;
  m_StationTime = 0.0f;
  RoleManager& role = *m_Parts.Role;
  // The charge first, topped up whenever it is down at all (a unit of money fills 80 of it, the
  // cheapest thing on the page and what every trip runs on); then a heal only for a real hurt.
  if (role.Battery() < role.MaxBattery() - 1.0f) Click(BatteryBuy);
  if (role.HP() < HealBelow) Click(HealthBuy);
  // Whatever the money buys: the jetpack first once its line is open (out of any pit), then the
  // digging tool first in each round. A press of a line the money does not reach does nothing.
  if (BuyUpgrades && role.JetpackLevel() == 1) Click(JetpackUpgrade);
  if (BuyUpgrades)
    for (int round = 0; round < 4; ++round)
      for (const char* button : UpgradeButtons) Click(button);
  // With what is left, a lamp or a stick of dynamite, but only when what stays over covers a
  // quarter of the next upgrade (a lamp) or half of it (dynamite): the money is saved for the
  // upgrades first. A lamp once the first upgrade is in; dynamite once the jetpack gets it out of
  // the crater.
  const int cheapest = BuyUpgrades ? CheapestUpgrade() : 0;
  const int levels = role.ShovelLevel() + role.InventoryLevel() + role.BatteryLevel();
  if (BuyUpgrades && role.LampCount() == 0 && levels > 3 && role.Money() >= LampPrice + (cheapest + 3) / 4)
    Click(LampBuy);
  if (BuyUpgrades && role.DynamiteCount() == 0 && HasJetpack() && role.Money() >= DynamitePrice + (cheapest + 1) / 2)
    Click(DynamiteBuy);
  // The first line or item still locked is opened with its advert, for the next visit.
  for (const char* button : UnlockButtons)
    if (Click(button)) break;
  if (!Click(WorkbenchClose)) WorkbenchPanel::Inst().SetActive(false, false);
  SetPhase(Phase::Save);
}

void Bot::Save() {
  if (StationGivenUp(Phase::ChooseTarget)) return;
  if (!UseStation(names::SaveStation, [] { return SaveGamePanel::Inst().IsShown(); })) return;
  m_StationTime = 0.0f;
  if (!Click(SaveYes)) engine::Log::Line("Bot: the save panel has no yes button to press");
  SaveGamePanel::Inst().SetActive(false);
  m_Trail.clear();
  SetPhase(Phase::ChooseTarget);
}

void Bot::Update() {
  if (!Bind()) return;
  Release();
  if (m_Sight && m_Parts.Tools->m_Camera) m_Sight->Look(*m_Parts.Tools->m_Camera);
  const float dt = engine::Engine::Get().Time().DeltaTime();
  m_DrillRest = std::max(0.0f, m_DrillRest - dt);
  m_PhaseTime += dt;
  m_TripTime += dt;
  RoleManager& role = *m_Parts.Role;
  if (role.IsDeath()) {
    // Back to life through the death panel's advert, then start over from the spawn.
    Walk(0.0f);
    if (m_ShootDown) m_Input->ScriptRelease(GameConfig::InputShoot);
    m_ShootDown = false;
    if (m_PhaseTime > 2.0f) {
      Click(RespawnButton);
      m_PhaseTime = 0.0f;
    }
    m_Trail.clear();
    m_Path.clear();
    m_Phase = Phase::ChooseTarget;
    m_Climbing = false;
    m_StepOnce = false;
    m_LampStep = 0;
    m_ThrowStep = 0;
    ApplyInputs();
    return;
  }
  switch (m_Phase) {
    case Phase::ChooseTarget:
      ChooseTarget();
      break;
    case Phase::Travel:
      Travel(false);
      break;
    case Phase::Collect:
      Collect();
      break;
    case Phase::Return:
      if (m_Climbing)
        Climb();
      else
        Travel(true);
      break;
    case Phase::Sell:
      Sell();
      break;
    case Phase::Shop:
      Shop();
      break;
    case Phase::Save:
      Save();
      break;
  }
  // Whatever it was doing, standing on one spot this long means it is caught: cut a stair out,
  // a quarter turn further round each time it comes to this.
  ApplyInputs();
  const glm::vec3 feetNow = Feet();
  // Waiting out a fuse or an advert is standing still on purpose.
  if (AtStation() || m_ThrowStep > 0 || m_PackStep > 0 || glm::distance(feetNow, m_StillAt) > 0.3f) {
    m_StillAt = feetNow;
    m_StillTime = 0.0f;
  } else if ((m_StillTime += dt) > FloorCutAfter && m_Phase == Phase::Travel && !m_Path.empty() &&
             m_Path.front().y < feetNow.y - 0.3f && !m_FloorCut) {
    // Held at the edge of the way down, with the floor ahead lower: the body is caught on the lip
    // between the two. The floor just ahead is cut away, and the walk goes on down into the cut.
    BURRAK_TRACE("bot", {{"floorCut", true}});
    m_FloorCut = true;
    m_FloorCutTime = FloorCutTime;
    m_StillTime = 0.0f;
  } else if (m_StillTime > StillLimit && (m_Phase == Phase::Travel || m_Phase == Phase::Collect) &&
             ++m_TripSnags <= MaxTripSnags) {
    // Caught on the way down or at an ore: that ore is given up, and the trip goes on from here to
    // another one, or back up the way it came. A stair cut from down here would climb through
    // rock it knows nothing of; the way it came down is known to be walkable.
    BURRAK_TRACE("bot", {{"snag", m_TripSnags}});
    if (m_Target) m_GivenUp.push_back(m_Target.Get());
    if (m_Sight && OreManager::Exists()) {
      // Sighted, the ores it saw round the spot it is caught at would catch it the same way.
      for (engine::Transform* child : OreManager::Inst().GetTransform().Children()) {
        OreItem* ore = child->Owner().GetComponent<OreItem>();
        if (ore && Known(*ore) && glm::distance(child->Position(), feetNow) < SnagClear) m_GivenUp.push_back(ore);
      }
    }
    m_Target.Reset();
    m_Path.clear();
    m_StillTime = 0.0f;
    if (m_TripSnags < MaxTripSnags) {
      SetPhase(Phase::ChooseTarget);
    } else {
      SetPhase(Phase::Return);
      m_Path.assign(m_Trail.rbegin(), m_Trail.rend());
      m_Climbing = false;
    }
  } else if (m_StillTime > StillLimit) {
    BURRAK_TRACE("bot", {{"unstick", m_ClimbTurns + 1}});
    if (m_Phase != Phase::Return) {
      const Phase resume =
          m_Phase == Phase::Sell || m_Phase == Phase::Shop || m_Phase == Phase::Save ? m_Phase : Phase::Return;
      SetPhase(Phase::Return);
      m_ResumePhase = resume;
    }
    m_Path.clear();
    // The first stair goes straight towards the stations; one that stalls turns a quarter.
    if (!m_Climbing) {
      m_ClimbAlong = 0.0f;
      m_ClimbFails = 0;
      m_ClimbTurns = 0;
    } else {
      ++m_ClimbTurns;
    }
    m_Climbing = true;
    m_ClimbStep = 0;
    m_StillTime = 0.0f;
  }
  m_LastFeet = feetNow;
  // A line of where it is every few seconds, for whoever reads the trace.
  m_ReportTime += dt;
  if (m_ReportTime >= 2.0f && engine::Trace::Enabled()) {
    m_ReportTime = 0.0f;
    const glm::vec3 f = Feet();
    nlohmann::json at{{"phase", PhaseName(m_Phase)},
                      {"x", f.x},
                      {"y", f.y},
                      {"z", f.z},
                      {"ahead", m_Path.size()},
                      {"trail", m_Trail.size()},
                      {"bag", role.BagCount()},
                      {"battery", role.Battery()}};
    if (!m_Path.empty()) at["next"] = {m_Path.front().x, m_Path.front().y, m_Path.front().z};
    at["grounded"] = m_Parts.Move->IsGrounded();
    at["climbStep"] = m_Climbing ? m_ClimbStep : -1;
    at["stuck"] = m_StuckTime;
    at["strikes"] = m_Strikes;
    if (engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet()) {
      const glm::vec3 fwd = m_Parts.Body->Forward();
      if (auto h = physics->Raycast(m_Parts.Body->Position(), fwd, 1.5f, ~0u & ~engine::LayerBit(layers::Player)))
        at["blocker"] = {h->Object().Name(), h->Object().Layer(), h->Distance};
    }
    const ToolController::AimResult& aim = m_Parts.Tools->LastAim();
    if (aim.Hit) at["aim"] = {aim.Distance, aim.Ground};
    BURRAK_TRACE("botat", at);
  }
}

}  // namespace game
