#pragma once
// UiAnimator: a small state machine of widget animations. Each state, set in the scene, moves one
// widget from a start scale and opacity to an end scale and opacity over a duration; entering a
// state jumps to its start and plays it (a transition time of 0 is a cut, which is all the
// panels ask for). Entering a state that is not set up only records it.

#include <map>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/services/tweens.h"

namespace game {

struct UiAnimationState {
  std::string Target;  // the widget, by name, under the animator's object ("" = the object itself)
  glm::vec2 ScaleFrom{1.0f}, ScaleTo{1.0f};
  float AlphaFrom = 1.0f, AlphaTo = 1.0f;
  float Duration = 0.0f;
};

class UiAnimator : public engine::Component {
public:
  std::map<std::string, UiAnimationState, std::less<>> States;

  // Switches to the state (its animation restarts from the beginning).
  void CrossFadeInFixedTime(std::string_view state, float transitionSeconds);
  const std::string& CurrentState() const { return m_State; }

private:
  std::string m_State;
  engine::Tween m_Scale;
  engine::Tween m_Alpha;
};

}  // namespace game
