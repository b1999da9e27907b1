#pragma once
// MoneyLabel: a text that shows the money of the latest OnMoneyChanged event, followed by "$".
// Any number of them stand on the HUD and the panels; each follows the role state from the
// moment it is enabled.
//
// The first amount a label gets shows at once. After that a change counts up (or down) to the
// new amount over CountTime(change) seconds of real time, always ending on the exact amount,
// and has its moment: the label swells and flushes (green for money coming in, a sale; red for
// money going out, a purchase) and the change itself ("+152$", "-25$") shows beside the amount,
// in the part of the label's box the amount leaves free, rising (or sinking) as it fades. A label nobody can see (its
// panel hidden) jumps straight to the amount. Only the amount the count ends on goes to the trace as text; the moment
// leaves an "effect" line.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::ui {
class Text;
class RectTransform;
}  // namespace engine::ui

namespace game {

class MoneyLabel : public engine::Component {
public:
  static constexpr float MomentTime = 0.9f;      // the swell and the drifting change
  static constexpr float SwellScale = 0.08f;     // within the margin a label keeps in its box
  static constexpr float DriftDistance = 16.0f;  // canvas units
  // Seconds a change of that many takes to count: longer for bigger sums, never tedious.
  static float CountTime(int change);

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void SetMoney(int money);
  engine::ui::Text* Label() const { return m_Text; }
  // What the label reads now, and the amount it is counting to.
  int ShownMoney() const { return m_Shown; }
  int TargetMoney() const { return m_Target; }
  bool Counting() const { return m_Counting; }
  // The drifting change (hidden between moments).
  engine::ui::Text* ChangeText() const { return m_Change; }

private:
  void Show(int money, bool final);

  engine::ui::Text* m_Text = nullptr;
  engine::ui::Text* m_Change = nullptr;
  engine::ui::RectTransform* m_ChangeRect = nullptr;
  std::string m_TraceName;
  glm::vec4 m_BaseColour{1.0f};
  glm::vec4 m_MomentColour{1.0f};
  glm::vec3 m_BaseScale{1.0f};
  float m_DriftSign = 1.0f;  // up for money in, down for money out
  bool m_Subscribed = false;
  bool m_HasMoney = false;
  bool m_Counting = false;
  int m_Shown = 0;
  int m_From = 0;
  int m_Target = 0;
  float m_CountElapsed = 0.0f;
  float m_CountTime = 0.0f;
  float m_MomentElapsed = MomentTime;
};

}  // namespace game
