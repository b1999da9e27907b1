#pragma once
// The dig site's stations: the sell desk, the save station and the workbench. Each is a world
// object with a collider, the tag "Interact" and one of these components. The tool controller
// offers the "Interact" button while the player aims at one within reach and calls Interact()
// when it is pressed; the station opens its panel through m_Panels, which the interface
// implements and the scene hands over.
//   InteractObj   base: CanInteract() always true, Interact() does nothing
//   SellDesk      opens the sell panel as at the desk
//   SaveGameObj   opens the save question
//   Workbench     opens the upgrade and shop page as at the workbench

#include "engine/core/component.h"

namespace game {

// The panels the stations open; each call opens its panel as at the station, in the frame the
// button is pressed.
class StationPanels {
public:
  virtual void OpenSellPanel() = 0;
  virtual void OpenSaveQuestion() = 0;
  virtual void OpenWorkbench() = 0;

protected:
  ~StationPanels() = default;
};

class InteractObj : public engine::Component {
public:
  // Set in the scene; without it a station opens nothing.
  StationPanels* m_Panels = nullptr;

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
