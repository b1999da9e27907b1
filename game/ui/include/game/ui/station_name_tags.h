#pragma once
// StationNameTags: the name of each station ("Sell desk", "Workbench", "Save station") on a small
// plate floating over it, drawn each frame where the player's camera sees the station, smaller
// with distance and gone beyond TagRange. A plate at a side edge of the screen slides in to be read
// whole. A plate that would meet the HUD (a button, a bar, a notice) or a nearer station's plate
// slides towards the middle by up to its width, or stacks over that plate, to clear it, or is left
// out; so is one the ground stands in front of (underground the
// stations are out of sight), and one the screen's top or bottom would cut. The touch controls,
// while they show, count as the HUD's buttons.
// Nothing is drawn while a panel is open in front of the game, or without a renderer (headless runs).
//   scene.CreateObject("StationNameTags")->AddComponent<StationNameTags>();   with the stations

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/physics_world.h"
#include "engine/render/ui_draw.h"

namespace game {

class StationNameTags : public engine::Component {
public:
  static constexpr float TagRange = 40.0f;  // world units from the eye
  static constexpr float TagHeight = 2.7f;  // above the station's foot

  struct Plate {
    std::string Station;  // the station object's name
    engine::UiRect Area;  // screen pixels
  };

  // The layers that hide a plate when they lie between the eye and it (the terrain's).
  engine::LayerMask Occluders = 0;

  void LateUpdate() override;
  // Places this frame's plates for ui's screen and draws them into it (the layout check measures
  // them this way, without a renderer).
  void Place(engine::UiDrawList& ui);
  // The plates drawn in the last frame.
  const std::vector<Plate>& Plates() const { return m_Plates; }
  // Off only to show what the layout check finds when a plate does not keep clear of the HUD.
  bool KeepClearOfHud = true;

private:
  std::vector<Plate> m_Plates;
};

}  // namespace game
