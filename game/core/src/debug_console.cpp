/*
 * Runs typed debug commands against the game in progress. The constructor fills a table of named
 * handlers; Execute splits a line into words, finds the handler by the first word and passes it
 * the whole list, so a command's own arguments start at args[1]. Handlers look up the game manager
 * or the role each time they run and keep no pointer, so the console can stay while scenes change.
 * A refusal comes back as a failed result with a text to show, not as an exception.
 */
#include "game/core/debug_console.h"

#include <algorithm>

#include <charconv>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/parse_number.h"
#include "engine/core/scene.h"
#include "game/core/game_manager.h"
#include "game/core/ore_field.h"
#include "game/core/ore_item.h"
#include "game/core/role_manager.h"

namespace game {
namespace {

ConsoleResult Fail(std::string text) { return {false, std::move(text)}; }

bool ParseFloat(const std::string& s, float& out) { return engine::ParseFloat(s, out); }

// The whole word must be a number: for "12x" from_chars stops at the x, ptr is not the end, and
// the word is refused. A leading '+' or a value outside the int range is refused too.
bool ParseInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

RoleManager* Role() {
  // Exists is asked first because Inst, as SceneSingleton has it, would create a missing manager,
  // and a console command must not start one from the menu. The result can still be null when the
  // manager has no role.
  if (!GameManager::Exists()) return nullptr;
  return GameManager::Inst().Role;
}

// A command that takes one number and hands it to the role state.
DebugConsole::Handler RoleNumber(std::function<void(RoleManager&, float)> apply) {
  // The role is looked up when the command runs, not when it is registered, since the console is
  // built without needing a game. args[0] is the command's own name, which lets one usage text
  // serve each command made here.
  return [apply](const std::vector<std::string>& args) -> ConsoleResult {
    RoleManager* role = Role();
    float value = 0.0f;
    if (!role) return Fail("no game is running");
    if (args.size() != 2 || !ParseFloat(args[1], value)) return Fail("usage: " + args[0] + " <number>");
    apply(*role, value);
    return {};
  };
}

}  // namespace

// Blanks and tabs separate words and runs of them count as one, so "pickup  Coal 3" gives three
// words. There is no quoting, so an argument cannot contain a space.
std::vector<std::string> DebugConsole::Split(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave start equal to i, and no empty word is added.
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

DebugConsole::DebugConsole() {
  // Property names are case-sensitive. Battery and HP take the number as it is; the counts and
  // Money take it cut towards zero, so 2.9 sets 2. The clamp works in double because a float
  // cannot hold 2147483647 and would round it up to 2147483648, just past the int range.
  Register("set", [](const std::vector<std::string>& args) -> ConsoleResult {
    RoleManager* role = Role();
    float value = 0.0f;
    if (!role) return Fail("no game is running");
    if (args.size() != 3 || !ParseFloat(args[2], value)) return Fail("usage: set <property> <number>");
    const std::string& p = args[1];
    // A float past the int range does not convert; the count stops at the ends instead.
    const int whole = static_cast<int>(std::clamp(static_cast<double>(value), -2147483648.0, 2147483647.0));
    if (p == "Battery")
      role->SetBattery(value);
    else if (p == "HP")
      role->SetHP(value);
    else if (p == "Money")
      role->SetMoney(whole);
    else if (p == "DynamiteCount")
      role->SetDynamiteCount(whole);
    else if (p == "LampCount")
      role->SetLampCount(whole);
    else
      return Fail("unknown property " + p);
    return {};
  });
  Register("pickup", [](const std::vector<std::string>& args) -> ConsoleResult {
    RoleManager* role = Role();
    if (!role) return Fail("no game is running");
    // A missing name and an unknown one both leave type empty, so the one check below covers them
    // before *type is used.
    std::optional<OreType> type = args.size() >= 2 ? OreTypeFromName(args[1]) : std::nullopt;
    int count = 1;
    // The count is parsed only when a third word is there; otherwise it stays 1. A count of 0 or
    // less passes and picks up nothing.
    if (!type || args.size() > 3 || (args.size() == 3 && !ParseInt(args[2], count)))
      return Fail("usage: pickup <Stone|Coal|Iron|Copper|Silver|Gold|Platinum|Diamond> [count]");
    OreField* ores = GameManager::Inst().Ores;
    for (int i = 0; i < count; ++i) {
      // An ore already in the world is preferred, and a new one is spawned at the player only when
      // none is found. If a spawn fails partway, the ores picked up in earlier turns stay in the
      // bag.
      OreItem* ore = ores ? ores->FindInWorld(*type) : nullptr;
      if (!ore && ores) ore = ores->SpawnAt(*type, role->GetTransform().Position());
      if (!ore) return Fail("no template for that ore");
      role->PickUpOre(*ore, false);
    }
    return {};
  });
  Register("sell", [](const std::vector<std::string>&) -> ConsoleResult {
    RoleManager* role = Role();
    if (!role) return Fail("no game is running");
    // Read before SellAll, because the message reports what the bag was worth before the sale.
    int value = role->GetBagValue();
    role->SellAll();
    return {true, "sold for " + std::to_string(value) + "$"};
  });
  Register("save", [](const std::vector<std::string>& args) -> ConsoleResult {
    if (!GameManager::Exists()) return Fail("no game is running");
    if (args.size() > 2 || (args.size() == 2 && args[1] != "wait")) return Fail("usage: save [wait]");
    GameManager& gm = GameManager::Inst();
    // SaveGame only takes a snapshot and queues it for the writer's thread; it returns false when
    // the manager has no role. Plain "save" therefore answers before the files are written, and
    // the result arrives later through PollSaves.
    if (!gm.SaveGame()) return Fail("there is nothing to save");
    if (args.size() == 1) return {true, "saving"};
    // "save wait": the outcome, as the save panel shows it.
    std::optional<SaveOutcome> outcome = gm.FinishSaves();
    if (outcome && outcome->Ok) return {true, "saved"};
    return Fail("the save failed: " + (outcome ? outcome->Detail : std::string("no outcome")));
  });
  Register("damage", RoleNumber([](RoleManager& r, float v) { r.TakeDamage(v); }));
  Register("usebattery", RoleNumber([](RoleManager& r, float v) { r.UseBattery(v); }));
  Register("addbattery", RoleNumber([](RoleManager& r, float v) { r.AddBattery(v); }));
  Register("addhp", RoleNumber([](RoleManager& r, float v) { r.AddHP(v); }));
  // The cast drops the fraction: 2.9 adds 2.
  Register("adddynamite", RoleNumber([](RoleManager& r, float v) { r.AddDynamite(static_cast<int>(v)); }));
  Register("addlamp", RoleNumber([](RoleManager& r, float v) { r.AddLamp(static_cast<int>(v)); }));
  Register("upgrade", [](const std::vector<std::string>& args) -> ConsoleResult {
    RoleManager* role = Role();
    if (!role) return Fail("no game is running");
    if (args.size() != 2) return Fail("usage: upgrade <Shovel|Inventory|Battery|Jetpack>");
    const std::string& kind = args[1];
    // The chain gives the present level of the named kind, with -1 standing for a name that is not
    // known.
    int level = kind == "Shovel"      ? role->ShovelLevel()
                : kind == "Inventory" ? role->InventoryLevel()
                : kind == "Battery"   ? role->BatteryLevel()
                : kind == "Jetpack"   ? role->JetpackLevel()
                                      : -1;
    if (level < 0) return Fail("unknown upgrade " + kind);
    // Level 7 is the top, so the request stops here and no upgrade is called. Each call raises one
    // kind by one request; going from 3 to 5 takes two commands.
    if (level >= 7) return Fail(kind + " is at level 7");
    // The last branch can only be Jetpack, since unknown names have already returned.
    if (kind == "Shovel")
      role->UpgradeShovel();
    else if (kind == "Inventory")
      role->UpgradeInventory();
    else if (kind == "Battery")
      role->UpgradeBattery();
    else
      role->UpgradeJetpack();
    return {};
  });
  Register("addmoney", [](const std::vector<std::string>&) -> ConsoleResult {
    RoleManager* role = Role();
    if (!role) return Fail("no game is running");
    role->ADDMONEY();
    return {};
  });
  Register("respawn", [](const std::vector<std::string>&) -> ConsoleResult {
    RoleManager* role = Role();
    engine::Scene* scene = engine::Engine::Get().ActiveScene();
    engine::GameObject* point = scene ? scene->FindObject("RespawnPoint") : nullptr;
    // A scene without a respawn point, such as a menu, counts as no game. Both pointers are
    // checked here because either can be null.
    if (!role || !point) return Fail("no game is running");
    role->Respawn(point->GetTransform());
    return {};
  });
}

// Registering a name again replaces its handler.
void DebugConsole::Register(std::string name, Handler handler) { m_Commands[std::move(name)] = std::move(handler); }

ConsoleResult DebugConsole::Execute(std::string_view line) {
  std::vector<std::string> words = Split(line);
  // A blank line is not an error; it gives the same empty result as a command that has nothing to
  // report.
  if (words.empty()) return {};
  auto it = m_Commands.find(words[0]);
  if (it == m_Commands.end()) return Fail("unknown command " + words[0]);
  return it->second(words);
}

std::vector<std::string> DebugConsole::CommandNames() const {
  std::vector<std::string> names;
  for (const auto& [name, handler] : m_Commands) names.push_back(name);
  return names;
}

}  // namespace game
