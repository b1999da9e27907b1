#pragma once
// The player on a flat plane of ground, with the ore manager (scattering nothing), the three
// stations, the interface and a terrain kit that only records what it is asked, so a test sees
// every dig request. Tests place the player, aim it, work its controls through the kit's script
// source and step frames.

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/core/ore_item.h"
#include "game/player/dig_tool.h"
#include "game/player/move_controller.h"
#include "game/player/tool_controller.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_layers.h"
#include "rule_scene.h"

namespace playertest {

// Records the requests; refuses none.
struct RecordingTerrain final : engine::terrain::TerrainMaster, engine::terrain::TerrainSystem {
  std::vector<engine::terrain::ModifyRequest> Requests;
  bool ModifyBuffered(engine::terrain::ModifyRequest request) override {
    Requests.push_back(std::move(request));
    return true;
  }
  bool PersistAll() override { return true; }
  void DeleteAllPersisted() override {}
  bool LoadAll() override { return true; }
  void ClearRuntimeModifications() override {}
  void Initialize(engine::terrain::LoadType) override {}
};

class PlayerFixture : public testsupport::RuleScene {
protected:
  RecordingTerrain Terrain;
  std::vector<std::string> LogLines;
  int LogSink = 0;

  void SetUp() override {
    LogSink = engine::Log::AddSink([this](std::string_view line) { LogLines.emplace_back(line); });
    Build(SceneParts());
  }
  virtual Parts SceneParts() { return {.Ores = true, .Interface = true, .Ground = true, .Stations = true}; }
  void TearDown() override { engine::Log::RemoveSink(LogSink); }

  void Extend(engine::Scene&) override {
    Manager->TerrainMaster = &Terrain;
    Manager->TerrainSystem = &Terrain;
    Player.Tools->m_TerrainRuntime = &Terrain;
  }

  engine::GameObject& PlayerObject() { return *Player.Player; }
  game::ToolController& Tools() { return *PlayerObject().GetComponent<game::ToolController>(); }
  game::MoveController& Move() { return *PlayerObject().GetComponent<game::MoveController>(); }
  engine::CharacterController& Controller() { return *PlayerObject().GetComponent<engine::CharacterController>(); }
  game::DigTool& Dig() { return *Tools().CurrentDigTool(); }
  engine::Transform& Pivot() { return *PlayerObject().GetTransform().Find("CameraPivot"); }
  glm::vec3 Eye() { return Tools().m_Camera->GetTransform().Position(); }

  void Run(double seconds) { RunFor(seconds); }

  // Puts the player's capsule centre at position, turned by yaw degrees (0 faces +z, 90 faces +x)
  // with the camera pitched by pitch degrees (positive looks down).
  void Place(glm::vec3 position, float yaw = 0.0f, float pitch = 0.0f) {
    engine::CharacterController& c = Controller();
    c.SetEnabled(false);
    PlayerObject().GetTransform().SetPosition(position);
    PlayerObject().GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    Pivot().SetLocalEulerAngles({pitch, 0.0f, 0.0f});
    c.SetEnabled(true);
  }
  // Standing on the flat ground (height 0) at (x, z).
  void Stand(float x, float z, float yaw = 0.0f, float pitch = 0.0f) {
    Place({x, game::layout::PlayerHeight * 0.5f + 0.02f, z}, yaw, pitch);
  }
  // Turns body and camera so the aim ray passes through target.
  void AimAt(glm::vec3 target) {
    const glm::vec3 d = glm::normalize(target - Eye());
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = -glm::degrees(std::asin(d.y));
    PlayerObject().GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    Pivot().SetLocalEulerAngles({pitch, 0.0f, 0.0f});
  }

  // A box collider standing in the world (tag "Ground" makes it diggable ground).
  engine::GameObject* Box(const char* name, glm::vec3 center, glm::vec3 size, const char* tag = "Ground",
                          int layer = game::layers::Ground) {
    engine::GameObject* o = Scene().CreateObject(name);
    o->SetTag(tag);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(center);
    o->AddComponent<engine::BoxCollider>(size);
    return o;
  }

  // One frame with a button pressed at its start; released again before the next frame.
  void Tap(const char* button) {
    Input().ScriptPress(button);
    Step();
    Input().ScriptRelease(button);
  }

  int CountEvents(const std::string& type, const std::string& key = "", const nlohmann::json& value = nullptr) const {
    int n = 0;
    for (const nlohmann::json& e : Events)
      if (e.value("type", "") == type && (key.empty() || (e.contains(key) && e[key] == value))) ++n;
    return n;
  }
  int Sounds(const char* name) const {
    int n = 0;
    for (const std::string& s : Named("sound")) n += s == name ? 1 : 0;
    return n;
  }
};

}  // namespace playertest
