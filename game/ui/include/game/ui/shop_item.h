#pragma once
// ShopItem: one consumable on the workbench page, of a ShopItemType:
//   Dynamite 100 and Lamp 25 (fixed prices; buying adds one), Battery and Health refills whose
//   price follows the missing amount (one money buys 80 battery or 10 hit points), cut to the
//   money the player has.
// An item marked NeedUnlock shows its unlock button until one rewarded advert was watched for it
// ("Unlock" + the type name in the preferences; the battery item and the battery upgrade line
// share UnlockBattery). Items follow the role state's money, battery and hit-point events.

#include <optional>
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

enum class ShopItemType : int { Dynamite = 0, Lamp = 1, Battery = 2, Health = 3 };
std::string_view ShopItemTypeName(ShopItemType type);
std::optional<ShopItemType> ShopItemTypeFromName(std::string_view name);

class ShopItem : public engine::Component {
public:
  static constexpr float BatteryPerMoney = 80.0f;
  static constexpr float HPPerMoney = 10.0f;
  static constexpr int DynamitePrice = 100;
  static constexpr int LampPrice = 25;

  // Set in the scene.
  ShopItemType m_Type = ShopItemType::Dynamite;
  bool m_NeedUnlock = false;

  void Awake() override;
  void OnEnable() override;
  void Start() override;

  void Buy();
  // The reward action of the unlock button.
  void Unlock();
  void ToggleInfo();
  void UpdateMoney(int money);
  void UpdateBattery(float battery, float maxBattery, int money);
  void UpdateHP(float HP, float maxHP, int money);
  void RefreshRefill(float value, float maxValue, int money, float unit);

  int Price() const { return m_Price; }
  bool UnlockButtonShown() const;

private:
  void Bind();
  // A locked item shows its unlock cover in place of its buy button.
  void ShowLocked(bool locked);

  engine::ui::Button* m_InfoBtn = nullptr;  // optional
  engine::ui::Button* m_BuyBtn = nullptr;
  engine::GameObject* m_InfoObj = nullptr;
  engine::ui::Text* m_PriceTxt = nullptr;
  engine::ui::Button* m_UnlockBtn = nullptr;
  int m_Price = 99999;
  bool m_Subscribed = false;
  bool m_Bound = false;
};

}  // namespace game
