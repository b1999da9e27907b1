/*
 * Leads a new player through a first round: dig up an ore, sell it, open the workbench, save.
 * Update drives it: once the game has started and a role exists it calls Begin one time, then on
 * each later frame Advance picks the step from the role's state and Show writes that step's line
 * and places its marker. Advance and Show use Role() unchecked and rely on that gate. Finish ends
 * the guide and sets a preference that keeps it from coming back. The HUD panel does the marker's
 * placing.
 */
#include "game/ui/guide_panel.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/input/input_kit.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/ore_item.h"
#include "game/core/role_manager.h"
#include "game/core/scene_names.h"
#include "game/player/dig_tool.h"
#include "game/player/player_controls.h"
#include "game/player/tool_controller.h"
#include "game/ui/game_ui.h"
#include "game/ui/hud_panel.h"
#include "game/ui/widget_binder.h"
#include "game/ui/workbench_panel.h"
#include "game/world/ore_manager.h"

namespace game {
namespace {

// The ore counts as found once it is this much past the tool's reach and nothing hides it.
constexpr float SeenPastReach = 1.5f;
// Where on a station the marker points: about the height of its counter.
constexpr float StationMarkHeight = 1.2f;
// How much farther an ore behind the player counts when the nearest one is chosen, units.
constexpr float BehindCost = 20.0f;
// How much nearer another ore must be to become the one the guide points at, units.
constexpr float SwitchMargin = 2.0f;

// Null while there is no manager or it has no role yet, so code not behind Update's gate must
// check the result.
RoleManager* Role() { return GameManager::Exists() ? GameManager::Inst().Role : nullptr; }

const ToolController* Tools() {
  const RoleManager* role = Role();
  return role ? role->GetGameObject().GetComponent<ToolController>() : nullptr;
}

// Which of the three ways to play the lines speak to.
const char* InputName() {
  const engine::InputKit* kit = PlayerControls::Kit();
  // Touch controls on the screen win over the last device used, and without an input kit the
  // answer is Keys. The word is the last part of the phrase key built in Show, so it has to match
  // the text keys.
  if (kit && kit->TouchControlsShown()) return "Touch";
  if (kit && kit->LastSource() == engine::InputKit::Source::Pad) return "Pad";
  return "Keys";
}

}  // namespace

// Besides the trace, Show builds phrase keys from these names, as in "Guide/PickUp/Pad". Renaming
// one means renaming its texts as well.
const char* GuidePanel::StepName(Step step) {
  switch (step) {
    case Step::DigHere:
      return "DigHere";
    case Step::PickUp:
      return "PickUp";
    case Step::SellDesk:
      return "SellDesk";
    case Step::Workbench:
      return "Workbench";
    case Step::SaveStation:
      return "SaveStation";
    case Step::Done:
      break;
  }
  return "Done";
}

void GuidePanel::Awake() { Bind(); }

// Awake, Start and Update all call this. The flag lets the first call do the lookups and makes the
// others free.
void GuidePanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_MarkerCG = b.Widget<engine::ui::CanvasGroup>("m_MarkerCG");
  // The marker's group and its rectangle sit on one object, hence the same name twice: one is for
  // fading, the other for moving.
  m_MarkerRect = b.Widget<engine::ui::RectTransform>("m_MarkerCG");
  m_MarkerTxt = b.Widget<engine::ui::Text>("m_MarkerTxt");
  m_LineTxt = b.Widget<engine::ui::Text>("m_LineTxt");
  m_StepNoTxt = b.Widget<engine::ui::Text>("m_StepNoTxt");
  m_SkipBtn = b.Widget<engine::ui::Button>("m_SkipBtn");
}

void GuidePanel::Start() {
  Bind();
  m_SkipBtn->OnClick.Subscribe([this] { Skip(); });
  // Both stay hidden until the first Show, which Update reaches only after the game has started.
  m_CG->SetShown(false);
  m_MarkerCG->Alpha = 0.0f;
}

bool GuidePanel::IsShown() const { return m_Step != Step::Done && m_Begun && m_CG && m_CG->Alpha > 0.0f; }
bool GuidePanel::MarkerShown() const { return IsShown() && m_MarkerCG && m_MarkerCG->Alpha > 0.0f; }

void GuidePanel::Skip() { Finish("skipped"); }

// Called from Update rather than Start, because it needs the game manager and the role to be
// there.
void GuidePanel::Begin() {
  m_Begun = true;
  // Shown once: not again once done or skipped, and not in a game that was saved before.
  if (engine::Services::Get().Prefs().GetInt(DonePreference, 0) != 0) {
    m_Step = Step::Done;
    return;
  }
  if (GameConfig::IsContinue) {
    // Finish also writes the preference, so a new game started after a continued one gets no guide
    // either.
    Finish("saved before");
    return;
  }
  // The callback holds a Ref, not a bare pointer, and asks it for the panel at each save, so a
  // save that ends after the panel is gone does nothing. A failed save leaves the guide where it
  // is, while a successful one ends it at whatever step it has reached.
  engine::Ref<GuidePanel> self(this);
  m_SaveSubscription = GameManager::Inst().OnSaveFinished.Subscribe([self](const SaveOutcome& outcome) {
    if (GuidePanel* guide = self.Get(); guide && outcome.Ok) guide->Finish("saved");
  });
  if (const RoleManager* role = Role()) {
    // Start from the real values, so that the first Advance doesn't take the difference from the
    // members' initial ones for a change.
    m_LastMoney = role->Money();
    m_LastBag = role->BagCount();
  }
  GoTo(Step::DigHere);
}

