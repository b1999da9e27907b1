#pragma once
// UpgradeItem: one upgrade line on the workbench page (digging tool, bag, battery, jetpack),
// level 1 to MaxLevel with a level name, a level slider and the price of the next level. Its
// button is interactable only below level 7 with enough money; that is the only guard.
// m_Prices[L - 1] is the price from level L to L + 1; m_LevelNames[L - 1] the phrase shown at
// level L. A line marked NeedUnlock shows its unlock button until one rewarded advert was
// watched for it ("Unlock" + the type name; UnlockBattery is shared with the battery shop item).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine::ui {
class Button;
class Slider;
class Text;
}  // namespace engine::ui

namespace game {

enum class UpgradeType : int { Shovel = 0, Inventory = 1, Battery = 2, Jetpack = 3 };
std::string_view UpgradeTypeName(UpgradeType type);
std::optional<UpgradeType> UpgradeTypeFromName(std::string_view name);

class UpgradeItem : public engine::Component {
public:
  static constexpr int MaxLevel = 7;

  // Set in the scene.
  UpgradeType m_Type = UpgradeType::Shovel;
  std::vector<int> m_Prices;
  std::vector<std::string> m_LevelNames;
  bool m_NeedUnlock = false;

  void Awake() override;
  void OnEnable() override;
  void Start() override;

  void Upgrade();
  void Unlock();
  void UpdateMoney(int money);
  void UpdateLevel(int currentLevel, int money);

  int Level() const { return m_Level; }
  bool UnlockButtonShown() const;

private:
  void Bind();
  // A locked item shows its unlock cover in place of its buy button.
  void ShowLocked(bool locked);
  // The price of the next level, or nothing at the top or past the price table.
  std::optional<int> NextPrice() const;

  engine::ui::Button* m_UpgradeBtn = nullptr;
  engine::ui::Slider* m_LevelSlider = nullptr;
  engine::ui::Text* m_PriceTxt = nullptr;
  engine::ui::Text* m_LevelTxt = nullptr;
  engine::ui::Button* m_UnlockBtn = nullptr;
  int m_Level = 1;
  bool m_Subscribed = false;
  bool m_Bound = false;
};

}  // namespace game
