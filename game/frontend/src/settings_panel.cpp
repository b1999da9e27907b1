/*
 * Drives the in-game settings panel, tying its widgets to the stored settings and pausing the game
 * while it is open in the game scene. Bind() finds the widgets once, Start() copies stored values
 * into them and then subscribes the handlers, and from there each handler writes its setting back
 * as the player changes it. SetActive() is the way in and out: it shows or hides the panel,
 * refreshes what may have changed meanwhile, and hands over to Pause(), which owns the engine's
 * time scale. Leaving for the menu goes through the same closing path, because the panel's object
 * tree outlives scene loads.
 */
#include "game/frontend/settings_panel.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/services/device_locale.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_loader.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/frontend/language_setting.h"
#include "game/player/look_settings.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {
namespace {

constexpr const char* PanelName = "SettingsPanel";
constexpr const char* GameSceneName = "Digging";

}  // namespace

// Rounds down, so 0.756 shows as 75. NaN or infinity gives 0, since converting either to int is
// undefined behaviour.
int SettingsPanel::VolumePercent(float volume) {
  const float percent = std::floor(volume * 100.0f);
  return std::isfinite(percent) ? static_cast<int>(percent) : 0;
}

// Rounds before formatting because printf rounds the exact binary value, which usually sends ties
// to the even digit: 0.25 becomes 2.5, then 3, then "0.3", where "%.1f" alone would typically
// print "0.2".
std::string SettingsPanel::SensitivityText(float s) {
  // Halves round away from zero, as the "0.0" display format does.
  const double rounded = std::round(static_cast<double>(s) * 10.0) / 10.0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", rounded);
  return buffer;
}

void SettingsPanel::Awake() {
  Bind();
  // The whole tree, canvas and all, stays when scenes change.
  engine::Transform* root = &GetTransform();
  while (root->Parent()) root = root->Parent();
  engine::Engine::Get().DontDestroyOnLoad(&root->Owner());
}

// The time scale belongs to the engine, not the panel, so a panel destroyed while open has to give
// it back or the game would stay frozen.
void SettingsPanel::OnDestroy() { Pause(false); }

void SettingsPanel::Bind() {
  // Awake(), Start() and SetActive() all call this, so whichever comes first does the lookups. The
  // flag is set before them, so a widget that was not found is not searched for again.
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_CloseBtn = b.Widget<engine::ui::Button>("m_CloseBtn");
  m_HomeBtn = b.Widget<engine::ui::Button>("m_HomeBtn");
  m_MasterVolumeSlider = b.Widget<engine::ui::Slider>("m_MasterVolumeSlider");
  m_MasterVolumeTxt = b.Widget<engine::ui::Text>("m_MasterVolumeTxt");
  m_BGMVolumeSlider = b.Widget<engine::ui::Slider>("m_BGMVolumeSlider");
  m_BGMVolumeTxt = b.Widget<engine::ui::Text>("m_BGMVolumeTxt");
  m_SFXVolumeSlider = b.Widget<engine::ui::Slider>("m_SFXVolumeSlider");
  m_SFXVolumeTxt = b.Widget<engine::ui::Text>("m_SFXVolumeTxt");
  m_SensitivitySlider = b.Widget<engine::ui::Slider>("m_SensitivitySlider");
  m_SensitivityTxt = b.Widget<engine::ui::Text>("m_SensitivityTxt");
  m_FieldOfViewSlider = b.Widget<engine::ui::Slider>("m_FieldOfViewSlider");
  m_FieldOfViewTxt = b.Widget<engine::ui::Text>("m_FieldOfViewTxt");
  m_InvertLookToggle = b.Widget<engine::ui::Toggle>("m_InvertLookToggle");
  m_ReduceMotionToggle = b.Widget<engine::ui::Toggle>("m_ReduceMotionToggle");
  m_LanguageEnBtn = b.Widget<engine::ui::Button>("m_LanguageEnBtn");
  m_LanguageZhBtn = b.Widget<engine::ui::Button>("m_LanguageZhBtn");
  m_LanguageSystemBtn = b.Widget<engine::ui::Button>("m_LanguageSystemBtn");
  m_HomeConfirm = b.Widget<engine::ui::CanvasGroup>("m_HomeConfirm");
  m_HomeYesBtn = b.Widget<engine::ui::Button>("m_HomeYesBtn");
  m_HomeNoBtn = b.Widget<engine::ui::Button>("m_HomeNoBtn");
}

