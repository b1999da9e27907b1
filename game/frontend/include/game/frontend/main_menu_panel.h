#pragma once
// MainMenuPanel: the menu scene "MenuUI". It starts "Digging" as a new game or as the saved
// game (asking first when a new game would replace a save), opens the settings, and carries the
// host's buttons: remove ads (a 3 s loading overlay, on real time), more games (53), the privacy
// dialog (52) and the back key (23). Each time it starts it asks for an interstitial and tells
// the host the menu shows (code 0). When the last continue could not read the save it says so.
// It hands the choice to the game scene through GameConfig::IsContinue and IsInGame.

#include "engine/core/object.h"
#include "engine/core/component.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine::ui

namespace game {

class MainMenuPanel : public engine::Component {
public:
  static constexpr float RemoveAdsOverlaySeconds = 3.0f;
  static constexpr int BackKeyCode = 23;
  static constexpr int PrivacyDialogCode = 52;
  static constexpr int MoreGamesCode = 53;

  // The menu, set when it wakes.
  static inline engine::Ref<MainMenuPanel> Instance;

  void Awake() override;
  void Start() override;
  void Update() override;

  void updateMenuUI();
  void SetNewGameActive(bool isActive);
  void removeAD();
  void restoreBtn() {}
  void MoreFunBtnClick();
  void showYinsiDialog();

  bool ConfirmationShown() const;
  bool LoadFailureShown() const;

private:
  void Bind();
  void EnterGame(bool isContinue);
  void CheckNetworkTimeOut();

  engine::ui::Button* m_NewGameBtn = nullptr;
  engine::ui::Button* m_SettingsBtn = nullptr;
  engine::ui::Button* n_ContinueBtn = nullptr;
  engine::ui::CanvasGroup* m_NewgameObj = nullptr;
  engine::ui::Button* m_YesBtn = nullptr;
  engine::ui::Button* m_NoBtn = nullptr;
  engine::GameObject* LoadingUI = nullptr;  // may be absent
  engine::GameObject* MoreFunBtn = nullptr;
  // The notice of a save that could not be read, with its text and its dismiss button.
  engine::ui::CanvasGroup* m_LoadFailureObj = nullptr;
  engine::ui::Text* m_LoadFailureTxt = nullptr;
  engine::ui::Button* m_LoadFailureOkBtn = nullptr;
  bool m_Bound = false;
};

}  // namespace game
