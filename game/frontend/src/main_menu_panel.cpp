/*
 * Runs the main menu by wiring its buttons, choosing which notices to show and handing the player
 * over to the game scene or the host. Awake finds the widgets and hooks up the optional host
 * buttons; Start adds the remaining handlers and sets the first state from the save on disk. After
 * that Update polls the back key and the promotion feed each frame. UpdatePromotion copies the
 * feed's link into m_PromotedLink, which the more-games press and the link question both read.
 * Both ways into the game end in EnterGame, which sets the GameConfig flags before it requests the
 * scene.
 */
#include "game/frontend/main_menu_panel.h"

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/render/device.h"
#include "engine/render/renderer.h"
#include "engine/services/host_activity.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/frontend/settings_panel.h"
#include "game/host/cross_promotion_feed.h"
#include "game/host/load_image_mgr.h"
#include "game/host/send_to_android.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {
namespace {

// An optional widget of the layout: the buttons the scene binds by hand.
template <class T>
T* Optional(engine::GameObject& root, std::string_view name) {
  // Gives null both when no object has the name and when the object lacks the component, so
  // callers test the result before using it.
  engine::GameObject* object = engine::ui::FindDescendant(root, name);
  return object ? object->GetComponent<T>() : nullptr;
}

// Without a graphics device the answer is false, so the menu then behaves as on a desktop: the
// Quit button shows and a promoted link is confirmed first.
bool OnPhone() {
  const engine::Device* device = engine::Device::TryGet();
  if (!device) return false;
  const engine::RuntimePlatform p = device->Info().Platform;
  return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IOS;
}

}  // namespace

void MainMenuPanel::Awake() {
  Instance = this;
  Bind();
  // The host buttons are bound in the scene, not by the start sequence.
  engine::GameObject& root = GetGameObject();
  // Each of these four buttons may be missing from the layout; its handler is then simply not
  // attached.
  if (auto* b = Optional<engine::ui::Button>(root, "m_RemoveAdBtn")) b->OnClick.Subscribe([this] { removeAD(); });
  if (auto* b = Optional<engine::ui::Button>(root, "m_RestoreBtn")) b->OnClick.Subscribe([this] { restoreBtn(); });
  if (auto* b = Optional<engine::ui::Button>(root, "MoreFunBtn")) b->OnClick.Subscribe([this] { MoreFunBtnClick(); });
  if (auto* b = Optional<engine::ui::Button>(root, "m_PrivacyBtn")) b->OnClick.Subscribe([this] { showYinsiDialog(); });
}

void MainMenuPanel::Bind() {
  // Awake and Start both call this; the flag makes the second call do nothing.
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_NewGameBtn = b.Widget<engine::ui::Button>("m_NewGameBtn");
  m_SettingsBtn = b.Widget<engine::ui::Button>("m_SettingsBtn");
  n_ContinueBtn = b.Widget<engine::ui::Button>("n_ContinueBtn");
  m_NewgameObj = b.Widget<engine::ui::CanvasGroup>("m_NewgameObj");
  m_YesBtn = b.Widget<engine::ui::Button>("m_YesBtn");
  m_NoBtn = b.Widget<engine::ui::Button>("m_NoBtn");
  LoadingUI = engine::ui::FindDescendant(GetGameObject(), "LoadingUI");
  // This has to be set before the picture and label lookups below, which search under this button
  // and dereference the pointer.
  MoreFunBtn = &b.Object("MoreFunBtn");
  m_LoadFailureObj = b.Widget<engine::ui::CanvasGroup>("m_LoadFailureObj");
  m_LoadFailureTxt = b.Widget<engine::ui::Text>("m_LoadFailureTxt");
  m_LoadFailureOkBtn = b.Widget<engine::ui::Button>("m_LoadFailureOkBtn");
  m_MoreFunPicture = Optional<engine::ui::Image>(*MoreFunBtn, "Picture");
  m_MoreFunLabel = Optional<engine::ui::Text>(*MoreFunBtn, "Label");
  m_OpenLinkObj = b.Widget<engine::ui::CanvasGroup>("m_OpenLinkObj");
  m_OpenLinkTxt = b.Widget<engine::ui::Text>("m_OpenLinkTxt");
  m_OpenLinkYesBtn = b.Widget<engine::ui::Button>("m_OpenLinkYesBtn");
  m_OpenLinkNoBtn = b.Widget<engine::ui::Button>("m_OpenLinkNoBtn");
  m_QuitBtn = b.Widget<engine::ui::Button>("m_QuitBtn");
}

