#pragma once
// What the game asks of the voxel terrain kit. The game holds a TerrainMaster (modifies,
// persists, deletes and loads the modifications of every terrain) and a TerrainSystem (the one
// diggable terrain: cleared and initialised on a new game). The kit's classes implement both.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine::terrain {

enum class BrushType : std::int32_t { Sphere = 0, HalfSphere = 1, RoundedCube = 2, Stalagmite = 3, Custom = 4 };
enum class ActionType : std::int32_t { Dig = 0, Add = 1 };

class CustomBrush;  // a shape object whose voxels the kit precomputes

// One buffered modification. Sizes and positions are in world units.
struct ModifyRequest {
  glm::vec3 Position{0.0f};
  BrushType Brush = BrushType::Sphere;
  ActionType Action = ActionType::Dig;
  int TextureIndex = 1;  // written where matter is exposed (dig) or added (add)
  float Opacity = 1.0f;
  glm::vec3 Size{1.0f};
  bool StalagmiteUpsideDown = false;
  bool OpacityIsTarget = false;
  const CustomBrush* Custom = nullptr;
  std::function<void()> Callback;  // run on the main thread once the change is visible
};

// What a save writes for one terrain: taken on the main thread (a copy of the modified chunks),
// turned into the file's bytes on any thread, so a save's compression and writing stay off the frame.
struct TerrainSaveSnapshot {
  std::string FileName;                                // "<Name>.bin", inside the persist folder
  std::function<std::optional<std::string>()> Encode;  // the file's bytes; nothing when they cannot be made
};

struct LoadType {
  bool LoadVoxels = true;
  bool SyncVoxelsWithTerrain = true;
  bool RebuildMeshes = true;
};

class TerrainMaster {
public:
  virtual ~TerrainMaster() = default;
  // Queues a request for the workers; false when the bounded queue is full (the request is lost).
  virtual bool ModifyBuffered(ModifyRequest request) = 0;
  // How many requests ModifyBuffered has queued so far: it moves whenever the terrain may change.
  virtual std::uint64_t ModificationsQueued() const { return 0; }
  // Persists every terrain's modifications under the persistent data folder. False on failure.
  virtual bool PersistAll() = 0;
  // Deletes everything persisted.
  virtual void DeleteAllPersisted() = 0;
  // Loads what was persisted; false (and the regenerated terrain) when nothing or nothing valid is there.
  virtual bool LoadAll() = 0;

  // Where PersistAll writes and LoadAll reads ("<persistent data>/Terrain").
  virtual std::filesystem::path PersistFolder() const { return {}; }
  // Main thread: what PersistAll would write, as snapshots to be encoded and written elsewhere.
  // Empty for a master that persists nothing.
  virtual std::vector<TerrainSaveSnapshot> SnapshotAll() { return {}; }
  // LoadAll from folder/<Name>.bin instead of the persist folder. The paths of files that exist
  // but were refused (damaged, or made for another terrain) go to refused.
  virtual bool LoadAllFrom(const std::filesystem::path& folder, std::vector<std::filesystem::path>* refused) {
    (void)folder;
    (void)refused;
    return LoadAll();
  }
};

class TerrainSystem {
public:
  virtual ~TerrainSystem() = default;
  // Drops every run-time modification: the terrain is the regenerated one again.
  virtual void ClearRuntimeModifications() = 0;
  virtual void Initialize(LoadType loadType) = 0;
};

}  // namespace engine::terrain
