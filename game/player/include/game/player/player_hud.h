#pragma once
// PlayerHud: what the player's controllers show on the interface and read back from it. The
// interface implements it; the scene hands it to both controllers (m_Hud). Main thread.
//   SetSprint, SetFly    the action bar's indicators (movement controller, on each change)
//   SetDepth             the depth in whole metres (movement controller, once per frame)
//   IsAutoDig, IsContinuousDig   the two timed dig modes (tool controller, every frame)

namespace game {

class PlayerHud {
public:
  virtual void SetSprint(bool isSprint) = 0;
  virtual void SetFly(bool isFly) = 0;
  virtual void SetDepth(int depth) = 0;
  virtual bool IsAutoDig() = 0;
  virtual bool IsContinuousDig() = 0;

protected:
  ~PlayerHud() = default;
};

}  // namespace game
