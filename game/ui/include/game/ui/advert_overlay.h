#pragma once
// AdvertOverlay: the desktop host simulator's advert on the screen (data/ui/advert.json, on a
// canvas above every other, in the scene that survives scene loads). While the simulator shows
// an advert and the player answers adverts (--ads=ask), it covers everything: the title, what
// the advert is for, a countdown with its bar, the close button and, for a rewarded advert, the
// collect button, which can be pressed once the countdown is over. Closing early reports
// nothing to the game; collecting has the simulator report the advert watched, as a phone's
// host does. It mirrors the simulator every frame and holds no state of its own. While it shows
// the game stands still (time scale 0), as a phone's game does behind the host's advert; the
// advert's own countdown runs on real time.
//
//   EnsureAdvertOverlay()   the scene builders call it (with the settings panel); once per run

#include "engine/core/component.h"

namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class HostSimulator;

class AdvertOverlay : public engine::Component {
public:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  bool IsShown() const;

private:
  void Bind();
  // The simulator whose advert the player answers here, if it shows one.
  static HostSimulator* AskingSimulator();

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Text* m_PurposeTxt = nullptr;
  engine::ui::Text* m_CountdownTxt = nullptr;
  engine::ui::Image* m_CountdownBar = nullptr;
  engine::ui::Button* m_CloseBtn = nullptr;
  engine::ui::Button* m_CollectBtn = nullptr;
  bool m_Bound = false;
  bool m_Shown = false;
  int m_AdvertNumber = 0;
  bool m_WasCollectable = false;
  float m_TimeScaleBefore = 1.0f;
};

// Builds the overlay in the persistent scene unless it is there.
void EnsureAdvertOverlay();

}  // namespace game
