#pragma once
// RechargePanel: the page of four money packs (scene singleton); it sends no host code.
// RechargeItem: one pack, by index 0 to 3: 50, 500, 1000 or 2000 money, each granted only after
// a watched rewarded advert, any number of times. Packs 1 to 3 show their price ("1.99 US$");
// pack 0 keeps the layout's text.

#include "game/core/scene_singleton.h"

namespace engine::ui {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine::ui

namespace game {

class RechargeItem : public engine::Component {
public:
  // Set in the scene.
  int m_Index = 0;

  void Awake() override;
  void Start() override;

  int Reward() const { return m_Reward; }
  float Price() const { return m_Price; }

private:
  engine::ui::Button* m_BuyBtn = nullptr;
  engine::ui::Text* m_RewardTxt = nullptr;
  engine::ui::Text* m_PriceTxt = nullptr;
  int m_Reward = 0;
  float m_Price = 0.0f;
};

class RechargePanel : public SceneSingleton<RechargePanel> {
public:
  void Awake() override;
  void Start() override;

  void SetActive(bool isActive);
  bool IsShown() const;

private:
  void Bind();

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Button* m_CloseBtn = nullptr;
  bool m_Bound = false;
};

}  // namespace game
