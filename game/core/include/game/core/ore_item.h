#pragma once
// OreItem: an ore in the world, with its kind and size. Every ore object carries one, with a
// collider and the tag "Ore". No behaviour of its own.

#include "engine/core/component.h"
#include "game/core/ore_type.h"

namespace game {

class OreItem : public engine::Component {
public:
  OreItem() = default;
  OreItem(OreType type, float size) : m_OreType(type), m_Size(size) {}

  OreType GetOreType() const { return m_OreType; }
  // World units. The pick-up test aims a quarter of this in front of the centre.
  float Size() const { return m_Size; }

  // Set by the ore's template.
  OreType m_OreType = OreType::Stone;
  float m_Size = 0.5f;
};

}  // namespace game