void GuidePanel::GoTo(Step step) {
  m_Step = step;
  BURRAK_TRACE("guide", {{"step", StepName(step)}});
}

void GuidePanel::Finish(const char* why) {
  // Later calls do nothing, for example when the player saves after skipping. A call before Begin
  // still goes through, and by setting m_Begun it keeps Begin from running at all.
  if (m_Step == Step::Done && m_Begun) return;
  m_Step = Step::Done;
  m_Begun = true;
  engine::Preferences& prefs = engine::Services::Get().Prefs();
  prefs.SetInt(DonePreference, 1);
  // Written out at once, so the choice doesn't depend on a later save of the preferences.
  prefs.Save();
  if (m_CG) m_CG->SetShown(false);
  if (m_MarkerCG) m_MarkerCG->Alpha = 0.0f;
  m_LinePhrase.clear();
  BURRAK_TRACE("guide", {{"step", "Done"}, {"why", why}});
}

void GuidePanel::Update() {
  Bind();
  if (m_Step == Step::Done && m_Begun) return;
  if (!GameManager::Exists() || !GameManager::Inst().Started() || !Role()) return;
  if (!m_Begun) Begin();
  // Begin may have ended the guide just now, in which case there is no step to advance or show.
  if (m_Step == Step::Done) return;
  if (const engine::InputKit* kit = PlayerControls::Kit(); kit && kit->GetButtonDown(SkipButton)) {
    Skip();
    return;
  }
  Advance();
  Show();
}

// Moves at most from the state of this frame to the next step, with nothing queued. The bag and
// the money are compared with the previous frame's, so this has to run on every frame of the
// guide. With 3 in the bag and 10 money before, 0 and 25 now is a sale, while 0 and 10 is a lost
// bag.
void GuidePanel::Advance() {
  const RoleManager& role = *Role();
  const int bag = role.BagCount();
  const int money = role.Money();
  // A sale: the bag emptied and the money rose in the same frame.
  const bool sold = m_LastBag > 0 && bag == 0 && money > m_LastMoney;
  m_LastBag = bag;
  m_LastMoney = money;
  switch (m_Step) {
    case Step::DigHere:
    case Step::PickUp: {
      // Anything in the bag ends the search, even if it is not the ore that was marked.
      if (bag > 0) {
        GoTo(Step::SellDesk);
        break;
      }
      OreItem* ore = m_Ore.Get();
      if (!ore || !ore->GetGameObject().ActiveInHierarchy()) {
        m_Ore = ore = NearestOre();
        // The new ore may be far off, so fall back first. If it is already in reach and in sight,
        // the check below returns to PickUp in this same call.
        if (m_Step == Step::PickUp) GoTo(Step::DigHere);
      } else if (m_Step == Step::DigHere) {
        // The player may have come nearer another one; a clearly nearer one takes over.
        OreItem* nearer = NearestOre();
        // The margin stops the marker from flickering between two ores at about the same distance.
        // With the present one at 9, another at 7.5 is refused (9.5 is not below 9) and one at 6.5
        // is taken (8.5 is). In PickUp there is no such switch, so the ore being reached for stays
        // marked.
        if (nearer && nearer != ore && OreCost(*nearer) + SwitchMargin < OreCost(*ore)) m_Ore = ore = nearer;
      }
      const bool found = ore && OreInReachAndSight(*ore);
      if (found && m_Step == Step::DigHere) GoTo(Step::PickUp);
      if (!found && m_Step == Step::PickUp) GoTo(Step::DigHere);
      break;
    }
    case Step::SellDesk:
      if (sold)
        GoTo(Step::Workbench);
      else if (bag == 0)
        GoTo(Step::DigHere);  // the bag was lost
      break;
    case Step::Workbench:
      // Having the page open is enough; nothing need be bought.
      if (WorkbenchPanel::Exists() && WorkbenchPanel::Inst().IsShown()) GoTo(Step::SaveStation);
      break;
    // Nothing to poll here: the save subscription made in Begin ends this step.
    case Step::SaveStation:
    case Step::Done:
      break;
  }
}

float GuidePanel::OreCost(const OreItem& ore) const {
  const engine::Transform& player = Role()->GetTransform();
  const glm::vec3 ahead = player.Forward();
  // The nearest, and rather one ahead than one behind: the player starts facing the field.
  const glm::vec3 to = ore.GetTransform().Position() - player.Position();
  // Only the horizontal direction decides what is behind, so an ore deep below but forward counts
  // as ahead. An ore 4 units behind costs 24 and loses to one 15 units ahead.
  const bool behind = glm::dot(glm::vec2(to.x, to.z), glm::vec2(ahead.x, ahead.z)) < 0.0f;
  return glm::length(to) + (behind ? BehindCost : 0.0f);
}

