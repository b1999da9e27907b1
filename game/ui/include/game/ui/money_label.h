#pragma once
// MoneyLabel: a text that shows the money of the latest OnMoneyChanged event, followed by "$".
// Any number of them stand on the HUD and the panels; each follows the role state from the
// moment it is enabled.

#include "engine/core/component.h"

namespace engine::ui {
class Text;
}

namespace game {

class MoneyLabel : public engine::Component {
public:
  void Awake() override;
  void OnEnable() override;

  void SetMoney(int money);
  engine::ui::Text* Label() const { return m_Text; }

private:
  engine::ui::Text* m_Text = nullptr;
  bool m_Subscribed = false;
};

}  // namespace game
