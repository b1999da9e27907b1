/*
 * Builds the game's tuning values by laying JSON files from the tuning folder over built-in
 * defaults. Load starts from a default Tuning and takes the files one after another; each read
 * passes the current value as its fallback, so a missing file, key or wrongly typed value leaves
 * that value as it was. ReadTuning fetches and parses a file, and the small readers below it check
 * types before converting. Loading therefore ends with a usable Tuning even when no file can be
 * read.
 */
#include "game/scenes/tuning.h"

#include "engine/core/log.h"
#include "engine/services/assets.h"
#include "engine/services/json_limits.h"
#include "engine/services/paths.h"

namespace game {
namespace {

using Json = nlohmann::json;

// Returns the parsed document only if its top level is an object, so callers can use find on it
// without checking. The errors list may be null; the log line is written either way.
std::optional<Json> ReadTuning(const char* name, std::vector<std::string>* errors) {
  const std::string asset = std::string("tuning/") + name;
  std::string error = "missing";
  std::optional<std::string> text = engine::ReadAsset(asset, 1u << 20, &error);
  std::optional<Json> doc = text ? engine::ParseJsonLimited(*text, &error, 8) : std::nullopt;
  if (!doc || !doc->is_object()) {
    // A document that parsed but is, say, an array has left no error text, so the reason is chosen
    // here.
    std::string line =
        "Tuning file " + engine::AssetLocation(asset) + " not used (" + (doc ? "not an object" : error) + ")";
    engine::Log::Line(line);
    if (errors) errors->push_back(line);
    return std::nullopt;
  }
  return doc;
}

// All or nothing: the array must have exactly N numbers, otherwise out is untouched. Fractions
// pass the check and are cut off, so 2.7 is stored as 2.
template <std::size_t N>
bool ReadInts(const Json& doc, const char* key, std::array<int, N>& out) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array() || it->size() != N) return false;
  // Collected aside first, so a bad entry halfway through cannot leave out half overwritten.
  std::array<int, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    if (!(*it)[i].is_number()) return false;
    values[i] = (*it)[i].get<int>();
  }
  out = values;
  return true;
}