void MainMenuPanel::Start() {
  Bind();
  // A press with a save on disk only opens the confirmation; the save is untouched until the
  // player presses Yes. With no save the game starts straight away.
  m_NewGameBtn->OnClick.Subscribe([this] {
    if (GameConfig::HasSave()) {
      SetNewGameActive(true);
      return;
    }
    EnterGame(false);
  });
  m_YesBtn->OnClick.Subscribe([this] {
    SetNewGameActive(false);
    GameManager::DeleteSave();  // both files, the previous generation and the manifest
    EnterGame(false);
  });
  m_NoBtn->OnClick.Subscribe([this] { SetNewGameActive(false); });
  n_ContinueBtn->OnClick.Subscribe([this] { EnterGame(true); });
  // Relies on the settings panel existing already; RegisterMenuScene's builder makes sure of it
  // before it builds this menu.
  m_SettingsBtn->OnClick.Subscribe([] { SettingsPanel::Inst().SetActive(true); });
  m_OpenLinkYesBtn->OnClick.Subscribe([this] {
    SetOpenLinkActive(false);
    OpenPromotedLink();
  });
  m_OpenLinkNoBtn->OnClick.Subscribe([this] { SetOpenLinkActive(false); });
  // A phone's back key leaves the game; a desktop has a button for it.
  m_QuitBtn->GetGameObject().SetActive(!OnPhone());
  m_QuitBtn->OnClick.Subscribe([] {
    BURRAK_TRACE("quit", {});
    if (engine::Device* device = engine::Device::TryGet())
      device->RequestQuit();
    else
      engine::Log::Line("Quit: no program to end");
  });

  // Decided once per start, so Continue stays hidden for this visit when no save was there at the
  // beginning.
  n_ContinueBtn->GetGameObject().SetActive(GameConfig::HasSave());
  RequestInterstitial();
  SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().MenuScene);
  updateMenuUI();

  // A continue that could not read the save came back here: say so, until the player dismisses it.
  m_LoadFailureOkBtn->OnClick.Subscribe([this] {
    // Clearing the failure is what stops the notice from returning at the next start of the menu;
    // hiding the panel alone would not.
    GameManager::ClearLoadFailure();
    ShowPanel(*m_LoadFailureObj, "LoadFailure", false);
  });
  // One panel serves two notices, and a failed load goes first. The notice about the previous save
  // is worked out afresh at each start, so it comes back for as long as InspectSave answers
  // Previous.
  if (!GameManager::LoadFailure().empty()) {
    m_LoadFailureTxt->SetPhrase("SaveUnreadable");
    ShowPanel(*m_LoadFailureObj, "LoadFailure", true);
  } else if (GameConfig::HasSave() && GameManager::InspectSave() == SaveSource::Previous) {
    // The last save did not finish; continue loads the one before it. One line says so.
    m_LoadFailureTxt->SetPhrase("Save/PreviousLoaded");
    if (auto* hint = Optional<engine::ui::Text>(GetGameObject(), "Hint")) hint->SetText("");
    ShowPanel(*m_LoadFailureObj, "LoadFailure", true);
  }
}

void MainMenuPanel::Update() {
  const engine::ui::EventSystem* events = engine::ui::EventSystem::Find();
  // The press is true for one frame, so one press sends one code. Without an event system there is
  // no input to read and the check is skipped.
  if (events && events->CancelPressedThisFrame()) SendToAndroid::CallHostItemInfo(BackKeyCode);
  UpdatePromotion();
}

std::string MainMenuPanel::PictureSprite(const std::string& pictureUrl) {
  // The name depends on the address alone, so a later visit to the menu asks the image registry
  // for the same name and can find the picture added before.
  return "remote/" + LoadImageMgr::GetMD5(pictureUrl);
}

