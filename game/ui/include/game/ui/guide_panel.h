#pragma once
// GuidePanel: the first-run guide (data/ui/guide.json), shown once per installation over the
// first game. Five steps, each a short line at the bottom of the screen and a marker on the thing
// it is about (sliding along the screen's border like the HUD's, and keeping clear of the buttons):
//   DigHere      the nearest ore, under the ground: dig down to it
//   PickUp       the ore, once it shows: pick it up
//   SellDesk     sell what the bag holds at the sell desk
//   Workbench    the workbench, where money buys refills, lamps and upgrades
//   SaveStation  save the game at the save station
// It ends the first time a save is written, whatever step it is at, or when skipped (its button,
// F1, a pad's B); either way the preference "GuideDone" keeps it from showing again. A continued
// game was saved before, so it never shows there. The lines name the input in use: the mouse and
// keys, a pad's buttons, or the touch controls. It hides behind the game's panels.

#include <string>

#include "engine/core/object.h"
#include "game/core/scene_singleton.h"

#include <glm/glm.hpp>

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class OreItem;

class GuidePanel : public SceneSingleton<GuidePanel> {
public:
  enum class Step { DigHere, PickUp, SellDesk, Workbench, SaveStation, Done };
  static constexpr const char* DonePreference = "GuideDone";
  static constexpr const char* SkipButton = "SkipGuide";  // the input kit's button: F1, a pad's B

  void Awake() override;
  void Start() override;
  void Update() override;

  Step CurrentStep() const { return m_Step; }
  static const char* StepName(Step step);
  bool IsShown() const;
  // The phrase of the line showing ("Guide/DigHere/Keys"), empty while none is.
  const std::string& LinePhrase() const { return m_LinePhrase; }
  // Where the marker points, in the world (nothing shows the marker while it is hidden).
  glm::vec3 TargetPoint() const { return m_TargetPoint; }
  bool MarkerShown() const;
  // The skip button's action.
  void Skip();

private:
  void Bind();
  void Begin();
  void Advance();
  void GoTo(Step step);
  void Finish(const char* why);
  void Show();
  OreItem* NearestOre() const;
  float OreCost(const OreItem& ore) const;
  bool OreInReachAndSight(const OreItem& ore) const;
  bool TargetFor(Step step, glm::vec3& point, std::string& label);

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::CanvasGroup* m_MarkerCG = nullptr;
  engine::ui::RectTransform* m_MarkerRect = nullptr;
  engine::ui::Text* m_MarkerTxt = nullptr;
  engine::ui::Text* m_LineTxt = nullptr;
  engine::ui::Text* m_StepNoTxt = nullptr;
  engine::ui::Button* m_SkipBtn = nullptr;

  Step m_Step = Step::DigHere;
  bool m_Begun = false;
  bool m_Bound = false;
  engine::Ref<OreItem> m_Ore;  // the ore the first two steps are about
  int m_LastMoney = 0;
  int m_LastBag = 0;
  std::string m_LinePhrase;
  std::string m_MarkerLabel;
  glm::vec3 m_TargetPoint{0.0f};
  int m_SaveSubscription = -1;
};

}  // namespace game
