#pragma once
// LampObj: a lamp the player places. Two looks: the preview that follows the aim while the Lamp
// tool is held (see-through, unlit, collider off so the aim passes through it) and the placed
// lamp (solid, its light on, collider on with the tag "Lamp" so the aim can find and remove it).
//   SetPreview()   the preview look
//   Place()        the placed look, with the PlaceLamp sound
// The tool controller creates, places and removes lamps. Placed lamps are not saved.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

namespace engine {
class Collider;
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace game {

class LampObj : public engine::Component {
public:
  // Set on the lamp template.
  engine::Ref<engine::MeshRenderer> m_Renderer;
  engine::Ref<engine::Collider> m_Collider;
  std::vector<engine::Material> m_PreviewMaterials;
  std::vector<engine::Material> m_PlacedMaterials;
  engine::Ref<engine::GameObject> m_LightObject;
  bool IsPlaced = false;

  void SetPreview();
  void Place();
};

}  // namespace game
