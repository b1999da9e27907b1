#pragma once
// SellPanel: the bag by kind, at the sell desk or from the remote workbench (scene singleton).
// One pooled row per kind in the bag's order (each kind where it first entered the bag): name,
// count, unit price, row total; below them the bag's value and the sell-all button. The rows
// are filled when the panel opens and not while it stays open. Each opening tells the host
// (code 4) and asks for an interstitial. Closed after a remote opening, it returns to the
// workbench.
//
// SellItem: one row, four texts.

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/services/timers.h"
#include "game/core/scene_singleton.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Text;
class VerticalLayoutGroup;
}  // namespace engine::ui

namespace game {

class SellItem : public engine::Component {
public:
  void Awake() override { Bind(); }
  // Finds the texts (a row cloned under a hidden parent is filled before it wakes).
  void Bind();
  // The ore's phrase name ("Ore/Gold": its text follows the language), count, price and total.
  void SetInfo(const std::string& namePhrase, const std::string& count, const std::string& price,
               const std::string& total);
  // The trace names of the texts start with this (the row's place in the panel).
  void SetTraceOwner(const std::string& owner);

  engine::ui::Text* m_NameTxt = nullptr;
  engine::ui::Text* m_CountTxt = nullptr;
  engine::ui::Text* m_PriceTxt = nullptr;
  engine::ui::Text* m_TotalTxt = nullptr;
};

class SellPanel : public SceneSingleton<SellPanel> {
public:
  // How long after filling the rows the layout is switched on again (seconds).
  static constexpr float RelayoutDelay = 0.02f;

  // Set in the scene: the row template.
  engine::ObjectTemplate m_ItemTemplate;

  void Awake() override;
  void Start() override;

  // isAD: opened from the remote workbench rather than at the desk.
  void SetActive(bool isActive, bool isAD);
  bool IsShown() const;
  bool IsAd() const { return m_IsAd; }
  const std::vector<engine::Ref<SellItem>>& Items() const { return m_Items; }

private:
  void Bind();
  void Sell();
  SellItem* Row(std::size_t index);

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::GameObject* m_EmptyObj = nullptr;
  engine::GameObject* m_ContentObj = nullptr;
  engine::ui::Button* m_CloseBtn = nullptr;
  engine::ui::Button* m_SellBtn = nullptr;
  engine::GameObject* m_ParentObj = nullptr;
  engine::ui::VerticalLayoutGroup* m_ParentGroup = nullptr;
  engine::GameObject* m_ItemParent = nullptr;
  engine::ui::Text* m_TotalTxt = nullptr;
  std::vector<engine::Ref<SellItem>> m_Items;
  bool m_IsAd = false;
  engine::TimerService::Id m_RelayoutTimer = 0;
  bool m_Bound = false;
};

}  // namespace game
