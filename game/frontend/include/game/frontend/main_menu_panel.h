#pragma once
// MainMenuPanel: the menu scene "MenuUI". It starts "Digging" as a new game or as the saved
// game (asking first when a new game would replace a save), opens the settings, and carries the
// host's buttons: remove ads (a 3 s loading overlay, on real time), more games (53), the privacy
// dialog (52) and the back key (23). Each time it starts it asks for an interstitial and tells
// the host the menu shows (code 0). When the last continue could not read the save it says so.
// It hands the choice to the game scene through GameConfig::IsContinue and IsInGame.
//
// With a cross-promotion feed that names an app, the more-games button shows the app's picture
// (through the picture cache) and a press opens its link through the host: at once on a phone,
// after the player confirms it elsewhere. Without one the button calls the host's more-games
// page (53). On a desktop the menu also has a Quit button (a phone's back key leaves instead).

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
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
  bool OpenLinkQuestionShown() const;
  // The name the promoted app's picture is drawn under, once it has loaded.
  static std::string PictureSprite(const std::string& pictureUrl);

private:
  void Bind();
  void EnterGame(bool isContinue);
  void CheckNetworkTimeOut();
  void UpdatePromotion();
  void SetOpenLinkActive(bool isActive);
  void OpenPromotedLink();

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
  // The promoted app: its picture on the more-games button and the question before its link opens.
  engine::ui::Image* m_MoreFunPicture = nullptr;
  engine::ui::Text* m_MoreFunLabel = nullptr;
  engine::ui::CanvasGroup* m_OpenLinkObj = nullptr;
  engine::ui::Text* m_OpenLinkTxt = nullptr;
  engine::ui::Button* m_OpenLinkYesBtn = nullptr;
  engine::ui::Button* m_OpenLinkNoBtn = nullptr;
  engine::ui::Button* m_QuitBtn = nullptr;
  std::string m_PromotedLink;
  const void* m_ShownPicture = nullptr;
  bool m_Bound = false;
};

}  // namespace game