// An assigned m_AudioMixer takes precedence over the audio engine's own. With neither, no
// parameter is set, but the trace event is still written.
void SettingsPanel::SetMixer(const char* parameter, float volume) {
  const float decibels = GameConfig::LinearToDecibel(volume);
  engine::AudioMixer* mixer = m_AudioMixer;
  if (!mixer)
    if (engine::AudioEngine* audio = engine::AudioEngine::TryGet()) mixer = &audio->Mixer();
  if (mixer) mixer->SetFloat(parameter, decibels);
  BURRAK_TRACE("mixer", {{"name", parameter}, {"dB", decibels}});
}

void SettingsPanel::Start() {
  Bind();
  // 1-3: sliders, mixer and texts from the stored settings (no change handler runs yet).
  const float master = GameConfig::MasterVolume();
  const float bgm = GameConfig::BGMVolume();
  const float sfx = GameConfig::SFXVolume();
  const float sensitivity = GameConfig::Sensitivity();
  m_MasterVolumeSlider->SetValue(master);
  m_BGMVolumeSlider->SetValue(bgm);
  m_SFXVolumeSlider->SetValue(sfx);
  m_SensitivitySlider->SetValue(sensitivity);
  m_FieldOfViewSlider->SetValue(LookSettings::FieldOfView());
  m_InvertLookToggle->SetIsOnWithoutNotify(LookSettings::InvertLook());
  m_ReduceMotionToggle->SetIsOnWithoutNotify(LookSettings::ReduceMotion());
  // The sliders' handlers are not subscribed yet, so setting the sliders above did not reach the
  // mixer through them; the stored volumes are applied here directly.
  SetMixer("MasterVolume", master);
  SetMixer("BGMVolume", bgm);
  SetMixer("SFXVolume", sfx);
  m_MasterVolumeTxt->SetText(std::to_string(VolumePercent(master)));
  m_BGMVolumeTxt->SetText(std::to_string(VolumePercent(bgm)));
  m_SFXVolumeTxt->SetText(std::to_string(VolumePercent(sfx)));
  m_SensitivityTxt->SetText(SensitivityText(sensitivity));
  // Rounds to the nearest degree, unlike the volume labels, which round down: 74.6 shows as 75.
  m_FieldOfViewTxt->SetText(std::to_string(static_cast<int>(std::lround(LookSettings::FieldOfView()))));

  // 4: buttons.
  m_CloseBtn->OnClick.Subscribe([this] { SetActive(false); });
  m_HomeBtn->OnClick.Subscribe([this] { AskBackToMenu(); });
  m_HomeYesBtn->OnClick.Subscribe([this] {
    ShowHomeConfirm(false);
    BackToMenu();
  });
  m_HomeNoBtn->OnClick.Subscribe([this] { ShowHomeConfirm(false); });

  // 5: the change handlers.
  m_MasterVolumeSlider->OnValueChanged.Subscribe([this](float v) {
    GameConfig::SetMasterVolume(v);
    m_MasterVolumeTxt->SetText(std::to_string(VolumePercent(v)));
    SetMixer("MasterVolume", v);
  });
  m_BGMVolumeSlider->OnValueChanged.Subscribe([this](float v) {
    GameConfig::SetBGMVolume(v);
    m_BGMVolumeTxt->SetText(std::to_string(VolumePercent(v)));
    SetMixer("BGMVolume", v);
  });
  m_SFXVolumeSlider->OnValueChanged.Subscribe([this](float v) {
    GameConfig::SetSFXVolume(v);
    m_SFXVolumeTxt->SetText(std::to_string(VolumePercent(v)));
    SetMixer("SFXVolume", v);
  });
  m_SensitivitySlider->OnValueChanged.Subscribe([this](float s) {
    GameConfig::SetSensitivity(s);
    m_SensitivityTxt->SetText(SensitivityText(s));
  });
  m_FieldOfViewSlider->OnValueChanged.Subscribe([this](float degrees) {
    LookSettings::SetFieldOfView(degrees);
    // Reads the value back instead of printing degrees, so the label shows what LookSettings
    // actually holds after the call.
    m_FieldOfViewTxt->SetText(std::to_string(static_cast<int>(std::lround(LookSettings::FieldOfView()))));
  });
  m_InvertLookToggle->OnValueChanged.Subscribe([](bool on) { LookSettings::SetInvertLook(on); });
  m_ReduceMotionToggle->OnValueChanged.Subscribe([](bool on) { LookSettings::SetReduceMotion(on); });

  // The language row: the picked choice is marked; a press switches every text at once.
  ShowLanguage(LanguageSetting::Choice());
  auto pick = [this](std::string choice) {
    // Captures choice by copy because the parameter is gone once pick returns, while the handler
    // runs on later clicks.
    return [this, choice] {
      LanguageSetting::SetChoice(choice);
      ShowLanguage(LanguageSetting::Choice());
    };
  };
  m_LanguageEnBtn->OnClick.Subscribe(pick(std::string(engine::EnglishTable)));
  m_LanguageZhBtn->OnClick.Subscribe(pick(std::string(engine::ChineseTable)));
  m_LanguageSystemBtn->OnClick.Subscribe(pick(std::string(engine::SystemLanguage)));
}

