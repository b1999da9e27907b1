#pragma once
// The dig site's stations: the sell desk, the save station and the workbench. Each is a world
// object with a collider, the tag "Interact" and one of these components. The tool controller
// offers the "Interact" button while the player aims at one within reach and calls Interact()
// when it is pressed; the station opens its panel.
//   InteractObj   base: CanInteract() always true, Interact() does nothing
//   SellDesk      opens the sell panel as at the desk
//   SaveGameObj   opens the save question
//   Workbench     opens the upgrade and shop page as at the workbench

#include "engine/core/component.h"

namespace game {

class InteractObj : public engine::Component {
public:
  // Whether the "Interact" button is offered while the player aims at this station.
  virtual bool CanInteract() { return true; }
  // What pressing the button does; called by the tool controller.
  virtual void Interact() {}
};

class SellDesk final : public InteractObj {
public:
  void Interact() override;
};

class SaveGameObj final : public InteractObj {
public:
  void Interact() override;
};

class Workbench final : public InteractObj {
public:
  void Interact() override;
};

}  // namespace game
