#pragma once
// DesktopHud: what a keyboard, mouse and gamepad player needs where the phone has touch buttons
// (data/ui/desktop_hud.json, drawn over the HUD and the action bar):
//   - a crosshair at the screen centre, dimmed while nothing diggable is within the tool's reach
//   - a prompt while a station can be used ("E  Sell"; a pad's button once the pad is in use; the
//     phrase alone while the touch controls are shown, their Use button being the way in)
//   - keys (and pad buttons) for the HUD's buttons, with a hint on each button and on the
//     action bar's slots; the hints name the pad's buttons while the pad is in use and hide
//     while the touch controls show
//   - a ring that flashes out from the centre at each press of "Shoot"
//   - the strike's cooldown: a ring round the crosshair that fills while a tap tool recovers from
//     a strike and is gone the moment it can strike again
//   - a line over the crosshair while "Shoot" is held to no effect: the ground is a little beyond
//     the tool's reach ("step closer"), or the tool is ready and a held button does not strike
//     again without the non-stop dig mode ("click again"; the pad's or the touch button's words)
//   - the low-battery hint: an animated arrow at the recharge page's button with a short line,
//     while the role state shows its hint arrow (until the first battery refill)
// It only reads the game's state and presses the HUD's own buttons; it holds no game state.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class DesktopHud : public engine::Component {
public:
  // A hint on one widget: the key's and the pad button's names.
  struct Hint {
    std::string Target;  // "HudPanel/m_InventoryBtn", from the canvas
    std::string Key;
    std::string Pad;
  };
  // Set from the layout.
  std::vector<Hint> m_Hints;
  engine::ObjectTemplate m_HintTemplate;
  std::string m_ArrowTarget = "HudPanel/m_RechargeBtn";
  engine::ObjectTemplate m_ArrowTemplate;

  // How long the Shoot ring takes to fade out, in seconds.
  static constexpr float ShootRingSeconds = 0.3f;
  static constexpr float DimmedCrosshairAlpha = 0.3f;
  // How long "Shoot" is held to no effect before the line over the crosshair says why, seconds.
  static constexpr float IdleHoldSeconds = 0.5f;
  static constexpr double BedrockHintSeconds = 2.0;  // the line after a strike on bedrock
  // How far past the tool's reach ground still counts as "a step away", world units.
  static constexpr float StepCloserRange = 4.0f;

  // The key name shown for a station's prompt, by the input in use.
  static constexpr const char* InteractKey = "E";
  static constexpr const char* InteractPadButton = "X";

  void Awake() override;
  void Start() override;
  void Update() override;

  // For tests and the runner.
  bool CrosshairBright() const { return m_CrosshairBright; }
  bool PromptShown() const { return m_PromptShown; }
  const std::string& PromptText() const;
  bool ArrowShown() const { return m_ArrowShown; }
  // The strike ring's fill, 0 to 1, while a tap tool recovers; negative while it is ready.
  float StrikeCooldown() const { return m_StrikeCooldown; }
  // The phrase of the line over the crosshair ("" while none shows).
  const std::string& DigHintPhrase() const { return m_DigHintPhrase; }

private:
  void Bind();
  engine::GameObject* FindFromCanvas(const std::string& path) const;
  void UpdateCrosshair(bool modal);
  void UpdatePrompt(bool modal, bool pad, bool touch);
  void UpdateHints(bool pad, bool touch);
  void UpdateShootRing();
  void UpdateStrikeFeedback(bool modal, bool pad, bool touch);
  void UpdateArrow();
  void RunHotkeys(bool modal);

  engine::ui::CanvasGroup* m_Crosshair = nullptr;
  engine::ui::CanvasGroup* m_Prompt = nullptr;
  engine::ui::Text* m_PromptTxt = nullptr;
  engine::ui::CanvasGroup* m_ShootRing = nullptr;
  engine::ui::CanvasGroup* m_StrikeRing = nullptr;
  engine::ui::Image* m_StrikeRingFill = nullptr;
  engine::ui::CanvasGroup* m_DigHint = nullptr;
  engine::ui::Text* m_DigHintTxt = nullptr;
  struct PlacedHint {
    engine::Ref<engine::GameObject> Object;
    engine::ui::Text* Label = nullptr;
    const Hint* Source = nullptr;
  };
  std::vector<PlacedHint> m_Placed;
  engine::Ref<engine::GameObject> m_Arrow;
  engine::ui::Text* m_ArrowGlyph = nullptr;
  float m_ShootRingTime = -1.0f;
  float m_StrikeCooldown = -1.0f;  // the share of the current strike's recovery gone by; < 0 ready
  float m_StrikeTime = 0.0f;       // seconds since the current strike began
  float m_IdleHold = 0.0f;         // seconds "Shoot" has been held to no effect
  bool m_ToolWasReady = true;
  std::string m_DigHintPhrase;
  bool m_MarkerWasActive = false;
  bool m_CrosshairBright = false;
  bool m_PromptShown = false;
  bool m_ArrowShown = false;
  int m_HintsMode = -1;  // 0 keys, 1 pad, 2 hidden
  bool m_Bound = false;
};

}  // namespace game