// Turns on the "Picked" child of the button whose name equals choice and turns off the others. A
// button without that child is skipped, and a choice that matches no button clears every mark.
void SettingsPanel::ShowLanguage(const std::string& choice) {
  m_LanguageShown = choice;
  const std::pair<engine::ui::Button*, std::string_view> buttons[] = {{m_LanguageEnBtn, engine::EnglishTable},
                                                                      {m_LanguageZhBtn, engine::ChineseTable},
                                                                      {m_LanguageSystemBtn, engine::SystemLanguage}};
  for (const auto& [button, name] : buttons)
    if (engine::GameObject* mark = engine::ui::FindChild(button->GetGameObject(), "Picked"))
      mark->SetActive(name == choice);
}

void SettingsPanel::Pause(bool pause) {
  engine::Engine* engine = engine::Engine::TryGet();
  // Repeated calls must stop here: a second Pause(true) would save the current scale of 0 as the
  // one to restore, and unpausing would then leave time stopped.
  if (!engine || pause == m_Paused) return;
  m_Paused = pause;
  if (pause) {
    m_TimeScaleBeforePause = engine->Time().TimeScale();
    engine->Time().SetTimeScale(0.0f);
  } else {
    engine->Time().SetTimeScale(m_TimeScaleBeforePause);
  }
}

void SettingsPanel::SetActive(bool isActive) {
  Bind();
  ShowPanel(*m_CG, PanelName, isActive);
  if (!isActive) {
    // Closes the question along with the panel, so it is not still waiting the next time the panel
    // opens.
    ShowHomeConfirm(false);
    Pause(false);
    return;
  }
  // The home button follows the IsInGame flag, whereas pausing below depends on the active scene's
  // name; the two are decided separately.
  m_HomeBtn->GetGameObject().SetActive(GameConfig::IsInGame);
  if (m_LanguageEnBtn) ShowLanguage(LanguageSetting::Choice());  // it may have changed elsewhere
  ReportPanelOpened();
  const engine::Scene* scene = engine::Engine::Get().ActiveScene();
  // With no active scene, or a different one, this is Pause(false), which also releases a pause
  // still held from an earlier opening.
  Pause(scene && scene->Name() == GameSceneName);
}

// Visibility is read from the canvas group itself, not a separate flag, and counts as hidden until
// Bind() has run.
bool SettingsPanel::IsShown() const { return m_CG && m_CG->Alpha > 0.0f; }
bool SettingsPanel::HomeButtonShown() const { return m_HomeBtn && m_HomeBtn->GetGameObject().ActiveSelf(); }
bool SettingsPanel::HomeConfirmShown() const { return m_HomeConfirm && m_HomeConfirm->BlocksRaycasts; }

void SettingsPanel::AskBackToMenu() {
  // Nothing is saved on the way out: a game with progress its last save does not hold asks first.
  if (GameManager::Exists() && GameManager::Inst().HasUnsavedProgress())
    ShowHomeConfirm(true);
  else
    BackToMenu();
}

void SettingsPanel::ShowHomeConfirm(bool show) {
  // Comparing with the current state means ShowPanel runs just on a real change, so callers may
  // hide the question without checking whether it is open.
  if (!m_HomeConfirm || show == HomeConfirmShown()) return;
  ShowPanel(*m_HomeConfirm, "HomeConfirm", show);
}

void SettingsPanel::BackToMenu() {
  GameConfig::IsInGame = false;
  // Must happen on this path: the panel survives the scene load, so OnDestroy() would not lift the
  // pause and the menu would start with a time scale of 0.
  SetActive(false);
  engine::Engine::Get().LoadSceneAsync("MenuUI");
}

}  // namespace game
