/*
 * Runs one shop entry, which sells a fixed-price item (dynamite, lamp) or a refill (battery,
 * health). Role events keep m_Price and the buy button up to date, and Buy then charges whatever
 * m_Price holds at the click. Awake sets the fixed prices, OnEnable subscribes to the role, and
 * Start wires the buttons and picks between the unlock and the buy button. An unlock is kept in
 * the preferences, so it outlasts the session.
 */
#include "game/ui/shop_item.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/ui_format.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {
namespace {

// Indexed by the enum's numeric value, so the order must match ShopItemType. The names also go
// into the preference keys: changing one would make unlocks already stored under the old name
// unreadable.
constexpr std::array<std::string_view, 4> ShopNames{"Dynamite", "Lamp", "Battery", "Health"};
// A gap this small counts as full: nothing to buy.
constexpr float FullGap = 0.01f;

// Null while there is no game manager or it has no role; callers check before use.
RoleManager* Role() { return GameManager::Exists() ? GameManager::Inst().Role : nullptr; }

std::string UnlockKey(ShopItemType type) { return "Unlock" + std::string(ShopItemTypeName(type)); }

}  // namespace

// A value beyond the table gives "Unknown" instead of reading past its end.
std::string_view ShopItemTypeName(ShopItemType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < ShopNames.size() ? ShopNames[i] : std::string_view("Unknown");
}

// The match is exact, including case. "Unknown" is not in the table, so it comes back as nullopt.
std::optional<ShopItemType> ShopItemTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < ShopNames.size(); ++i)
    if (ShopNames[i] == name) return static_cast<ShopItemType>(i);
  return std::nullopt;
}

// Called from both Awake and Start; the flag makes the second call do nothing.
void ShopItem::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  // The info button is optional: only items that have one in the layout toggle a description.
  if (engine::GameObject* info = engine::ui::FindDescendant(GetGameObject(), "m_InfoBtn"))
    m_InfoBtn = info->GetComponent<engine::ui::Button>();
  m_BuyBtn = b.Widget<engine::ui::Button>("m_BuyBtn");
  // Looked up only when the info button was found. Otherwise it stays null, which ToggleInfo
  // checks for.
  m_InfoObj = m_InfoBtn ? &b.Object("m_InfoObj") : nullptr;
  m_PriceTxt = b.Widget<engine::ui::Text>("m_PriceTxt");
  m_UnlockBtn = b.Widget<engine::ui::Button>("m_UnlockBtn");
}

// Only the fixed prices are known here. Battery and health get theirs from RefreshRefill once a
// role event arrives.
void ShopItem::Awake() {
  Bind();
  if (m_Type == ShopItemType::Dynamite) {
    m_Price = DynamitePrice;
    m_PriceTxt->SetText(Money(m_Price));
  } else if (m_Type == ShopItemType::Lamp) {
    m_Price = LampPrice;
    m_PriceTxt->SetText(Money(m_Price));
  }
}

void ShopItem::OnEnable() {
  RoleManager* role = Role();
  // With no role yet, m_Subscribed stays false, so a later enable tries again. Once set, it keeps
  // re-enabling from adding the handlers twice.
  if (m_Subscribed || !role) return;
  m_Subscribed = true;
  engine::Ref<ShopItem> self(this);
  role->OnMoneyChanged.Subscribe([self](int money) {
    if (ShopItem* item = self.Get()) item->UpdateMoney(money);
  });
  // A refill's price depends on its own stat as well as on money, so these two types listen to a
  // second event.
  if (m_Type == ShopItemType::Battery)
    role->OnBatteryChanged.Subscribe([self](float battery, float maxBattery, int money) {
      if (ShopItem* item = self.Get()) item->UpdateBattery(battery, maxBattery, money);
    });
  if (m_Type == ShopItemType::Health)
    role->OnHPChanged.Subscribe([self](float hp, float maxHP, int money) {
      if (ShopItem* item = self.Get()) item->UpdateHP(hp, maxHP, money);
    });
}

void ShopItem::Start() {
  Bind();
  if (m_InfoBtn) m_InfoBtn->OnClick.Subscribe([this] { ToggleInfo(); });
  m_BuyBtn->OnClick.Subscribe([this] { Buy(); });
  if (m_NeedUnlock) {
    m_UnlockBtn->OnClick.Subscribe([this] {
      RequestRewardedAd(WhileAlive(this, [](ShopItem& item) { item.Unlock(); }),
                        "Advert/UnlockShop/" + std::string(ShopItemTypeName(m_Type)));
    });
    // 1 means unlocked. A key never written reads as 0, so the item starts out locked.
    ShowLocked(engine::Services::Get().Prefs().GetFloat(UnlockKey(m_Type), 0.0f) != 1.0f);
  } else {
    // Nothing to unlock: a cover left in the layout would only block the item.
    ShowLocked(false);
  }
}

