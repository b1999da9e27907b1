#pragma once
// What a scripted run of the game needs, shared by the desktop game (`burrak`) and the headless
// runner (`burrak-sim`), so both take the same flags, run the same scripts, write the same trace
// and end with the same final-state JSON:
//   RunOptions / ParseRunOption   --seed N, --seconds T, --script FILE, --trace FILE, --log,
//                                 --bot and the host options (--host=..., --ads=..., ...)
//   ParseScript / LoadScript      "<seconds> <command ...>" lines, checked against the console
//   ScriptRunner                  runs the lines that are due, prints them, traces "console" events
//   RunReport                     watches the running game and gives the final state JSON
//   TraceWriter                   writes every trace event (and the log) as JSON lines

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "game/core/debug_console.h"
#include "game/host/host_install.h"
#include "game/scenes/game_assembly.h"

namespace game {

class RoleManager;

struct RunOptions {
  std::uint64_t Seed = 1;
  std::optional<double> Seconds;
  std::string ScriptPath;
  std::string TracePath;
  bool Log = false;  // the log on stderr
  bool Bot = false;  // the autoplay plays with the player's controls
  HostOptions Host;
  LeftOut Without = LeftOut::Nothing;  // --leave-out physics|host, for the end-to-end checks only
};

inline constexpr const char* RunOptionsUsage =
    "  --seed N             the seed of the ore scatter and the game's random numbers (default 1)\n"
    "  --seconds T          run T seconds of game time, then print the final state and quit\n"
    "  --script FILE        timed console commands: lines of '<seconds> <command ...>'\n"
    "  --trace FILE         every trace event as one JSON object a line\n"
    "  --log                the log on stderr\n"
    "  --bot                the autoplay plays the run with the player's controls\n";

// Reads one option at arg (next is the argument after it, or null). Returns how many arguments
// it used: 0 when arg is not a run option, 1 or 2 when it is, -1 (with error set) when it is one
// used wrongly. Host options are run options too.
int ParseRunOption(std::string_view arg, const char* next, RunOptions& options, std::string* error);

struct ScriptLine {
  double Time = 0.0;  // seconds after the start
  std::string Command;
  int LineNumber = 0;
};

// Parses "<seconds> <command ...>" lines; blank lines and lines starting with '#' are skipped.
// Returns nothing (with error set) on a malformed line.
std::optional<std::vector<ScriptLine>> ParseScript(std::string_view text, std::string* error);

// Reads and parses a script file and checks that the console knows every command in it, so a
// mistake is found before anything runs. Nothing, with error set, when it cannot be used.
std::optional<std::vector<ScriptLine>> LoadScript(const std::string& path, const DebugConsole& console,
                                                  std::string* error);

class ScriptRunner {
public:
  void SetScript(std::vector<ScriptLine> script);
  // Runs every line due at time now on the console; each is printed as "[   t.tt] command[: result]"
  // and traced as a "console" event, and handed to OnCommand when set.
  void RunDue(double now, DebugConsole& console);
  std::function<void(const ScriptLine&, const ConsoleResult&)> OnCommand;
  bool Print = true;

private:
  std::vector<ScriptLine> m_Script;
  std::size_t m_Next = 0;
};

// Watches the game of the "Digging" scene: Watch() each frame starts watching a game that has
// started (again after every load); State() is the player state as one JSON object (role state
// names as keys), with what the run did: "Upgrades" (levels bought per upgrade kind since the
// first game started), "OresSold", "MoneyEarned" (by selling), "SaveWritten" (a save completed
// since then), and where things stand: "Scene", "Position" (the player's [x, y, z]) and
// "ModifiedChunks" (terrain chunks that differ from the generated ones).
class RunReport {
public:
  RunReport() = default;
  ~RunReport();
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  void Watch();
  nlohmann::json State() const;

private:
  engine::Ref<RoleManager> m_Role;
  int m_Subscription = 0;
  bool m_Started = false;
  int m_StartLevels[4]{};
  int m_OresSold = 0;
  int m_MoneyEarned = 0;
  int m_LastMoney = 0;
  // The save files' times when the first game started (none: the file did not exist).
  std::optional<std::filesystem::file_time_type> m_RoleFileTime, m_OreFileTime;
};

// Writes the trace of a run: one JSON object per line. Log lines, which may come from any
// thread, are collected and written on the main thread as "log" events at the next frame.
class TraceWriter final : public engine::EngineSystem {
public:
  explicit TraceWriter(const std::string& path);
  ~TraceWriter() override;
  bool IsOpen() const { return m_Out.is_open(); }
  void BeginFrame() override { DrainLog(); }
  void DrainLog();

private:
  std::ofstream m_Out;
  int m_LogSink = 0;
  std::mutex m_Mutex;
  std::vector<std::string> m_PendingLog;
};

}  // namespace game
