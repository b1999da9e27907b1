#pragma once
// An engine on a stepped clock with its services (timers, tweens, the dispatcher, preferences,
// languages), whose persistent data folder is a fresh temp folder: the smallest world a
// component that needs services runs in. EngineServicesTest starts it in SetUp and stops it in
// TearDown; a fixture with parts of its own removes them before calling EngineServicesTest's
// TearDown, so they go before the scenes do.
//
//   class MyTest : public testsupport::EngineServicesTest {};
//   TEST_F(MyTest, ...) { Eng->CreateObject("Player")->AddComponent<...>(); Step(); }

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/services/paths.h"
#include "engine/services/services.h"
#include "temp_dir.h"

namespace testsupport {

class EngineServices {
public:
  TempDir Dir;
  engine::ManualClock Clock;
  std::unique_ptr<engine::Engine> Eng;    // null while stopped, or when the services run on an engine made elsewhere
  std::unique_ptr<engine::Services> Svc;  // made after the engine, gone before it

  EngineServices() = default;
  EngineServices(const EngineServices&) = delete;
  EngineServices& operator=(const EngineServices&) = delete;
  ~EngineServices() { StopEngine(); }

  // A fresh program over Dir (a running one is stopped first): the engine, then its services.
  void StartEngine() {
    StopEngine();
    engine::Paths::SetPersistentDataPath(Dir.Path());
    Eng = std::make_unique<engine::Engine>(Clock);
    Svc = std::make_unique<engine::Services>(*Eng);
  }
  // Services over Dir for an engine made elsewhere (an offscreen rig's), which must outlive them.
  void StartServices(engine::Engine& engine) {
    StopEngine();
    engine::Paths::SetPersistentDataPath(Dir.Path());
    Svc = std::make_unique<engine::Services>(engine);
  }
  // Destroys every scene and object while the services still run, then the services and the
  // engine. Does nothing when stopped.
  void StopEngine() {
    if (Eng) Eng->Shutdown();
    Svc.reset();
    Eng.reset();
  }

  // One frame after seconds on the clock.
  void Step(double seconds = 1.0 / 60.0) {
    Clock.Advance(seconds);
    Eng->Frame();
  }
};

class EngineServicesTest : public ::testing::Test, public EngineServices {
protected:
  void SetUp() override { StartEngine(); }
  void TearDown() override { StopEngine(); }
};

}  // namespace testsupport