// Exactly one of the two buttons is active at a time.
void ShopItem::ShowLocked(bool locked) {
  m_UnlockBtn->GetGameObject().SetActive(locked);
  m_BuyBtn->GetGameObject().SetActive(!locked);
}

bool ShopItem::UnlockButtonShown() const { return m_UnlockBtn && m_UnlockBtn->GetGameObject().ActiveSelf(); }

void ShopItem::ToggleInfo() {
  if (m_InfoObj) m_InfoObj->SetActive(!m_InfoObj->ActiveSelf());
}

// For fixed-price items money only decides whether the button works. For refills it can change the
// price too, so the whole offer is worked out again from the role's current values.
void ShopItem::UpdateMoney(int money) {
  switch (m_Type) {
    case ShopItemType::Dynamite:
    case ShopItemType::Lamp:
      m_BuyBtn->SetInteractable(money >= m_Price);
      break;
    case ShopItemType::Battery:
      if (RoleManager* role = Role()) RefreshRefill(role->Battery(), role->MaxBattery(), money, BatteryPerMoney);
      break;
    case ShopItemType::Health:
      if (RoleManager* role = Role()) RefreshRefill(role->HP(), RoleManager::MaxHP, money, HPPerMoney);
      break;
  }
}

void ShopItem::UpdateBattery(float battery, float maxBattery, int money) {
  RefreshRefill(battery, maxBattery, money, BatteryPerMoney);
}

void ShopItem::UpdateHP(float HP, float maxHP, int money) { RefreshRefill(HP, maxHP, money, HPPerMoney); }

// Prices a refill at one unit of the stat per coin. With a gap of 25 and a unit of 10, the price
// is ceil(2.5) = 3; a player with 2 coins is offered a part refill for 2.
void ShopItem::RefreshRefill(float value, float maxValue, int money, float unit) {
  const float gap = maxValue - value;
  if (gap <= FullGap) {
    // Full, or over the capacity (a charge set directly): nothing to sell. A price from a
    // negative gap would pay the player for "buying".
    m_Price = 0;
    m_PriceTxt->SetPhrase("Full");
  } else {
    // Rounded up so the last, partly used coin still closes the gap; rounding down would leave a
    // remainder that could not be bought.
    m_Price = static_cast<int>(std::ceil(gap / unit));
    // Cut to what the player can pay (never below nothing, or a negative sum would refill for free).
    if (money < m_Price) m_Price = std::max(money, 0);
    // With no money m_Price is 0, but the label shows 1$ so the refill doesn't look free.
    m_PriceTxt->SetPhrase(m_Type == ShopItemType::Battery ? "Charge" : "Heal",
                          std::to_string(std::max(m_Price, 1)) + "$ {}");
  }
  // Zero means either full or no money; both disable the button.
  m_BuyBtn->SetInteractable(m_Price != 0);
}

void ShopItem::Buy() {
  RoleManager* role = Role();
  if (!role) return;
  AudioManager::Inst().PlaySound(SoundType::Upgrade, false);
  // Copied first, because a battery or health event during the purchase runs RefreshRefill, which
  // overwrites m_Price.
  const int p = m_Price;
  switch (m_Type) {
    case ShopItemType::Dynamite:
      role->SetDynamiteCount(role->DynamiteCount() + 1);
      break;
    case ShopItemType::Lamp:
      role->SetLampCount(role->LampCount() + 1);
      break;
    case ShopItemType::Battery:
      role->AddBattery(static_cast<float>(p) * BatteryPerMoney);
      break;
    case ShopItemType::Health:
      role->AddHP(static_cast<float>(p) * HPPerMoney);
      break;
  }
  // Paid after the stat has changed, so a refresh triggered by the new sum already sees the
  // refilled value.
  role->SetMoney(role->Money() - p);
}

// The unlock is stored and shown even without a role. Lamp and dynamite also come with one free
// piece; the refills add nothing.
void ShopItem::Unlock() {
  engine::Services::Get().Prefs().SetFloat(UnlockKey(m_Type), 1.0f);
  ShowLocked(false);
  RoleManager* role = Role();
  if (!role) return;
  if (m_Type == ShopItemType::Lamp) role->SetLampCount(role->LampCount() + 1);
  if (m_Type == ShopItemType::Dynamite) role->SetDynamiteCount(role->DynamiteCount() + 1);
}

}  // namespace game
