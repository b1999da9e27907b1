#pragma once
// HudPanel: the always-visible overlay of the game scene (scene singleton).
//   SetHP, SetBattery    bars and truncated percentages, on every change of the role state (its
//                        RoleFeedback, through InterfaceLinks)
//   SetDepth             the depth text and the store button, shown only below 4 m, once per frame
//                        from the movement controller (its PlayerHud, through InterfaceLinks)
//   IsAutoDig, IsContinuousDig   the two timed dig modes, 30 s each, bought with a rewarded advert;
//                        the tool controller reads them every frame through the same PlayerHud
//   the target marker    points at m_TargetTrans while the battery is at or below 30 %, sliding
//                        along the screen border when the target is off screen; where that
//                        would put it over one of the HUD's buttons or touch controls it moves
//                        in towards the middle until it is clear of them. Its area follows the
//                        canvas, so a new window size lays it out anew.
// Its buttons open the inventory, settings, store (workbench, remotely) and recharge panels and
// grant 50 money after a rewarded advert. The first store use of the installation is free
// (preference "FreeStore"). The back key with no panel open brings up the settings.

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "game/core/scene_singleton.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace engine::ui

namespace game {

class HudPanel : public SceneSingleton<HudPanel> {
public:
  static constexpr float MaxContinuousTime = 30.0f;
  static constexpr float MaxAutoTime = 30.0f;
  // Half the marker's margin on each side of the canvas: the marker area is the canvas less 105.
  static constexpr float MarkerMargin = 105.0f;

  // A world point in viewport coordinates: x, y from 0 to 1 across the screen (origin
  // bottom-left), z the depth along the camera's forward axis (negative behind it).
  using ViewportProjection = std::function<glm::vec3(const glm::vec3& world)>;

  // Set in the scene.
  engine::Ref<engine::GameObject> m_TargetTrans;
  ViewportProjection m_Cam;
  // Opens the settings panel (the front end's): the settings button and the back key call it.
  std::function<void()> m_OpenSettings;

  void Awake() override;
  void Start() override;
  void Update() override;

  // On every hit-point change of the role state (InterfaceLinks::ShowHP); fraction of 100, not
  // clamped.
  void SetHP(float value);
  // On every battery change of the role state (InterfaceLinks::ShowBattery); fraction of the
  // capacity, not clamped.
  void SetBattery(float value);
  // After each frame's movement, from the movement controller (InterfaceLinks::SetDepth); whole
  // metres, negative below the surface.
  void SetDepth(int depth);

  bool IsAutoDig() const { return m_IsAutoDig; }
  bool IsContinuousDig() const { return m_IsContinuousDig; }

  // Reward actions of the two dig-mode buttons.
  void StartContinuousDig();
  void StartAutoDig();

  glm::vec2 MarkerArea() const { return {width, height}; }
  // Places the marker for a projected target (x, y viewport, z depth); the per-frame step uses it.
  void PlaceMarker(glm::vec3 viewport);
  // The same placement for another marker on the HUD's canvas (the guide's), anchored at its centre.
  void PlaceMarkerAt(engine::ui::RectTransform& rect, glm::vec3 viewport);
  // The marker's anchored position, as last placed.
  glm::vec2 MarkerPosition() const;
  // Off: the marker stands where the border rule puts it, over a button or not (the rule's own
  // tests, and the layout check's test of what it finds then).
  bool m_MarkerKeepsClear = true;

private:
  void Bind();
  void OpenStore();
  void UpdateTimer(bool& running, float& time, float maxTime, engine::ui::Image* bar, engine::ui::Text* text);
  void SetDigButtonsInteractable(bool interactable);
  void UpdateMarker();
  void UpdateMarkerArea();
  void PlaceMarkerOnBorder(engine::ui::RectTransform& rect, glm::vec3 viewport);
  void KeepMarkerClear(engine::ui::RectTransform& rect);

  engine::ui::Slider* m_HPBar = nullptr;
  engine::ui::Text* m_HPTxt = nullptr;
  engine::ui::Slider* m_BatteryBar = nullptr;
  engine::ui::Text* m_BatteryTxt = nullptr;
  engine::ui::Text* m_DepthTxt = nullptr;
  engine::ui::Button* m_InventoryBtn = nullptr;
  engine::ui::Button* m_SettingsBtn = nullptr;
  engine::ui::Button* m_StoreBtn = nullptr;
  engine::ui::Button* m_AddMoneyBtn = nullptr;
  engine::ui::Button* m_RechargeBtn = nullptr;
  engine::ui::Image* m_FreeIcon = nullptr;
  engine::ui::Image* m_ADIcon = nullptr;
  engine::ui::Button* m_ContinuousDigBtn = nullptr;
  engine::ui::Image* m_ContinuousCountdownBar = nullptr;
  engine::ui::Text* m_ContinuousCountdownTxt = nullptr;
  engine::ui::Button* m_AutoDigBtn = nullptr;
  engine::ui::Image* m_AutoCountdownBar = nullptr;
  engine::ui::Text* m_AutoCountdownTxt = nullptr;
  float m_ContinuousTime = 0.0f;
  float m_AutoTime = 0.0f;
  bool m_IsAutoDig = false;
  bool m_IsContinuousDig = false;
  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::RectTransform* m_Rect = nullptr;
  float width = 0.0f;
  float height = 0.0f;
  glm::vec3 pos{0.0f};
  int m_LastHeight = 0;

  bool m_Bound = false;
};

}  // namespace game
