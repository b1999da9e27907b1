#pragma once
// Runs the real desktop game, `burrak`, offscreen on a stepped clock with a script, and reads
// back what it printed and traced. End-to-end tests drive it through SDL's event queue with the
// script's key, mouse, pad and touch commands and assert on the final state (the JSON object
// that is the last line of a counted run) and on the trace.
//
//   testsupport::TempDir dir;
//   testsupport::BurrakRun run = testsupport::RunBurrak(dir.Path(), "0.3 key w down\n", 1.0);
//   ASSERT_TRUE(run.Ok()) << run.Output;
//   run.State["Position"] ... run.Events("station") ...
//
// The binary's path comes from BURRAK_BINARY (a compile definition of the test target).

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct BurrakRun {
  int ExitCode = -1;
  std::string Output;              // stdout, then stderr
  std::vector<std::string> Lines;  // stdout lines
  nlohmann::json State;            // the last stdout line; null when it is not a JSON object
  std::vector<nlohmann::json> Trace;

  bool Ok() const { return ExitCode == 0 && State.is_object(); }
  // The trace events of one type, in order.
  std::vector<nlohmann::json> Events(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& e : Trace)
      if (e.value("type", "") == type) out.push_back(e);
    return out;
  }
  // The result text of the script's console command that starts with prefix (the first such).
  std::string ConsoleResult(const std::string& prefix) const {
    for (const nlohmann::json& e : Events("console"))
      if (e.value("command", "").rfind(prefix, 0) == 0) return e.value("result", "");
    return {};
  }
};

inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs burrak in dataDir for seconds of game time (1/60 s frames, as fast as they go) with the
// script's text, a small offscreen window and a trace; extra flags follow (for example "--new",
// "--continue" or "--ads=decline"; without --new or --continue it starts at the menu).
inline BurrakRun RunBurrak(const std::filesystem::path& dataDir, const std::string& script, double seconds,
                           const std::vector<std::string>& extra = {"--new"}) {
  BurrakRun run;
  std::filesystem::create_directories(dataDir);
  const std::filesystem::path scriptPath = dataDir / "e2e.script";
  const std::filesystem::path tracePath = dataDir / "e2e-trace.jsonl";
  const std::filesystem::path errPath = dataDir / "e2e-stderr.txt";
  std::ofstream(scriptPath) << script;
  std::filesystem::remove(tracePath);
  std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + ShellQuote(BURRAK_BINARY) +
                        " --offscreen --width 320 --height 180 --data-dir " + ShellQuote(dataDir.string()) +
                        " --seconds " + std::to_string(seconds) + " --script " + ShellQuote(scriptPath.string()) +
                        " --trace " + ShellQuote(tracePath.string());
  for (const std::string& a : extra) command += " " + ShellQuote(a);
  command += " 2>" + ShellQuote(errPath.string());
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::string out;
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) run.Lines.push_back(line);
  if (!run.Lines.empty()) {
    nlohmann::json last = nlohmann::json::parse(run.Lines.back(), nullptr, false);
    if (last.is_object()) run.State = std::move(last);
  }
  std::ifstream trace(tracePath);
  for (std::string line; std::getline(trace, line);) {
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_discarded()) run.Trace.push_back(std::move(e));
  }
  std::ifstream err(errPath);
  run.Output = out + std::string(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace testsupport
