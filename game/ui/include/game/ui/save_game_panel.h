#pragma once
// SaveGamePanel: the yes/no question of the save station (scene singleton). Yes hides the
// question, then saves the whole game; no only hides it.
// Below the question, a status line tells how a save went ("Saved", or why it failed) when the
// save writer reports it, and what a continue wants the player to know (an older save loaded,
// a terrain that could not be restored). It shows for StatusSeconds over the game, one line
// after the other, and takes no touches, so the game goes on.

#include <deque>
#include <string>
#include <string_view>

#include "engine/services/timers.h"
#include "game/core/scene_singleton.h"

namespace engine::ui {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine::ui

namespace game {

class SaveGamePanel : public SceneSingleton<SaveGamePanel> {
public:
  static constexpr float StatusSeconds = 3.0f;

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetActive(bool isActive);
  bool IsShown() const;

  // Queues a status line (a phrase name), shown at once when none is showing; now: in place of
  // whatever shows or waits (a save's outcome replaces the one before).
  void ShowStatus(std::string_view phrase, bool now = false);
  bool StatusShown() const;
  // The phrase of the line showing, empty when none is.
  std::string StatusPhrase() const;

private:
  void Bind();
  void ShowNext();

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Button* m_YesBtn = nullptr;
  engine::ui::Button* m_NoBtn = nullptr;
  engine::ui::CanvasGroup* m_StatusCG = nullptr;
  engine::ui::Text* m_StatusTxt = nullptr;
  std::deque<std::string> m_StatusQueue;
  engine::TimerService::Id m_StatusTimer = 0;
  bool m_Bound = false;
  bool m_LoadNoticesShown = false;
};

}  // namespace game
