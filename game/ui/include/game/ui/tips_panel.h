#pragma once
// TipsPanel: the notices of the mining loop (scene singleton). They follow the role state: its
// RoleFeedback calls reach them through InterfaceLinks, which plays the matching sound, where
// there is one, just before.
//   SetFindNewOreCG()          the new-kind banner: slides in from (0, -250) to y -90, hides
//                              2.5 s later (fade 0.4 s, slide to y 90)
//   SetPickUpOre(kind)         "+ " and the ore's name; slides in from (0, -500) to y -350,
//                              hides 2 s later (fade 0.4 s, slide to y -150)
//   SetOreDestroyed()          the ore-destroyed notice, for 1 s after the last call
//   SetInventoryFull, SetBatteryLow, SetBatteryCritical   steady notices, on until switched off
// A new call restarts its banner from the begin position, whatever it was doing. Every notice
// shown or hidden goes to the trace as a "notice" event.

#include <glm/glm.hpp>

#include "engine/services/timers.h"
#include "engine/services/tweens.h"
#include "game/core/ore_type.h"
#include "game/core/scene_singleton.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class TipsPanel : public SceneSingleton<TipsPanel> {
public:
  // Banner positions (anchored positions; the scene may override them).
  glm::vec2 m_FindNewOreBeginPos{0.0f, -250.0f};
  float m_FindNewOreShowPosY = -90.0f;
  float m_FindNewOreHidePosY = 90.0f;
  glm::vec2 m_PickUpOreBeginPos{0.0f, -500.0f};
  float m_PickUpOreShowPosY = -350.0f;
  float m_PickUpOreHidePosY = -150.0f;

  static constexpr float FadeInSeconds = 0.5f;
  static constexpr float SlideSeconds = 0.5f;
  static constexpr float FadeOutSeconds = 0.4f;
  static constexpr float FindNewOreShowSeconds = 2.5f;
  static constexpr float PickUpOreShowSeconds = 2.0f;
  static constexpr float OreDestroyedSeconds = 1.0f;

  void Awake() override;

  void SetPickUpOre(OreType oreType);
  void SetFindNewOreCG();
  void SetOreDestroyed();
  void SetInventoryFull(bool isShow);
  void SetBatteryLow(bool isShow);
  void SetBatteryCritical(bool isShow);

  bool InventoryFullShown() const;
  bool BatteryLowShown() const;
  bool BatteryCriticalShown() const;
  bool OreDestroyedShown() const;
  // How many times the new-kind banner and the ore-destroyed notice were played since the scene
  // started.
  int NewKindCount() const { return m_NewKindCount; }
  int OreDestroyedCount() const { return m_OreDestroyedCount; }

  engine::ui::CanvasGroup& FindNewOreGroup() const { return *m_FindNewOreCG; }
  engine::ui::CanvasGroup& PickUpOreGroup() const { return *m_PickUpOreCG; }
  engine::ui::RectTransform& FindNewOreRect() const { return *m_FindNewOreRect; }
  engine::ui::RectTransform& PickUpOreRect() const { return *m_PickUpOreRect; }

private:
  struct Banner {
    engine::ui::CanvasGroup* Group = nullptr;
    engine::ui::RectTransform* Rect = nullptr;
    engine::TimerService::Id Timer = 0;
    engine::Tween GroupTween;
    engine::Tween RectTween;
  };
  void Bind();
  void Play(Banner& banner, const char* name, glm::vec2 begin, float showY, float hideY, float showSeconds);
  void Steady(engine::GameObject* notice, const char* name, bool show);

  engine::ui::CanvasGroup* m_FindNewOreCG = nullptr;
  engine::ui::RectTransform* m_FindNewOreRect = nullptr;
  engine::ui::CanvasGroup* m_PickUpOreCG = nullptr;
  engine::ui::RectTransform* m_PickUpOreRect = nullptr;
  engine::ui::Text* m_OreNameText = nullptr;
  engine::GameObject* m_InventoryFull = nullptr;
  engine::GameObject* m_BatteryLow = nullptr;
  engine::GameObject* m_BatteryCritical = nullptr;
  engine::GameObject* m_OreDestroyed = nullptr;
  engine::TimerService::Id m_OreDestroyedTimer = 0;
  Banner m_FindNewOre;
  Banner m_PickUpOre;

  int m_NewKindCount = 0;
  int m_OreDestroyedCount = 0;
  bool m_Bound = false;
};

}  // namespace game
