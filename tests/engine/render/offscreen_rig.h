#pragma once
// A real OpenGL context without a display (SDL's offscreen driver through Mesa), an engine on a
// stepped clock, and the renderer hooked into it. Tests skip when no context can be made.
//
//   OffscreenRig rig;
//   if (!rig.Start(640, 360)) GTEST_SKIP() << rig.Error();
//   rig.Load([](engine::Scene& s) { ... });
//   engine::Image picture = rig.Render();

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input_kit.h"
#include "engine/platform/application.h"
#include "engine/render/image.h"
#include "temp_dir.h"

class OffscreenRig {
public:
  ~OffscreenRig() {
    if (m_Engine) {
      m_App.Detach();
      m_Engine->Shutdown();
    }
  }

  // With touch, the application draws an input kit's on-screen controls (none until the test
  // adds them to Input(); shown from the start).
  bool Start(int width, int height, int qualityLevel = 1, bool openGlEs = false, bool touch = false) {
    engine::ApplicationConfig config;
    config.OpenGlEs = openGlEs;
    config.Offscreen = true;
    config.Window.Width = width;
    config.Window.Height = height;
    config.LimitFrameRate = false;
    config.Window.DataDir = m_Dir.Str();
    if (!m_App.Start(config, &m_Error)) return false;
    m_App.GetDevice().SetQualityLevel(qualityLevel);
    m_Engine = std::make_unique<engine::Engine>(m_Clock);
    if (touch) m_Input = std::make_unique<engine::InputKit>(*m_Engine);
    m_App.Attach(*m_Engine, m_Input.get());
    if (m_Input) m_Input->SetTouchControlsShown(true);
    return true;
  }
  const std::string& Error() const { return m_Error; }

  void Load(std::function<void(engine::Scene&)> build) {
    m_Engine->RegisterScene("Test", std::move(build));
    m_Engine->LoadScene("Test");
  }

  // Steps frames and reads back the last one as drawn.
  engine::Image Render(int frames = 2) {
    for (int i = 0; i < frames; ++i) {
      m_Clock.Advance(1.0 / 60.0);
      m_Engine->Frame();
    }
    engine::Image image;
    m_App.GetRenderer().ReadPixels(image);
    return image;
  }

  engine::Engine& Engine() { return *m_Engine; }
  engine::Application& App() { return m_App; }
  engine::Renderer& Renderer() { return m_App.GetRenderer(); }
  engine::InputKit& Input() { return *m_Input; }

private:
  testsupport::TempDir m_Dir;  // the application's data folder and log; first, so it goes last
  engine::Application m_App;
  engine::ManualClock m_Clock;
  std::unique_ptr<engine::Engine> m_Engine;
  std::unique_ptr<engine::InputKit> m_Input;
  std::string m_Error;
};
