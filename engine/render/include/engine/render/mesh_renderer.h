#pragma once
// MeshRenderer: draws a mesh at its object's transform, one material per submesh (the last one
// repeats when there are fewer). Renderers that share a mesh and a material are drawn as one
// instanced batch, so a thousand rocks of eight shapes cost about eight draw calls.

#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

enum class RenderLayer : std::uint8_t {
  World = 0,
  // Held in the player's hand: drawn over the world (never clipped by a wall in front of the
  // face), still lit by the world's lights.
  ViewModel = 1,
};

class MeshRenderer : public Component {
public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr mesh, std::vector<Material> materials)
      : Mesh(std::move(mesh)), Materials(std::move(materials)) {}

  MeshPtr Mesh;
  std::vector<Material> Materials{Material::Lit()};
  bool CastShadows = true;
  RenderLayer Layer = RenderLayer::World;

  // The materials list is swapped whole, e.g. a lamp's preview and placed looks.
  void SetMaterials(std::vector<Material> materials) { Materials = std::move(materials); }
  const Material& MaterialFor(std::size_t subMesh) const;
};

}  // namespace engine
