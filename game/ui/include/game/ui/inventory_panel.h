#pragma once
// InventoryPanel: how full the bag is ("3/10") and one pooled row per kind with its count,
// opened from the HUD (scene singleton). It sells nothing. Each opening tells the host (code 4)
// and asks for an interstitial.
//
// InventoryItem: one row, name and count.

#include <string>
#include <vector>

#include "engine/core/scene.h"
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

class InventoryItem : public engine::Component {
public:
  void Awake() override { Bind(); }
  // Finds the texts (a row cloned under a hidden parent is filled before it wakes).
  void Bind();
  // The ore's phrase name ("Ore/Gold": its text follows the language) and the count.
  void SetInfo(const std::string& namePhrase, const std::string& count);
  void SetTraceOwner(const std::string& owner);

  engine::ui::Text* m_NameTxt = nullptr;
  engine::ui::Text* m_CountTxt = nullptr;
};

class InventoryPanel : public SceneSingleton<InventoryPanel> {
public:
  // Set in the scene: the row template.
  engine::ObjectTemplate m_ItemTemplate;

  void Awake() override;
  void Start() override;

  void SetActive(bool isActive);
  bool IsShown() const;
  const std::vector<engine::Ref<InventoryItem>>& Items() const { return m_Items; }

private:
  void Bind();
  InventoryItem* Row(std::size_t index);

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Button* m_CloseBtn = nullptr;
  engine::GameObject* m_ItemParent = nullptr;
  engine::ui::Text* m_CapacityTxt = nullptr;
  engine::GameObject* m_EmptyObj = nullptr;
  std::vector<engine::Ref<InventoryItem>> m_Items;
  bool m_Bound = false;
};

}  // namespace game
