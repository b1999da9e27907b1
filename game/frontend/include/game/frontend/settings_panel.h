#pragma once
// SettingsPanel: the settings overlay the menu and the HUD open (scene singleton; it survives
// scene loads). Four sliders, master, music and effects volume and look sensitivity, each with
// its text; the field of view and inverted look beside them; a close button; and a
// back-to-menu button shown only while the player is in the game. With progress the last save
// does not hold, that button asks first (yes goes back to the menu, no stays in the settings). The language row offers
// English, Simplified Chinese and "System" (the device's); a choice applies at once.
//   Volumes act at once on the mixer's "MasterVolume", "BGMVolume" and "SFXVolume" parameters
//   (decibels, -144 at 0) and every change is stored, so the values survive restarts.
//   Opened in the game scene, it pauses the game (time scale 0) until it is closed.
//   Each opening tells the host (code 4) and asks for an interstitial.

#include <string>

#include "game/core/scene_singleton.h"

namespace engine {
class AudioMixer;
}
namespace engine::ui {
class Button;
class CanvasGroup;
class Slider;
class Text;
class Toggle;
}  // namespace engine::ui

namespace game {

class SettingsPanel : public SceneSingleton<SettingsPanel> {
public:
  // Set in the scene: the game's mixer (the audio engine's when none is set).
  engine::AudioMixer* m_AudioMixer = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetActive(bool isActive);
  bool IsShown() const;
  bool HomeButtonShown() const;
  // The back-to-menu question, while it waits for an answer.
  bool HomeConfirmShown() const;
  bool PausesGame() const { return m_Paused; }

  // The texts of the rules the panel shows.
  static int VolumePercent(float volume);       // floor(v x 100)
  static std::string SensitivityText(float s);  // one decimal, "1.0"

  // The language choice the row shows as picked ("en", "zh-Hans" or "System").
  std::string LanguageShown() const { return m_LanguageShown; }

private:
  void Bind();
  void SetMixer(const char* parameter, float volume);
  void AskBackToMenu();
  void ShowHomeConfirm(bool show);
  void BackToMenu();
  void Pause(bool pause);
  void ShowLanguage(const std::string& choice);

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Button* m_CloseBtn = nullptr;
  engine::ui::Button* m_HomeBtn = nullptr;
  engine::ui::Slider* m_MasterVolumeSlider = nullptr;
  engine::ui::Text* m_MasterVolumeTxt = nullptr;
  engine::ui::Slider* m_BGMVolumeSlider = nullptr;
  engine::ui::Text* m_BGMVolumeTxt = nullptr;
  engine::ui::Slider* m_SFXVolumeSlider = nullptr;
  engine::ui::Text* m_SFXVolumeTxt = nullptr;
  engine::ui::Slider* m_SensitivitySlider = nullptr;
  engine::ui::Text* m_SensitivityTxt = nullptr;
  engine::ui::Slider* m_FieldOfViewSlider = nullptr;
  engine::ui::Text* m_FieldOfViewTxt = nullptr;
  engine::ui::Toggle* m_InvertLookToggle = nullptr;
  engine::ui::Toggle* m_ReduceMotionToggle = nullptr;  // no camera kick, shake, sway or bob
  engine::ui::Button* m_LanguageEnBtn = nullptr;
  engine::ui::Button* m_LanguageZhBtn = nullptr;
  engine::ui::Button* m_LanguageSystemBtn = nullptr;
  engine::ui::CanvasGroup* m_HomeConfirm = nullptr;
  engine::ui::Button* m_HomeYesBtn = nullptr;
  engine::ui::Button* m_HomeNoBtn = nullptr;
  std::string m_LanguageShown;
  bool m_Paused = false;
  float m_TimeScaleBeforePause = 1.0f;
  bool m_Bound = false;
};

}  // namespace game
