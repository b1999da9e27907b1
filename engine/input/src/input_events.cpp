/*
 * Turns written names of keys and pad buttons into the enum values used for input. Both lookups
 * lower the name first, so case doesn't matter, and then need a full match. Letters, digits and
 * function keys are computed from their place in the enum; the other names come from small tables
 * searched in order.
 */
#include "engine/input/input_events.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace engine {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

Key KeyFromName(std::string_view name) {
  const std::string n = Lower(name);
  // This needs A to Z to stay consecutive in Key, as the next line does Num0 to Num9: "c" is A +
  // 2.
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (n[0] - '0'));
  // A lone "f" has already matched as a letter. "f12" reads as 1, then 1 * 10 + 2 = 12, and gives
  // F1 + 11; "f0" and "f13" are out of range and unknown.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
    int number = 0;
    for (std::size_t i = 1; i < n.size(); ++i) {
      if (n[i] < '0' || n[i] > '9') return Key::Unknown;
      number = number * 10 + (n[i] - '0');
    }
    if (number >= 1 && number <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + number - 1);
    return Key::Unknown;
  }
  // Several names may map to one key; a plain "shift", "ctrl" or "alt" means the left one.
  static const std::pair<const char*, Key> Named[] = {
      {"space", Key::Space},         {"enter", Key::Enter},     {"return", Key::Enter},
      {"escape", Key::Escape},       {"esc", Key::Escape},      {"tab", Key::Tab},
      {"backspace", Key::Backspace}, {"shift", Key::LeftShift}, {"lshift", Key::LeftShift},
      {"rshift", Key::RightShift},   {"ctrl", Key::LeftCtrl},   {"lctrl", Key::LeftCtrl},
      {"rctrl", Key::RightCtrl},     {"alt", Key::LeftAlt},     {"lalt", Key::LeftAlt},
      {"ralt", Key::RightAlt},       {"up", Key::Up},           {"down", Key::Down},
      {"left", Key::Left},           {"right", Key::Right},
  };
  for (const auto& [text, key] : Named)
    if (n == text) return key;
  return Key::Unknown;
}

// On an unknown name out keeps its old value, so the caller must check the result. Single letters
// name pad buttons here, not keyboard letters: "a" gives South.
bool PadButtonFromName(std::string_view name, engine::PadButton& out) {
  const std::string n = Lower(name);
  static const std::pair<const char*, engine::PadButton> Named[] = {
      {"a", PadButton::South},
      {"south", PadButton::South},
      {"b", PadButton::East},
      {"east", PadButton::East},
      {"x", PadButton::West},
      {"west", PadButton::West},
      {"y", PadButton::North},
      {"north", PadButton::North},
      {"lb", PadButton::LeftShoulder},
      {"leftshoulder", PadButton::LeftShoulder},
      {"rb", PadButton::RightShoulder},
      {"rightshoulder", PadButton::RightShoulder},
      {"leftstick", PadButton::LeftStick},
      {"rightstick", PadButton::RightStick},
      {"start", PadButton::Start},
      {"back", PadButton::Back},
      {"dpup", PadButton::DPadUp},
      {"dpdown", PadButton::DPadDown},
      {"dpleft", PadButton::DPadLeft},
      {"dpright", PadButton::DPadRight},
  };
  for (const auto& [text, button] : Named)
    if (n == text) {
      out = button;
      return true;
    }
  return false;
}

}  // namespace engine