void MainMenuPanel::UpdatePromotion() {
  const CrossPromotionFeed* feed = CrossPromotionFeed::Find();
  // Null when there is no feed component or the feed names no app; the rest of the method treats
  // the two alike.
  const Promotion* promotion = feed && feed->CurrentPromotion() ? &*feed->CurrentPromotion() : nullptr;
  const std::string link = promotion ? promotion->Link : std::string();
  const void* picture = promotion ? promotion->Picture.get() : nullptr;
  // This runs every frame, so it stops here unless something changed. An app usually passes twice:
  // first with its link and a null picture, which sets the label and hides the image, then again
  // when the picture has loaded and its address is no longer null. The stored address is only
  // compared, never read through.
  if (link == m_PromotedLink && picture == m_ShownPicture) return;
  m_PromotedLink = link;
  m_ShownPicture = picture;
  if (m_MoreFunLabel) {
    if (promotion && !promotion->Name.empty())
      m_MoreFunLabel->SetText(promotion->Name);
    else
      m_MoreFunLabel->SetPhrase("Menu/MoreGames");
  }
  if (!m_MoreFunPicture) return;
  if (!picture) {
    m_MoreFunPicture->GetGameObject().SetActive(false);
    return;
  }
  // The renderer draws the picture by name; it keeps its own copy of the pixels.
  const std::string sprite = PictureSprite(promotion->PictureUrl);
  if (engine::Renderer* renderer = engine::Renderer::TryGet()) {
    engine::UiImageRegistry& images = renderer->Images();
    // The pixels are added only when the name is not registered yet, which keeps repeated passes
    // from adding the same picture again.
    if (!images.FindByName(sprite)) {
      const engine::Picture& p = *promotion->Picture;
      images.SetName(sprite, images.Add(p.Width, p.Height, p.Rgba));
    }
  }
  m_MoreFunPicture->Sprite = sprite;
  m_MoreFunPicture->GetGameObject().SetActive(true);
}

void MainMenuPanel::updateMenuUI() { MoreFunBtn->SetActive(true); }

void MainMenuPanel::SetNewGameActive(bool isActive) {
  // Alpha alone would leave an invisible panel catching the clicks meant for the buttons beneath
  // it, so raycasts are switched along with it. ConfirmationShown reads the alpha back.
  m_NewgameObj->Alpha = isActive ? 1.0f : 0.0f;
  m_NewgameObj->BlocksRaycasts = isActive;
  TracePanel("NewGameConfirm", isActive);
}

// These three may be asked before Bind has run; the null check makes the answer false then.
bool MainMenuPanel::ConfirmationShown() const { return m_NewgameObj && m_NewgameObj->Alpha > 0.0f; }
bool MainMenuPanel::LoadFailureShown() const { return m_LoadFailureObj && m_LoadFailureObj->Alpha > 0.0f; }
bool MainMenuPanel::OpenLinkQuestionShown() const { return m_OpenLinkObj && m_OpenLinkObj->Alpha > 0.0f; }

void MainMenuPanel::SetOpenLinkActive(bool isActive) {
  if (isActive) m_OpenLinkTxt->SetText(m_PromotedLink);
  ShowPanel(*m_OpenLinkObj, "OpenLinkQuestion", isActive);
}

void MainMenuPanel::OpenPromotedLink() {
  if (m_PromotedLink.empty()) return;
  engine::HostActivity* host = engine::HostActivity::Current();
  // No host and a host that refuses the link end the same way: one log line, and the menu stays as
  // it is.
  if (!host || !host->OpenLink(m_PromotedLink)) engine::Log::Line("The promoted app's page could not be opened");
}

void MainMenuPanel::EnterGame(bool isContinue) {
  // Both flags are set before the load is requested, because the game scene takes its
  // new-or-continue choice from them.
  GameConfig::IsContinue = isContinue;
  GameConfig::IsInGame = true;
  engine::Engine::Get().LoadSceneAsync("Digging");
  // The load is asynchronous and the menu remains on screen meanwhile; with these buttons off, a
  // second press cannot request another load or open the settings.
  m_NewGameBtn->SetInteractable(false);
  m_SettingsBtn->SetInteractable(false);
  n_ContinueBtn->SetInteractable(false);
}

void MainMenuPanel::removeAD() {
  if (LoadingUI) LoadingUI->SetActive(true);
  CheckNetworkTimeOut();
}

void MainMenuPanel::CheckNetworkTimeOut() {
  // The overlay is taken down by time alone: 3 seconds after the press, whatever the host has
  // done. Real time keeps the wait the same at any time scale.
  engine::Services::Get().Timers().Register(
      RemoveAdsOverlaySeconds,
      [this] {
        if (LoadingUI) LoadingUI->SetActive(false);
      },
      engine::TimerService::Clock::Real, this);
}

void MainMenuPanel::MoreFunBtnClick() {
  // Brings the link up to date first, so that the press follows the feed as it is now and not as
  // it was at the last Update.
  UpdatePromotion();
  if (m_PromotedLink.empty()) {
    SendToAndroid::CallHostItemInfo(MoreGamesCode);
    return;
  }
  // A phone's host opens it as its own store page; elsewhere the player confirms first.
  if (OnPhone())
    OpenPromotedLink();
  else
    SetOpenLinkActive(true);
}

void MainMenuPanel::showYinsiDialog() { SendToAndroid::CallHostItemInfo(PrivacyDialogCode); }

}  // namespace game
