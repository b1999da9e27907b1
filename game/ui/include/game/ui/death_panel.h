#pragma once
// DeathPanel: shown when the player dies (scene singleton), naming the cause. It fades in over
// 0.3 s, plays the "Death" animation, and 1 s later offers two ways out for 15 s: respawn at the
// respawn point after a rewarded advert, or give up and go back to the menu. When the countdown
// runs out the menu is loaded. Pressing respawn stops the countdown for good; the panel then
// waits for the advert or for "no".

#include "engine/core/object.h"
#include "engine/services/timers.h"
#include "engine/services/tweens.h"
#include "game/core/scene_singleton.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine::ui

namespace game {

class UiAnimator;

class DeathPanel : public SceneSingleton<DeathPanel> {
public:
  static constexpr float CountdownSeconds = 15.0f;
  static constexpr float FadeInSeconds = 0.3f;
  static constexpr float ButtonDelaySeconds = 1.0f;

  // Set in the scene: the respawn point (its position and rotation).
  engine::Ref<engine::GameObject> m_RespawnTrams;

  void Awake() override;
  void Start() override;
  void Update() override;

  // isHPZero: the hit points ran out (true) or the battery did (false). Opened once per death of
  // the role state (InterfaceLinks::ShowDeath).
  void SetActive(bool isActive, bool isHPZero);
  // The reward action of the respawn button.
  void Respawn();

  // Open: from the start of its fade-in until it is hidden.
  bool IsShown() const;
  bool IsHPZero() const { return m_IsHPZero; }
  bool CountdownRunning() const { return m_BeginCountdown; }

private:
  void Bind();
  void BackToMenu();

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Button* m_RespawnBtn = nullptr;
  engine::ui::Button* m_NoBtn = nullptr;
  engine::ui::Text* m_CountdownTxt = nullptr;
  engine::ui::Text* m_CauseDeathTxt = nullptr;
  UiAnimator* m_Animator = nullptr;
  float m_Countdown = CountdownSeconds;
  bool m_BeginCountdown = false;
  bool m_IsHPZero = false;
  engine::Tween m_Fade;
  engine::TimerService::Id m_ButtonTimer = 0;
  bool m_Bound = false;
};

}  // namespace game
