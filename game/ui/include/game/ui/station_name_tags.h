#pragma once
// StationNameTags: the name of each station ("Sell desk", "Workbench", "Save station") on a small
// plate floating over it, drawn each frame where the player's camera sees the station, smaller
// with distance and gone beyond TagRange. Nothing is drawn while a panel is open in front of the
// game, or without a renderer (headless runs).
//   scene.CreateObject("StationNameTags")->AddComponent<StationNameTags>();   with the stations

#include "engine/core/component.h"

namespace game {

class StationNameTags : public engine::Component {
public:
  static constexpr float TagRange = 40.0f;  // world units from the eye
  static constexpr float TagHeight = 2.7f;  // above the station's foot

  void LateUpdate() override;
};

}  // namespace game
