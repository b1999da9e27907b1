/*
 * Offers fallback scenes under the names "MenuUI" and "Digging". The menu's builder sets up the
 * sample site and passes its camera and the input kit to StandInMenu, which circles the camera,
 * watches for a choice and draws the title. The choice travels in GameConfig's static flags, set
 * before the "Digging" scene is asked for.
 */
#include "stand_in_scenes.h"

#include <cmath>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/render/sample_scene.h"
#include "game/core/game_config.h"

namespace burrak {
namespace {

// The stand-in menu: the camera circles the dig site; Enter (or a click) starts a new game,
// C continues the saved one.
class StandInMenu final : public engine::Component {
public:
  StandInMenu(engine::GameObject* camera, engine::InputKit* input) : m_Camera(camera), m_Input(input) {}

  void Update() override {
    const float t = static_cast<float>(engine::Engine::Get().Time().UnscaledTime());
    if (engine::GameObject* cam = m_Camera.Get()) {
      // The angle grows by 0.08 radians a second, a full circle in about 79 seconds. The yaw runs
      // against it to keep the site in view: at angle 0 the camera is at z -22 with yaw 0, a
      // quarter circle on at x 22 with yaw -90.
      const float a = t * 0.08f;
      cam->GetTransform().SetPosition({std::sin(a) * 22.0f, 7.0f, -std::cos(a) * 22.0f});
      cam->GetTransform().SetEulerAngles({14.0f, -glm::degrees(a), 0.0f});
    }
    engine::InputKit* kit = m_Input;
    // m_Started lets only the first choice through, so further presses while the scene loads do
    // not ask for it again.
    if (!kit || m_Started) return;
    const bool start = kit->GetKeyDown(engine::Key::Enter) || kit->GetButtonDown("Shoot");
    const bool resume = kit->GetKeyDown(engine::Key::C);
    if (start || resume) {
      m_Started = true;
      // If both choices fall in the same frame, continuing wins.
      game::GameConfig::IsContinue = resume;
      game::GameConfig::IsInGame = true;
      engine::Engine::Get().LoadSceneAsync("Digging");
    }
  }

  void LateUpdate() override {
    engine::Renderer* r = engine::Renderer::TryGet();
    if (!r) return;
    engine::UiDrawList& ui = r->Ui();
    const glm::vec2 s = ui.ScreenSize();
    const float k = s.y / 720.0f;
    engine::TextStyle title;
    title.Size = 96.0f * k;
    title.Align = engine::TextAlign::Centre;
    title.Style = engine::FontStyle::Bold;
    title.Colour = {1.0f, 0.86f, 0.4f, 1.0f};
    ui.Text({0, s.y * 0.18f, s.x, 120 * k}, "BURRAK", title);
    engine::TextStyle line;
    line.Size = 28.0f * k;
    line.Align = engine::TextAlign::Centre;
    ui.RoundedRect({s.x * 0.5f - 220 * k, s.y * 0.62f, 440 * k, 100 * k}, 14 * k, {0, 0, 0, 0.5f});
    ui.Text({0, s.y * 0.62f + 8 * k, s.x, 40 * k}, "Enter / click: new game", line);
    ui.Text({0, s.y * 0.62f + 50 * k, s.x, 40 * k}, "C: continue", line);
  }

private:
  engine::Ref<engine::GameObject> m_Camera;
  engine::InputKit* m_Input;
  bool m_Started = false;
};

}  // namespace

// The names are tested at the moment of the call, so the game's own scenes must be registered
// before it. The kit is kept as a bare pointer and has to outlive the menu.
void RegisterStandInScenes(engine::Engine& engine, engine::InputKit* input) {
  if (!engine.HasScene("MenuUI")) {
    engine.RegisterScene("MenuUI", [input](engine::Scene& scene) {
      engine::SampleSceneOptions options;
      options.Hud = false;
      const engine::SampleScene site = engine::BuildSampleScene(scene, options);
      scene.CreateObject("Menu")->AddComponent<StandInMenu>(site.Camera, input);
    });
  }
  if (!engine.HasScene("Digging")) {
    engine.RegisterScene("Digging", [](engine::Scene& scene) { engine::BuildSampleScene(scene); });
  }
}

}  // namespace burrak
