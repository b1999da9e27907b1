/*
 * Reads a run's options and timed script, plays the script into the debug console, and gathers
 * what happened for the report and the trace. Script text is parsed and sorted by time, its
 * command names are checked against the console, and the runner then executes the lines that have
 * come due each time it is given the current time. The report attaches itself to the player's role
 * once the game has started, so it has to be watched regularly; its state combines live values
 * with totals kept since then. The trace writer installs process-wide sinks for its own lifetime
 * and queues log lines until they are drained.
 */
#include "game/scenes/game_run.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/parse_number.h"
#include "engine/core/trace.h"
#include "engine/services/files.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/scenes/terrain_host.h"
#include "game/world/ore_manager.h"

namespace game {
namespace {

// The whole text has to be used up: "12x" leaves end on the x, and an empty text leaves end at the
// start. strtod also takes forms such as "1e3", "inf" and "nan", so callers check the range
// themselves.
bool ParseDouble(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}

// The error_code overload turns a missing file into nullopt instead of an exception; the save
// check relies on that to tell "not there" from "there".
std::optional<std::filesystem::file_time_type> FileTime(const std::string& path) {
  std::error_code ec;
  std::filesystem::file_time_type t = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

// Returns how many arguments were used up: 2 for an option with a value, 1 for a plain switch, and
// -1 on a bad value with the reason in error. next is null when arg is the last argument. An
// option not known here is passed to ParseHostOption, whose answer is returned as it is.
int ParseRunOption(std::string_view arg, const char* next, RunOptions& options, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return -1;
  };
  if (arg == "--seed") {
    double seed = 0;
    // The round trip through an integer refuses fractions: 2.5 becomes 2, which differs from 2.5.
    if (!next || !ParseDouble(next, seed) || seed < 0 || seed != static_cast<double>(static_cast<std::uint64_t>(seed)))
      return fail("--seed needs a whole number of at least 0");
    options.Seed = static_cast<std::uint64_t>(seed);
    return 2;
  }
  if (arg == "--seconds") {
    double seconds = 0;
    // Written as a negated >= so that "nan" is refused too; seconds < 0 would be false for it and
    // let it through.
    if (!next || !ParseDouble(next, seconds) || !(seconds >= 0)) return fail("--seconds needs a number of at least 0");
    options.Seconds = seconds;
    return 2;
  }
  if (arg == "--script" || arg == "--trace") {
    if (!next) return fail(std::string(arg) + " needs a file");
    (arg == "--script" ? options.ScriptPath : options.TracePath) = next;
    return 2;
  }
  if (arg == "--leave-out") {
    if (!next || !ParseLeftOut(next, options.Without)) return fail("--leave-out takes physics or host");
    return 2;
  }
  if (arg == "--log") {
    options.Log = true;
    return 1;
  }
  if (arg == "--bot") {
    options.Bot = true;
    return 1;
  }
  return ParseHostOption(arg, next, options.Host, error);
}

// Gives the script's commands in order of time, or nullopt at the first malformed line with its
// number in error. Blank lines and comment lines are skipped but still counted, so reported
// numbers match the file. An empty text is a valid script with no commands.
std::optional<std::vector<ScriptLine>> ParseScript(std::string_view text, std::string* error) {
  std::vector<ScriptLine> lines;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // Files with Windows line ends leave a carriage return here, which would otherwise become part
    // of the command.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    // A # starts a comment only as the first visible character; further along it belongs to the
    // command.
    if (first == std::string_view::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    line = line.substr(first);
    std::size_t space = line.find_first_of(" \t");
    // With no blank in the line, space is npos and this takes the whole line. A lone "3.5"
    // therefore parses as a time and is refused by the npos test below.
    std::string_view timeText = line.substr(0, space);
    double t = 0.0;
    if (!engine::ParseDouble(timeText, t) || t < 0.0 || space == std::string_view::npos) {
      if (error) *error = "line " + std::to_string(number) + ": expected '<seconds> <command>'";
      return std::nullopt;
    }
    std::string_view command = line.substr(space);
    // A line such as "5" followed only by blanks has no command character to find; min then clamps
    // npos to the length and leaves an empty command, which LoadScript rejects.
    command.remove_prefix(std::min(command.find_first_not_of(" \t"), command.size()));
    lines.push_back({t, std::string(command), number});
    if (end == text.size()) break;
  }
  // Stable, so commands with equal times keep their order in the file: "2 a", "1 b", "2 c" run as
  // b, a, c.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const ScriptLine& a, const ScriptLine& b) { return a.Time < b.Time; });
  return lines;
}

// Checks command names before the run starts, so a misspelt command late in the script fails at
// once instead of after the game has played up to it. Just the first word is checked; wrong
// arguments come to light when the line runs. The console's commands must be registered before
// this is called.
std::optional<std::vector<ScriptLine>> LoadScript(const std::string& path, const DebugConsole& console,
                                                  std::string* error) {
  std::optional<std::string> text = engine::ReadFile(path, 16u << 20);
  if (!text) {
    if (error) *error = "cannot read the script " + path;
    return std::nullopt;
  }
  std::string why;
  std::optional<std::vector<ScriptLine>> script = ParseScript(*text, &why);
  if (!script) {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  }
  const std::vector<std::string> known = console.CommandNames();
  for (const ScriptLine& line : *script) {
    const std::vector<std::string> words = DebugConsole::Split(line.Command);
    if (words.empty() || std::find(known.begin(), known.end(), words[0]) == known.end()) {
      if (error)
        *error = path + ": line " + std::to_string(line.LineNumber) + ": unknown command " +
                 (words.empty() ? std::string() : words[0]);
      return std::nullopt;
    }
  }
  return script;
}

// Starts again from the first line, whatever an earlier script had reached.
void ScriptRunner::SetScript(std::vector<ScriptLine> script) {
  m_Script = std::move(script);
  m_Next = 0;
}

// Runs the lines due by now, in order, and catches up on several at once after a long frame. The
// tiny allowance is for time summed from frame steps: sixty steps of 1/60 may land just below 1.0,
// and a command set for 1 should still run on that frame.
void ScriptRunner::RunDue(double now, DebugConsole& console) {
  while (m_Next < m_Script.size() && m_Script[m_Next].Time <= now + 1e-9) {
    // m_Next moves on before the command runs, so a line is not executed twice. line refers into
    // m_Script, so neither the command nor OnCommand may replace the script meanwhile.
    const ScriptLine& line = m_Script[m_Next++];
    const ConsoleResult result = console.Execute(line.Command);
    if (Print) {
      std::printf("[%7.2f] %s%s%s%s\n", now, line.Command.c_str(), result.Ok ? "" : " FAILED",
                  result.Text.empty() ? "" : ": ", result.Text.c_str());
      BURRAK_TRACE("console", {{"command", line.Command}, {"ok", result.Ok}, {"result", result.Text}});
    }
    if (OnCommand) OnCommand(line, result);
  }
}

RunReport::~RunReport() {
  // The role can be destroyed with its scene before the report is; Get() then gives null and there
  // is nothing to detach from.
  if (RoleManager* role = m_Role.Get()) role->OnMoneyChanged.Unsubscribe(m_Subscription);
}

// Meant to be called after each frame: it returns early until the game has started and again while
// the role is the one already watched. A different role, as after the scene is loaded anew, gets a
// fresh subscription.
void RunReport::Watch() {
  if (!GameManager::Exists() || !GameManager::Inst().Started()) return;
  RoleManager* role = GameManager::Inst().Role;
  if (!role || m_Role == role) return;
  // The starting levels and file times are taken once, so upgrades and saves are counted from the
  // first role even if a later one replaces it.
  if (!m_Started) {
    m_Started = true;
    m_StartLevels[0] = role->ShovelLevel();
    m_StartLevels[1] = role->InventoryLevel();
    m_StartLevels[2] = role->BatteryLevel();
    m_StartLevels[3] = role->JetpackLevel();
    m_RoleFileTime = FileTime(GameConfig::CharacterPath());
    m_OreFileTime = FileTime(GameConfig::OreSavePath());
  }
  m_Role = role;
  m_LastMoney = role->Money();
  // A sale raises the money by the bag's value while the bag still holds the ores (the bag is
  // emptied after the money event); that tells it from every other change of the money.
  m_Subscription = role->OnMoneyChanged.Subscribe([this, role](int money) {
    const int delta = money - m_LastMoney;
    m_LastMoney = money;
    // With 100 in hand and a bag of 3 ores worth 50, a rise to 150 gives a delta of 50, equal to
    // the bag, and counts 3 ores sold. A rise of 20 with the same bag is not a sale.
    if (delta > 0 && role->BagCount() > 0 && delta == role->GetBagValue()) {
      m_OresSold += role->BagCount();
      m_MoneyEarned += delta;
    }
  });
}

// Builds the report from whatever exists at the moment: without a role the player's entries are
// absent, while the scene name can still be given, as in the menu.
nlohmann::json RunReport::State() const {
  nlohmann::json s = nlohmann::json::object();
  RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  if (role) {
    s["ShovelLevel"] = role->ShovelLevel();
    s["InventoryLevel"] = role->InventoryLevel();
    s["BatteryLevel"] = role->BatteryLevel();
    s["JetpackLevel"] = role->JetpackLevel();
    s["Battery"] = role->Battery();
    s["MaxBattery"] = role->MaxBattery();
    s["HP"] = role->HP();
    s["Money"] = role->Money();
    s["DynamiteCount"] = role->DynamiteCount();
    s["LampCount"] = role->LampCount();
    s["BagCount"] = role->BagCount();
    s["BagCapacity"] = role->BagCapacity();
    nlohmann::json counts = nlohmann::json::object();
    // Each ore type starts at 0 and the bag's entries then overwrite theirs, so a type the player
    // does not carry still appears.
    for (int i = 0; i < OreTypeCount; ++i) counts[std::string(OreTypeName(static_cast<OreType>(i)))] = 0;
    for (const auto& [type, count] : role->OreCounts().Entries()) counts[std::string(OreTypeName(type))] = count;
    s["OreCounts"] = counts;
    s["OresInWorld"] = OreManager::Exists() ? OreManager::Inst().OresInWorld() : 0;
    s["IsDeath"] = role->IsDeath();
    s["Upgrades"] = {{"Shovel", role->ShovelLevel() - m_StartLevels[0]},
                     {"Inventory", role->InventoryLevel() - m_StartLevels[1]},
                     {"Battery", role->BatteryLevel() - m_StartLevels[2]},
                     {"Jetpack", role->JetpackLevel() - m_StartLevels[3]}};
    s["OresSold"] = m_OresSold;
    s["MoneyEarned"] = m_MoneyEarned;
    auto rewritten = [](const std::string& path, const std::optional<std::filesystem::file_time_type>& before) {
      std::optional<std::filesystem::file_time_type> now = FileTime(path);
      // A file counts as written if it exists now and was absent at the start or has a different
      // time. SaveWritten needs this of both the character and the ore file.
      return now.has_value() && (!before || *now != *before);
    };
    s["SaveWritten"] = m_Started && rewritten(GameConfig::CharacterPath(), m_RoleFileTime) &&
                       rewritten(GameConfig::OreSavePath(), m_OreFileTime);
  }
  if (engine::Engine* engine = engine::Engine::TryGet()) {
    if (engine::Scene* scene = engine->ActiveScene()) {
      s["Scene"] = scene->Name();
      if (role) {
        const glm::vec3 p = role->GetGameObject().GetTransform().Position();
        s["Position"] = {p.x, p.y, p.z};
      }
      if (engine::GameObject* terrain = scene->FindObject(names::Terrain))
        if (TerrainHost* host = terrain->GetComponent<TerrainHost>())
          s["ModifiedChunks"] = host->Terrain().ModifiedChunkCount();
    }
  }
  if (!GameManager::LoadFailure().empty()) s["SaveError"] = GameManager::LoadFailure();
  AddHostState(s);
  return s;
}

// If the file cannot be opened no sink is installed, and draining later does nothing.
TraceWriter::TraceWriter(const std::string& path) : m_Out(path, std::ios::trunc) {
  if (!m_Out) return;
  engine::Trace::SetSink([this](const nlohmann::json& event) { m_Out << event.dump() << '\n'; });
  // The log sink just queues the line under the mutex. m_Out is written without that lock, by the
  // trace sink, when DrainLog hands the lines on.
  m_LogSink = engine::Log::AddSink([this](std::string_view line) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PendingLog.emplace_back(line);
  });
}

// The order matters: the log sink goes first so no new lines arrive, the queued ones are drained
// while the trace sink can still write them, and that sink is cleared last because it holds this
// object's pointer.
TraceWriter::~TraceWriter() {
  if (m_LogSink) engine::Log::RemoveSink(m_LogSink);
  DrainLog();
  engine::Trace::SetSink(nullptr);
}

void TraceWriter::DrainLog() {
  if (!m_Out.is_open()) return;
  std::vector<std::string> lines;
  {
    // The lock covers the swap alone. Tracing happens after it is released, so a thread that logs
    // is not held up by file output, and a log line caused by tracing would not wait on a mutex
    // this thread already holds.
    std::lock_guard<std::mutex> lock(m_Mutex);
    lines.swap(m_PendingLog);
  }
  for (std::string& line : lines) BURRAK_TRACE("log", {{"text", std::move(line)}});
}

}  // namespace game
