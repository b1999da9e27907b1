#pragma once
// The layout check: the game's HUD and every panel built at one screen size, in one language,
// and measured the way the player would meet them.
//
//   LayoutCheckOptions o{.Screen = {2400, 1080}, .Language = "zh-Hans"};
//   nlohmann::json report = CheckLayouts(game, o);
//
// The report is one JSON object, each list empty when the screen is fine:
//   overlaps        pairs of interactable widgets (or touch controls) on the same view whose
//                   rectangles overlap, each named by its path ("HudPanel/m_SettingsBtn") and the
//                   view ("HUD", "SettingsPanel"); on the HUD also a world label over one of
//                   them: a station's name plate as seen from the spawn ("label:SellDesk"), or
//                   the target marker anywhere round the border or over the screen
//                   ("label:marker")
//   offscreen       widgets that are not wholly inside the screen
//   too_small       in touch mode, touch targets whose shorter side is under a tenth of the
//                   screen's shorter side (about 7 mm on a phone: 108 px at 1080)
//   clipped_texts   texts wider (or, wrapped, taller) than their box, measured with the fonts the
//                   game draws with
//   missing_phrases phrase names a layout uses that a language table lacks
// Views: the HUD (with the store button, the Interact control and every notice shown), each
// panel opened the way the game opens it, with a full bag of every ore and a large sum of money
// so lists and prices are at their longest; then the main menu. The check leaves the game in
// the menu scene.

#include <functional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace game {

class DebugConsole;
class HeadlessGame;
}  // namespace game
namespace engine {
class GameObject;
}
namespace game {

struct LayoutCheckOptions {
  glm::vec2 Screen{1920.0f, 1080.0f};
  std::string Language = "en";
  bool Touch = true;  // the on-screen controls shown and the touch target rule applied
  // Runs once the game is set up for the check, before the first view (tests break a layout here).
  std::function<void(HeadlessGame&)> Prepare;
};

// game: started (in the game scene). The language is switched as the settings panel does it.
nlohmann::json CheckLayouts(HeadlessGame& game, const LayoutCheckOptions& options);
// The game's panels by name, shown (or hidden) the way the game opens them: "Settings",
// "Inventory", "Sell", "Workbench" (at its station), "Store" (the workbench opened remotely),
// "Recharge", "Save", "Death". Returns the panel's object, or null for an unknown name or a
// panel that is not in the running scene.
engine::GameObject* ShowGamePanel(std::string_view name, bool show);
// The runner's "panel <name> [open|close]" and "language <en|zh-Hans|System>" (the settings
// panel's choice, applied at once).
void RegisterScreenCommands(DebugConsole& console);

// The report's findings, one line each ("overlap HUD: A x B"); empty when every list is.
std::string LayoutReportText(const nlohmann::json& report);

}  // namespace game