OreItem* GuidePanel::NearestOre() const {
  if (!OreManager::Exists() || !Role()) return nullptr;
  OreItem* best = nullptr;
  float bestCost = std::numeric_limits<float>::max();
  const engine::Transform& field = OreManager::Inst().GetTransform();
  // Walks the direct children of the ore manager's object, so an ore placed elsewhere in the scene
  // is not found.
  for (int i = 0; i < field.ChildCount(); ++i) {
    engine::GameObject& child = field.GetChild(i)->Owner();
    OreItem* ore = child.GetComponent<OreItem>();
    if (!ore || !child.ActiveInHierarchy()) continue;  // picked ones are hidden
    const float cost = OreCost(*ore);
    if (cost < bestCost) {
      bestCost = cost;
      best = ore;
    }
  }
  return best;
}

bool GuidePanel::OreInReachAndSight(const OreItem& ore) const {
  const ToolController* tools = Tools();
  const engine::Camera* camera = tools ? tools->m_Camera.Get() : nullptr;
  const DigTool* dig = tools ? tools->CurrentDigTool() : nullptr;
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  // Without a camera, a digging tool in hand or physics the ore counts as not found, which keeps
  // the guide at DigHere or sends it back there.
  if (!camera || !dig || !physics) return false;
  const glm::vec3 eye = camera->GetTransform().Position();
  const glm::vec3 p = ore.GetTransform().Position();
  const float distance = glm::distance(eye, p);
  // Measured from the camera, not from the player's feet. With a reach of 3 the ore can count from
  // 4.5 units on.
  if (distance > dig->Reach() + SeenPastReach) return false;
  // As the pick-up sees it: a point a quarter of the ore's size in front of its centre.
  const glm::vec3 toward = distance > 1e-5f ? (eye - p) / distance : glm::vec3(0.0f);
  const glm::vec3 target = p + toward * ore.Size() * 0.25f;
  const float length = glm::distance(eye, target);
  // The ray ends at the target, so only what lies between the eye and that point can hide the ore.
  return length <= 0.0f || !physics->Raycast(eye, target - eye, length, tools->m_AimMask);
}

// Point and label are written only when the answer is true. An ore that is gone or a station
// missing from the scene gives false, and Show then hides the marker.
bool GuidePanel::TargetFor(Step step, glm::vec3& point, std::string& label) {
  engine::Scene& scene = GetGameObject().GetScene();
  auto station = [&](const char* name, const char* phrase) {
    const engine::GameObject* object = scene.FindObject(name);
    if (!object) return false;
    point = object->GetTransform().Position() + glm::vec3(0.0f, StationMarkHeight, 0.0f);
    label = phrase;
    return true;
  };
  switch (step) {
    case Step::DigHere:
    case Step::PickUp: {
      const OreItem* ore = m_Ore.Get();
      if (!ore) return false;
      point = ore->GetTransform().Position();
      label = step == Step::DigHere ? "Guide/Here" : "Ore/" + std::string(OreTypeName(ore->GetOreType()));
      return true;
    }
    case Step::SellDesk:
      return station(names::SellDesk, "Station/SellDesk");
    case Step::Workbench:
      return station(names::Workbench, "Station/Workbench");
    case Step::SaveStation:
      return station(names::SaveStation, "Station/SaveStation");
    case Step::Done:
      break;
  }
  return false;
}

void GuidePanel::Show() {
  // Behind every panel in front of the game, and while the player is dead.
  const engine::ui::EventSystem* events = engine::ui::EventSystem::Find();
  const bool covered = AnyGamePanelShown() || (events && events->AnyModalOpen()) || Role()->IsDeath();
  // True when the visible state is the wrong one, so SetShown is called on a change and not on
  // every frame.
  if ((m_CG->Alpha > 0.0f) == covered) m_CG->SetShown(!covered);
  const std::string phrase = std::string("Guide/") + StepName(m_Step) + "/" + InputName();
  // The key holds both step and device, so picking up a pad in the middle of a step changes the
  // line too. The step count relies on the Step values running from 0 in order of play.
  if (phrase != m_LinePhrase) {
    m_LinePhrase = phrase;
    m_LineTxt->SetPhrase(phrase);
    m_StepNoTxt->SetText(std::to_string(static_cast<int>(m_Step) + 1) + "/5");
  }
  std::string label;
  HudPanel* hud = HudPanel::Exists() ? &HudPanel::Inst() : nullptr;
  // The order matters: the camera function is checked before it is called below, and no target is
  // looked up while a panel covers the game.
  const bool marked = !covered && hud && hud->m_Cam && TargetFor(m_Step, m_TargetPoint, label);
  m_MarkerCG->Alpha = marked ? 1.0f : 0.0f;
  if (!marked) return;
  if (label != m_MarkerLabel) {
    m_MarkerLabel = label;
    m_MarkerTxt->SetPhrase(label);
  }
  hud->PlaceMarkerAt(*m_MarkerRect, hud->m_Cam(m_TargetPoint));
}

}  // namespace game
