#pragma once
// The debug console: one command language for the in-game console and the headless runner's
// scripts. A command is a line of words:
//   set <Battery|HP|Money|DynamiteCount|LampCount> <value>
//   pickup <OreKind> [count]     picks up ores of that kind lying in the world (spawns one at the
//                                 player when none is left)
//   sell                          sells the whole bag
//   save [wait]                   the save station's save ("wait": until written, with the outcome)
//   damage <hp> | usebattery <n> | addbattery <n> | addhp <n> | adddynamite <n> | addlamp <n>
//   upgrade <Shovel|Inventory|Battery|Jetpack>
//   addmoney | respawn
// Other layers register more commands (the player's controls, the panels' buttons).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct ConsoleResult {
  bool Ok = true;
  std::string Text;
};

class DebugConsole {
public:
  using Handler = std::function<ConsoleResult(const std::vector<std::string>& args)>;

  DebugConsole();
  // A command of another layer; replaces one of the same name.
  void Register(std::string name, Handler handler);
  ConsoleResult Execute(std::string_view line);
  std::vector<std::string> CommandNames() const;

  static std::vector<std::string> Split(std::string_view line);

private:
  std::map<std::string, Handler, std::less<>> m_Commands;
};

}  // namespace game
