// The save crash test: the headless runner saves in a loop (money changing, digging, picking up
// and selling) and is killed at random moments; the next run continues from what the kill left,
// and what it loaded must be one whole save, every file of it and the money and ores in play,
// as the killed run's save journal wrote it down just before that save's switch.
//
//   burrak-save-crash --sim build/app/sim/burrak-sim [--kills 200] [--chains 4] [--seed 1]
//
// Several chains (each its own data folder) run side by side to keep it quick. The closing lines
// say how many kills there were, how many continues loaded a mixed set (must be 0), how many fell
// back to the save before the last, and how many found nothing loadable although a save had been
// committed (must be 0). Exit code 0 only when both are 0 and the kills were made.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string Sim;
  int Kills = 200;
  int Chains = 4;
  unsigned Seed = 1;
  fs::path Work;
};

struct Tally {
  int Kills = 0;
  int Checked = 0;    // continues whose load was looked at
  int Mixed = 0;      // loaded something no single save held
  int Fallbacks = 0;  // loaded the save before the last
  int Lost = 0;       // nothing loadable although a save had been committed
  int NotYet = 0;     // killed before the first save was committed
  std::vector<std::string> Problems;
};

// The script of one run: every 50 ms of game time the money changes, an ore is picked up (every
// fourth step the bag is sold), the game is saved, and every half second the tool digs a little
// further round, with the battery and health topped up so the player never dies. The runner plays
// far faster than real time, so 700 game seconds cover the moments a kill may come.
std::string Script(int run) {
  std::ostringstream s;
  s << "0 look 0 -65\n";
  for (int step = 0; step < 14000; ++step) {
    const double t = 0.05 + 0.05 * step;
    s << t << " set Money " << (run * 100000 + step) << "\n";
    if (step % 10 == 0) s << t << " hold Shoot 0.4\n";
    // The digging drains the battery: keep the player alive, or the death panel would take the
    // game back to the menu and a quick machine would finish the run before the kill.
    if (step % 10 == 5) s << t << " addbattery 100\n" << t << " addhp 100\n";
    if (step % 10 == 9) s << t << " look 11 0\n";
    s << t << " pickup Coal 1\n";
    if (step % 4 == 3) s << t << " sell\n";
    s << t << " save\n";
  }
  return s.str();
}

std::vector<nlohmann::json> JsonLines(const fs::path& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));  // a line cut by the kill is dropped
  }
  return out;
}

