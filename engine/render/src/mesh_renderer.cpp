/*
 * Picks a submesh's material: past the list's end the last entry repeats, and an empty list gives
 * one shared lit default.
 */
#include "engine/render/mesh_renderer.h"

namespace engine {

const Material& MeshRenderer::MaterialFor(std::size_t subMesh) const {
  static const Material Default = Material::Lit();
  if (Materials.empty()) return Default;
  return Materials[subMesh < Materials.size() ? subMesh : Materials.size() - 1];
}

}  // namespace engine
