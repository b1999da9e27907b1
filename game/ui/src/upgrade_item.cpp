/*
 * Runs one upgrade entry: level bar, level name, price and buy button for a single tool or stat.
 * The role owns the real level; m_Level is a copy that UpdateLevel refreshes from the role's
 * events, and NextPrice derives the cost from it. Upgrade asks the role to raise the level and
 * then takes the money, while the widgets follow through the events. OnEnable subscribes, and
 * Start wires the buttons and the advert unlock.
 */
#include "game/ui/upgrade_item.h"

#include <array>
#include <string>

#include "engine/core/game_object.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/ui_format.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {
namespace {

// The order must match UpgradeType, whose numeric value is the index. The names are also part of
// the stored unlock keys, so they have to stay stable.
constexpr std::array<std::string_view, 4> UpgradeNames{"Shovel", "Inventory", "Battery", "Jetpack"};

RoleManager* Role() { return GameManager::Exists() ? GameManager::Inst().Role : nullptr; }

// Jetpack, for example, gives "UnlockJetpack".
std::string UnlockKey(UpgradeType type) { return "Unlock" + std::string(UpgradeTypeName(type)); }

}  // namespace

std::string_view UpgradeTypeName(UpgradeType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < UpgradeNames.size() ? UpgradeNames[i] : std::string_view("Unknown");
}

// Exact match only; a name outside the table gives nullopt, leaving the caller to decide.
std::optional<UpgradeType> UpgradeTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < UpgradeNames.size(); ++i)
    if (UpgradeNames[i] == name) return static_cast<UpgradeType>(i);
  return std::nullopt;
}

void UpgradeItem::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_UpgradeBtn = b.Widget<engine::ui::Button>("m_UpgradeBtn");
  m_LevelSlider = b.Widget<engine::ui::Slider>("m_LevelSlider");
  m_PriceTxt = b.Widget<engine::ui::Text>("m_PriceTxt");
  m_LevelTxt = b.Widget<engine::ui::Text>("m_LevelTxt");
  m_UnlockBtn = b.Widget<engine::ui::Button>("m_UnlockBtn");
}

void UpgradeItem::Awake() { Bind(); }

void UpgradeItem::OnEnable() {
  RoleManager* role = Role();
  // Leaving the flag unset when there is no role lets the next enable try again.
  if (m_Subscribed || !role) return;
  m_Subscribed = true;
  engine::Ref<UpgradeItem> self(this);
  role->OnMoneyChanged.Subscribe([self](int money) {
    if (UpgradeItem* item = self.Get()) item->UpdateMoney(money);
  });
  // One handler serves all four types; the switch below attaches it to the single level event that
  // concerns this item.
  auto level = [self](int current, int money) {
    if (UpgradeItem* item = self.Get()) item->UpdateLevel(current, money);
  };
  switch (m_Type) {
    case UpgradeType::Shovel:
      role->OnShovelLevelChanged.Subscribe(level);
      break;
    case UpgradeType::Inventory:
      role->OnInventoryLevelChanged.Subscribe(level);
      break;
    case UpgradeType::Battery:
      role->OnBatteryLevelChanged.Subscribe(level);
      break;
    case UpgradeType::Jetpack:
      role->OnJetpackLevelChanged.Subscribe(level);
      break;
  }
}

void UpgradeItem::Start() {
  Bind();
  m_UpgradeBtn->OnClick.Subscribe([this] { Upgrade(); });
  if (m_NeedUnlock) {
    m_UnlockBtn->OnClick.Subscribe([this] {
      RequestRewardedAd(WhileAlive(this, [](UpgradeItem& item) { item.Unlock(); }),
                        "Advert/UnlockUpgrade/" + std::string(UpgradeTypeName(m_Type)));
    });
    // Anything but a stored 1, including a missing key, counts as locked.
    ShowLocked(engine::Services::Get().Prefs().GetFloat(UnlockKey(m_Type), 0.0f) != 1.0f);
  } else {
    ShowLocked(false);
  }
}

void UpgradeItem::ShowLocked(bool locked) {
  m_UnlockBtn->GetGameObject().SetActive(locked);
  m_UpgradeBtn->GetGameObject().SetActive(!locked);
}

// False before Bind has found the button.
bool UpgradeItem::UnlockButtonShown() const { return m_UnlockBtn && m_UnlockBtn->GetGameObject().ActiveSelf(); }

// Price of the step from the current level to the next: m_Prices[0] pays for level 1 to 2, so
// level 3 reads index 2. There is none below level 1, at MaxLevel, or where the table is too
// short. Testing for levels below 1 first keeps the subtraction from turning into a huge unsigned
// index.
std::optional<int> UpgradeItem::NextPrice() const {
  if (m_Level < 1 || m_Level >= MaxLevel || static_cast<std::size_t>(m_Level - 1) >= m_Prices.size())
    return std::nullopt;
  return m_Prices[static_cast<std::size_t>(m_Level - 1)];
}

void UpgradeItem::UpdateMoney(int money) {
  const std::optional<int> price = NextPrice();
  // Having no next price disables the button, however much money there is.
  m_UpgradeBtn->SetInteractable(price && money >= *price);
}

// m_Level is set before UpdateMoney runs, because NextPrice reads it; the other way round the
// button would be judged by the previous level's price.
void UpgradeItem::UpdateLevel(int currentLevel, int money) {
  m_Level = currentLevel;
  m_LevelSlider->SetValue(static_cast<float>(currentLevel));
  UpdateMoney(money);
  const std::size_t index = static_cast<std::size_t>(m_Level - 1);
  // A level without a name leaves the label as it was. At level 0 the index has wrapped round, and
  // the first test keeps it from being used.
  if (m_Level >= 1 && index < m_LevelNames.size()) m_LevelTxt->SetPhrase(m_LevelNames[index]);
  const std::optional<int> price = m_Level <= MaxLevel - 1 ? NextPrice() : std::nullopt;
  // A bare "$" stands where there is no further step to buy.
  m_PriceTxt->SetText(price ? Money(*price) : std::string("$"));
}

void UpgradeItem::Upgrade() {
  RoleManager* role = Role();
  // Taken before the role changes: a level event moves m_Level on, and NextPrice would then give
  // the following step's price. With prices 10 and 20, going from level 1 to 2 must cost 10.
  const std::optional<int> price = NextPrice();
  if (!role || !price) return;  // past the top or the price table: nothing to buy
  AudioManager::Inst().PlaySound(SoundType::Upgrade, false);
  const int p = *price;
  switch (m_Type) {
    case UpgradeType::Shovel:
      role->UpgradeShovel();
      break;
    case UpgradeType::Inventory:
      role->UpgradeInventory();
      break;
    case UpgradeType::Battery:
      role->UpgradeBattery();
      break;
    case UpgradeType::Jetpack:
      role->UpgradeJetpack();
      break;
  }
  role->SetMoney(role->Money() - p);
}

// Only opens the entry for buying; no level is granted.
void UpgradeItem::Unlock() {
  engine::Services::Get().Prefs().SetFloat(UnlockKey(m_Type), 1.0f);
  ShowLocked(false);
}

}  // namespace game