glm::vec3 ReadVec(const Json& j, glm::vec3 fallback) {
  if (!j.is_array() || j.size() != 3) return fallback;
  for (const Json& v : j)
    if (!v.is_number()) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

float ReadFloat(const Json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// Costs, reach and brush grow linearly: level 1 has cost 1, reach 3 and brush 0.8, level 7 has
// cost 4, reach 6 and brush 2. Levels 5 to 7 are drills.
std::vector<ToolLevelConfig> DefaultToolLevels() {
  std::vector<ToolLevelConfig> levels;
  for (int level = 1; level <= 7; ++level) {
    ToolLevelConfig c;
    c.Level = level;
    c.BatteryCost = 1.0f + 0.5f * static_cast<float>(level - 1);
    c.Reach = 3.0f + 0.5f * static_cast<float>(level - 1);
    c.BrushSize = glm::vec3(0.8f + 0.2f * static_cast<float>(level - 1));
    c.IsDrill = level >= 5;
    levels.push_back(c);
  }
  return levels;
}

}  // namespace

// Only files that could not be used at all are added to errors; bad tables and spawn rules inside
// a readable file are just logged.
Tuning Tuning::Load(std::vector<std::string>* errors) {
  Tuning t;
  t.ToolLevels = DefaultToolLevels();
  if (std::optional<Json> role = ReadTuning("role.json", errors)) {
    bool ok = ReadInts(*role, "InventoryCapacities", t.InventoryCapacities);
    // The read stands before "&& ok" so that it still runs when an earlier table failed.
    ok = ReadInts(*role, "BatteryCapacities", t.BatteryCapacities) && ok;
    ok = ReadInts(*role, "JetpackSpeeds", t.JetpackSpeeds) && ok;
    if (!ok) engine::Log::Line("role.json: a table is missing or not seven numbers; its defaults stay");
  }
  if (std::optional<Json> tools = ReadTuning("tool_levels.json", errors)) {
    auto levels = tools->find("Levels");
    if (levels != tools->end() && levels->is_array() && levels->size() == 7) {
      for (std::size_t i = 0; i < 7; ++i) {
        const Json& l = (*levels)[i];
        // A malformed entry costs only its own level, which keeps its defaults.
        if (!l.is_object()) continue;
        ToolLevelConfig& c = t.ToolLevels[i];
        // The level number comes from the position in the array, so the order of entries in the
        // file matters.
        c.Level = static_cast<int>(i) + 1;
        c.BatteryCost = ReadFloat(l, "BatteryCost", c.BatteryCost);
        c.Reach = ReadFloat(l, "Reach", c.Reach);
        c.BoreDepth = ReadFloat(l, "BoreDepth", c.BoreDepth);
        if (auto b = l.find("BrushSize"); b != l.end()) c.BrushSize = ReadVec(*b, c.BrushSize);
        if (auto p = l.find("ModelPosition"); p != l.end()) c.ModelPosition = ReadVec(*p, c.ModelPosition);
        if (auto r = l.find("ModelRotation"); r != l.end()) c.ModelRotation = ReadVec(*r, c.ModelRotation);
        if (auto d = l.find("IsDrill"); d != l.end() && d->is_boolean()) c.IsDrill = d->get<bool>();
      }
    } else {
      engine::Log::Line("tool_levels.json: \"Levels\" is not seven levels; the defaults stay");
    }
  }
  if (std::optional<Json> player = ReadTuning("player.json", errors)) {
    MovementTuning& m = t.Movement;
    m.WalkSpeed = ReadFloat(*player, "WalkSpeed", m.WalkSpeed);
    m.SprintSpeed = ReadFloat(*player, "SprintSpeed", m.SprintSpeed);
    m.LookSpeed = ReadFloat(*player, "LookSpeed", m.LookSpeed);
    m.JumpSpeed = ReadFloat(*player, "JumpSpeed", m.JumpSpeed);
    m.GravityScale = ReadFloat(*player, "GravityScale", m.GravityScale);
  }
  if (std::optional<Json> sight = ReadTuning("sight.json", errors)) {
    SightTuning& v = t.Sight;
    v.UnlitSight = ReadFloat(*sight, "UnlitSight", v.UnlitSight);
    v.LampSight = ReadFloat(*sight, "LampSight", v.LampSight);
    v.LampReach = ReadFloat(*sight, "LampReach", v.LampReach);
    v.DaySight = ReadFloat(*sight, "DaySight", v.DaySight);
  }
  if (std::optional<Json> ores = ReadTuning("ores.json", errors)) {
    if (auto kinds = ores->find("Kinds"); kinds != ores->end() && kinds->is_object()) {
      for (auto& [name, kind] : kinds->items()) {
        std::optional<OreType> type = OreTypeFromName(name);
        // Unknown kind names are passed over without a log line.
        if (type && kind.is_object())
          t.OreSizes[static_cast<std::size_t>(*type)] =
              ReadFloat(kind, "Size", t.OreSizes[static_cast<std::size_t>(*type)]);
      }
    }
    if (auto rules = ores->find("SpawnConfigs"); rules != ores->end() && rules->is_array()) {
      for (const Json& r : *rules) {
        if (!r.is_object()) continue;
        auto typeName = r.find("OreType");
        std::optional<OreType> type =
            typeName != r.end() && typeName->is_string() ? OreTypeFromName(typeName->get<std::string>()) : std::nullopt;
        auto count = r.find("Count");
        // Count must be written as an integer: 3.0 makes the rule be skipped, unlike the heights,
        // which fall back to defaults.
        if (!type || count == r.end() || !count->is_number_integer()) {
          engine::Log::Line("ores.json: a spawn rule without a known OreType or Count is skipped");
          continue;
        }
        OreRule rule;
        rule.Type = *type;
        rule.MinHeight = ReadFloat(r, "MinHeight", rule.MinHeight);
        rule.MaxHeight = ReadFloat(r, "MaxHeight", rule.MaxHeight);
        // A negative count becomes 0, and the rule is still added.
        rule.Count = std::max(0, count->get<int>());
        t.OreRules.push_back(rule);
      }
    }
  }
  return t;
}

}  // namespace game
