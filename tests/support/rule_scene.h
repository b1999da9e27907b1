#pragma once
// RuleScene: a small scene for the test of one game rule, the way the terrain tests use a tiny
// volume. It holds an engine on a stepped clock, its services in a temp data folder, the audio
// engine with the game's clips on the null backend, a physics world and the input kit with the
// player's controls, and builds one scene, "Rules", of only the parts a test asks for:
//
//   Player      the game manager (the tuned tool levels, the player state's reference), the
//               player as the game builds it (role state, controllers, camera, tips arrow) and
//               the respawn point
//   Ores        the ore manager with the ore templates; it scatters nothing
//   Interface   the audio manager, the hurt flash and the game's interface (HUD, notices, action
//               bar, panels) as the game scene builds them
//   Ground      a flat plane of ground at height 0
//   Stations    the sell desk, the workbench and the save station, standing on that plane
//   Host        the desktop host simulator as the headless runner installs it (every rewarded
//               advert watched) with the ad gate, for rules that ask for an advert
//
// The console has the game's own commands and the interface's ("pickup", "click <path>", ...).
// No dig site, menu, device quality or autoplay: a test that needs those is about the whole game
// and uses GameFixture. Build() makes the scene and runs its first frame, in which the game
// manager starts a new game. Every trace event is kept in Events.
//
//   class SellTest : public testsupport::RuleScene {
//     void SetUp() override { Build({.Ores = true, .Interface = true}); }
//   };

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/input/input_kit.h"
#include "engine/physics/physics_world.h"
#include "engine_services.h"
#include "game/audio/audio_manager.h"
#include "game/audio/game_sounds.h"
#include "game/core/debug_console.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/host/host_install.h"
#include "game/player/hurt_flash.h"
#include "game/player/player_controls.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_layers.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/headless_game.h"
#include "game/ui/game_ui.h"
#include "game/world/ore_manager.h"

namespace testsupport {

class RuleScene : public ::testing::Test, public EngineServices {
protected:
  struct Parts {
    bool Player = true;
    bool Ores = false;
    bool Interface = false;
    bool Ground = false;
    bool Stations = false;
    bool Host = false;
    glm::vec3 PlayerAt{0.0f, game::layout::PlayerHeight * 0.5f + 0.02f, 0.0f};
  };

  std::unique_ptr<engine::AudioEngine> Audio;
  std::unique_ptr<engine::PhysicsWorld> Physics;
  std::unique_ptr<engine::InputKit> Controls;
  std::unique_ptr<game::HostRuntime> InstalledHost;
  std::shared_ptr<game::GameAssets> Assets;
  game::PlayerParts Player;
  game::GameManager* Manager = nullptr;
  std::vector<nlohmann::json> Events;
  game::DebugConsole Commands;

  RuleScene() {
    game::GameConfig::ResetSettingsCache();
    game::GameConfig::IsContinue = false;
    game::GameConfig::IsInGame = true;
    StartEngine();
    Audio = std::make_unique<engine::AudioEngine>(*Eng);
    game::GameSounds::Synthesize(Audio->Clips());
    Physics = std::make_unique<engine::PhysicsWorld>(*Eng);
    Controls = std::make_unique<engine::InputKit>(*Eng);
    Eng->AddSystem(*Controls, engine::SystemOrder::Input);
    game::SetUpPlayerControls(*Controls);
    // The game's templates (ores, tool models, lamp, dynamite) and tuning, as every program has them.
    Assets = game::RegisterGameScenes(*Eng);
    game::RegisterUiCommands(Commands);
  }
  ~RuleScene() override {
    engine::Trace::SetSink(nullptr);
    Eng->Shutdown();
    InstalledHost.reset();
    Audio.reset();
    game::PlayerControls::Release(Controls.get());
    Eng->RemoveSystem(*Controls);
    Controls.reset();
    Physics.reset();
    StopEngine();
  }

  // Builds "Rules" of parts and runs its first frame.
  void Build(Parts parts) {
    if (parts.Host) InstalledHost = game::InstallHost(game::HeadlessOptions::DefaultHeadlessHost(), *Eng, *Svc);
    Eng->RegisterScene("Rules", [this, parts](engine::Scene& scene) { Make(scene, parts); });
    engine::Trace::SetSink([this](const nlohmann::json& e) { Events.push_back(e); });
    ASSERT_TRUE(Eng->LoadScene("Rules"));
    Step();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Clock.Advance(1.0 / 60.0);
      Eng->Frame();
    }
  }
  void RunFor(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

  engine::Engine& Engine() { return *Eng; }
  engine::Scene& Scene() { return *Eng->ActiveScene(); }
  engine::InputKit& Input() { return *Controls; }
  game::DebugConsole& Console() { return Commands; }
  engine::GameObject* Find(const char* path) { return Scene().FindObject(path); }
  game::RoleManager& Role() { return *Player.Role; }
  game::OreManager& Ores() { return game::OreManager::Inst(); }
  // An ore of type at a world position, a child of the ore manager as the scattered ones are.
  game::OreItem* SpawnOre(game::OreType type, glm::vec3 world = {0.0f, -5.0f, 0.0f}) {
    game::OreManager& m = Ores();
    return m.Spawn(type, m.GetTransform().InverseTransformPoint(world), glm::quat(1, 0, 0, 0));
  }

  // The names of the events of one type, in order, e.g. every sound played.
  std::vector<std::string> Named(const std::string& type) const {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Events)
      if (e.value("type", "") == type) out.push_back(e.value("name", e.value("event", std::string())));
    return out;
  }

  // Runs at the end of the scene's build, before any component starts: a fixture's own parts.
  virtual void Extend(engine::Scene& /*scene*/) {}

private:
  void Make(engine::Scene& scene, const Parts& parts) {
    engine::GameObject* respawn = nullptr;
    if (parts.Player) {
      Manager = scene.CreateObject(game::names::GameManager)->AddComponent<game::GameManager>();
      Manager->ToolLevels = Assets->Tune.ToolLevels;
      Player = game::BuildPlayer(scene, *Assets, parts.PlayerAt);
      Manager->Role = Player.Role;
      respawn = scene.CreateObject(game::names::RespawnPoint);
      respawn->GetTransform().SetPosition(parts.PlayerAt);
      // As in the game scene: the player walks through ores, placed lamps and a thrown charge.
      Physics->IgnoreLayerCollision(game::layers::Player, game::layers::Ore);
      Physics->IgnoreLayerCollision(game::layers::Player, game::layers::Lamp);
      Physics->IgnoreLayerCollision(game::layers::Player, game::layers::Dynamite);
    }
    if (parts.Ores) {
      engine::GameObject* object = scene.CreateObject(game::names::OreManager);
      auto* ores = object->AddComponent<game::OreManager>();
      for (std::size_t i = 0; i < Assets->OreTemplates.size(); ++i) ores->m_OrePre[i] = &Assets->OreTemplates[i];
      if (Manager) Manager->Ores = ores;
    }
    if (parts.Ground) game::BuildFlatGround(scene);
    if (parts.Stations) game::BuildStations(scene, [](float, float) { return 0.0f; });
    if (parts.Interface) {
      scene.CreateObject("AudioManager")->AddComponent<game::AudioManager>();
      scene.CreateObject(game::names::HurtFlash)->AddComponent<game::HurtFlash>();
      game::BuildGameUi(scene, {.RespawnPoint = respawn,
                                .MarkerTarget = parts.Stations ? scene.FindObject(game::names::Workbench) : nullptr,
                                .Input = Controls.get()});
    }
    Extend(scene);
  }
};

}  // namespace testsupport