pid_t Spawn(const std::vector<std::string>& args, const fs::path& out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Checks what a continue loaded against the journal of committed saves.
void Check(const nlohmann::json& start, const std::vector<nlohmann::json>& journal, Tally& tally,
           const std::string& where) {
  ++tally.Checked;
  if (start.value("generation", "") == "previous") ++tally.Fallbacks;
  for (const nlohmann::json& save : journal) {
    if (save["Files"] != start["files"]) continue;
    if (save["Money"] == start["Money"] && save["OresInWorld"] == start["OresInWorld"] &&
        save["BagCount"] == start["BagCount"])
      return;
  }
  ++tally.Mixed;
  tally.Problems.push_back(where + ": loaded a set no save held: " + start.dump());
}

void RunChain(const Options& o, int chain, int kills, Tally& tally) {
  std::mt19937 random(o.Seed * 7919u + static_cast<unsigned>(chain));
  // The kill lands after the runner has started (about 0.2 s, more on a busy machine) and while
  // it saves.
  std::uniform_int_distribution<int> delayMs(300, 1000);
  const fs::path dir = o.Work / ("chain" + std::to_string(chain));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path data = dir / "data";
  const fs::path journal = dir / "journal.jsonl";
  bool started = false;  // a save may exist: continue
  for (int run = 0; run < kills; ++run) {
    const fs::path script = dir / "run.script";
    std::ofstream(script) << Script(run);
    const fs::path trace = dir / ("trace" + std::to_string(run) + ".jsonl");
    const std::vector<std::string> args{o.Sim,
                                        "play",
                                        started ? "--continue" : "--new",
                                        "--data-dir",
                                        data.string(),
                                        "--seed",
                                        std::to_string(run + 1),
                                        "--seconds",
                                        "800",
                                        "--script",
                                        script.string(),
                                        "--trace",
                                        trace.string(),
                                        "--save-journal",
                                        journal.string()};
    const pid_t pid = Spawn(args, dir / "out.txt");
    if (pid < 0) {
      tally.Problems.push_back("cannot start " + o.Sim);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    if (killed) {
      ++tally.Kills;
    } else {
      std::ifstream out(dir / "out.txt");
      std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
      tally.Problems.push_back("run " + std::to_string(run) + " ended before the kill (status " +
                               std::to_string(status) + "): " + text.substr(text.size() > 300 ? text.size() - 300 : 0));
    }
    // How this run began: with a continue from what the last kill left?
    const std::vector<nlohmann::json> events = JsonLines(trace);
    const std::vector<nlohmann::json> saves = JsonLines(journal);
    for (const nlohmann::json& e : events) {
      if (e.value("type", "") != "game") continue;
      const std::string how = e.value("start", "");
      const std::string where = "chain " + std::to_string(chain) + " run " + std::to_string(run);
      if (how == "continue") Check(e, saves, tally, where);
      if (how == "failed") {
        if (saves.empty()) {
          ++tally.NotYet;
        } else {
          ++tally.Lost;
          tally.Problems.push_back(where + ": " + e.value("error", ""));
        }
      }
      break;
    }
    fs::remove(trace);
    // With a committed save the next run continues; before the first one it starts anew.
    started = !JsonLines(journal).empty();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--sim")
      o.Sim = argv[i + 1];
    else if (flag == "--kills")
      o.Kills = std::atoi(argv[i + 1]);
    else if (flag == "--chains")
      o.Chains = std::max(1, std::atoi(argv[i + 1]));
    else if (flag == "--seed")
      o.Seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
    else if (flag == "--work")
      o.Work = argv[i + 1];
  }
  if (o.Sim.empty()) {
    std::fprintf(stderr, "usage: burrak-save-crash --sim PATH [--kills N] [--chains P] [--seed S] [--work DIR]\n");
    return 2;
  }
  if (o.Work.empty()) o.Work = fs::temp_directory_path() / ("burrak-save-crash-" + std::to_string(::getpid()));
  const auto begin = std::chrono::steady_clock::now();
  std::vector<Tally> tallies(static_cast<std::size_t>(o.Chains));
  std::vector<std::thread> threads;
  for (int c = 0; c < o.Chains; ++c) {
    const int share = o.Kills / o.Chains + (c < o.Kills % o.Chains ? 1 : 0);
    threads.emplace_back([&o, c, share, &tallies] { RunChain(o, c, share, tallies[static_cast<std::size_t>(c)]); });
  }
  for (std::thread& t : threads) t.join();
  Tally all;
  for (const Tally& t : tallies) {
    all.Kills += t.Kills;
    all.Checked += t.Checked;
    all.Mixed += t.Mixed;
    all.Fallbacks += t.Fallbacks;
    all.Lost += t.Lost;
    all.NotYet += t.NotYet;
    all.Problems.insert(all.Problems.end(), t.Problems.begin(), t.Problems.end());
  }
  std::error_code ec;
  fs::remove_all(o.Work, ec);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  for (const std::string& p : all.Problems) std::printf("PROBLEM %s\n", p.c_str());
  std::printf(
      "save crash test: %d kills, %d continues checked, %d mixed sets, %d fallbacks to the previous save, "
      "%d lost saves, %d kills before the first save (%.1f s)\n",
      all.Kills, all.Checked, all.Mixed, all.Fallbacks, all.Lost, all.NotYet, seconds);
  const bool ok = all.Mixed == 0 && all.Lost == 0 && all.Kills >= o.Kills && all.Checked > 0 && all.Problems.empty();
  return ok ? 0 : 1;
}
