// burrak-sim balance --seeds A-B --seconds T [--json] [--jobs J] [--from SAVE_DIR] [--hold-levels]
//                    [--sight] [host options]
// "{seed}" in SAVE_DIR stands for the seed, so that each seed continues a save of its own.
// Runs the bot on each seed, each in its own child process (the engine and its services are one
// per process), at most J at once (default: the machine's cores). A child plays one new game (or
// continues the save in SAVE_DIR, copied into a folder of its own) for T game seconds and writes
// its figures to a file; the parent prints a table (unless --json) and, as its last line, one
// JSON object: {"median": {...}, "max": {...}, "seeds": [{"seed": N, ...}, ...]}.
// --hold-levels: the bot buys no upgrades, so a run measures the levels it started with.
// --sight: the bot knows only the ores it has seen, as a person playing does (see Bot).

#include "balance_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/game_manager.h"
#include "game/core/ore_type.h"
#include "game/host/host_install.h"
#include "game/scenes/balance_meter.h"
#include "game/scenes/headless_game.h"

// Measures how the bot fares over a range of seeds by running the same command in two roles.
// RunBalanceCommand reads the flags for both: with --one it hands over to PlayOne, which plays a
// single seed and writes its figures as one JSON line, otherwise it acts as the parent. The parent
// starts copies of its own program through Spawn, keeps at most the allowed number running, and
// waits for them. Only then does it read the figure files back in seed order, and Summary and
// PrintTable turn them into the report. Parent and child share nothing but the arguments, the exit
// code and that file.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* BalanceUsage =
    "usage: burrak-sim balance --seeds A-B --seconds T [--json] [--jobs J] [--from SAVE_DIR] [--hold-levels]\n"
    "                          [--sight]\n"
    "       (SAVE_DIR may hold {seed}, which stands for each seed's number)\n"
    "                          [host options]\n";

// The figures in the order the table shows them; each is a number in every seed's object.
constexpr const char* Keys[] = {"first_ore_s", "first_sale_s", "first_upgrade_s", "money_earned", "ores_sold",
                                "upgrades",    "deepest_m",    "deaths",          "stalled_s"};

// Returns 2 so that a caller can report and leave in one statement. A child that ends this way has
// a non-zero exit code, so the parent counts its seed as failed.
int Fail(const std::string& why) {
  std::fprintf(stderr, "burrak-sim balance: %s\n%s", why.c_str(), BalanceUsage);
  return 2;
}

// Takes the list by value because sorting reorders it. An even count averages the two middle
// values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

nlohmann::json Round(double v) {
  const double r = std::round(v * 10.0) / 10.0;
  if (r == std::floor(r)) return static_cast<long long>(r);
  return r;
}

// Accepts digits only, with no sign or spaces, so a parsed number is never negative and -1 stays
// free to mean "not given". The limit of 12 characters keeps the sum within a 64-bit long. On
// failure out may hold the digits read so far.
bool ParseWhole(std::string_view text, long& out) {
  if (text.empty() || text.size() > 12) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// "7" means the single seed 7 and "3-10" means eight seeds, both ends included. "5-" fails on its
// empty second half, and "10-3" fails the order check.
bool ParseSeeds(std::string_view text, long& first, long& last) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!ParseWhole(text, first)) return false;
    last = first;
    return true;
  }
  return ParseWhole(text.substr(0, dash), first) && ParseWhole(text.substr(dash + 1), last) && first <= last;
}

// The defaults carry meaning: Last below First is an empty range, Jobs 0 asks for one child per
// core, and One below 0 means this process is the parent. HostArgs keeps the host options as
// typed, to pass on to children, while Host holds them parsed for PlayOne.
struct Options {
  long First = 0, Last = -1;
  double Seconds = 0.0;
  bool Json = false;
  bool HoldLevels = false;
  bool Sight = false;
  int Jobs = 0;
  std::string From;
  long One = -1;        // child mode: the seed to play
  std::string OutFile;  // child mode: where the figures go
  std::vector<std::string> HostArgs;
  game::HostOptions Host = game::HeadlessOptions::DefaultHeadlessHost();
};

// A save folder for one seed: "{seed}" in the path stands for the seed's number, so each seed can
// continue a world of its own.
std::string SeedPath(const std::string& path, long seed) {
  std::string out = path;
  // The search resumes at the place just replaced, and since a number cannot contain "{seed}" it
  // always ends. A path without the mark comes back unchanged, so all seeds then copy the same
  // save.
  for (std::size_t at = out.find("{seed}"); at != std::string::npos; at = out.find("{seed}", at))
    out.replace(at, 6, std::to_string(seed));
  return out;
}

// Plays one seed in this process and writes its figures to out.
int PlayOne(const Options& o) {
  std::error_code ec;
  // The folder lies beside the figure file and carries the seed's number, so children running
  // together keep apart. If a run returns early, its folder goes when the parent removes the work
  // folder.
  const fs::path dir = fs::path(o.OutFile).parent_path() / ("data-" + std::to_string(o.One));
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const std::string from = SeedPath(o.From, o.One);
  if (!from.empty()) {
    fs::copy(from, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail("cannot copy the save " + from + ": " + ec.message());
  }
  nlohmann::json figures;
  {
    game::HeadlessOptions options;
    options.DataDir = dir;
    options.Seed = static_cast<std::uint64_t>(o.One);
    options.Continue = !from.empty();
    options.Host = o.Host;
    game::HeadlessGame sim(std::move(options));
    if (!sim.Start()) {
      std::fprintf(stderr, "burrak-sim balance: seed %ld did not start: %s\n", o.One,
                   game::GameManager::LoadFailure().c_str());
      return 1;
    }
    std::string command = "bot";
    if (o.Sight) command += " sight";
    if (o.HoldLevels) command += " hold";
    const game::ConsoleResult bot = sim.Console().Execute(command);
    if (!bot.Ok) {
      std::fprintf(stderr, "burrak-sim balance: the bot did not start: %s\n", bot.Text.c_str());
      return 1;
    }
    game::BalanceMeter meter;
    // The small tolerance stops a clock that has added up to 9.9999999999 from running one more
    // step for a 10 second run.
    while (sim.GameTime() + 1e-9 < o.Seconds) {
      sim.Step();
      meter.Sample(sim.GameTime());
    }
    figures = meter.Figures(o.Seconds);
    // get throws when a figure is missing or not a number, so any name added to Keys must also
    // come from the meter's Figures.
    for (const char* key : Keys) figures[key] = Round(figures[key].get<double>());
  }
  // The game has been destroyed at the end of the block above, so its data folder is removed only
  // after it has finished with it.
  fs::remove_all(dir, ec);
  figures["seed"] = o.One;
  std::ofstream out(o.OutFile, std::ios::trunc);
  // The dump has to stay on one line, because the parent reads just the first line of the file.
  out << figures.dump() << "\n";
  return out.good() ? 0 : 1;
}

// Finds the running program through Linux's /proc, so it does not depend on argv[0] or the search
// path. If the link cannot be read, the link itself is used as the path.
std::string SelfPath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("/proc/self/exe") : self.string();
}

// Starts a child playing seed; no shell, the arguments go as they are.
pid_t Spawn(const std::string& self, const Options& o, long seed, const std::string& outFile) {
  std::vector<std::string> args{
      self, "balance", "--one", std::to_string(seed), "--seconds", std::to_string(o.Seconds), "--out", outFile};
  // The path goes on with "{seed}" still in it; the child fills in its own number.
  if (!o.From.empty()) args.insert(args.end(), {"--from", o.From});
  if (o.HoldLevels) args.push_back("--hold-levels");
  if (o.Sight) args.push_back("--sight");
  args.insert(args.end(), o.HostArgs.begin(), o.HostArgs.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change from here until the
  // spawn call returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout is dropped to keep the parent's last line the JSON result. Its stderr is
  // inherited, so its error messages still show.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Each figure is summarised on its own, so the median row need not match any single run. With no
// seeds every figure is 0. Each seed's object must hold "ores_by_kind", but a kind absent from it
// counts as 0.
nlohmann::json Summary(const std::vector<nlohmann::json>& seeds, bool median) {
  nlohmann::json s = nlohmann::json::object();
  auto over = [&](auto get) {
    std::vector<double> v;
    for (const nlohmann::json& seed : seeds) v.push_back(get(seed));
    if (median) return Round(Median(v));
    return Round(v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()));
  };
  for (const char* key : Keys) s[key] = over([key](const nlohmann::json& j) { return j.value(key, 0.0); });
  nlohmann::json kinds = nlohmann::json::object();
  for (std::string_view kind : game::OreTypeNames) {
    const std::string k(kind);
    kinds[k] = over([k](const nlohmann::json& j) { return j["ores_by_kind"].value(k, 0.0); });
  }
  s["ores_by_kind"] = kinds;
  return s;
}

void PrintTable(const std::vector<nlohmann::json>& seeds, const nlohmann::json& median, const nlohmann::json& max) {
  std::printf("%6s", "seed");
  for (const char* key : Keys) std::printf(" %15s", key);
  std::printf("  sold by kind (Stone..Diamond)\n");
  auto row = [](const std::string& name, const nlohmann::json& j) {
    std::printf("%6s", name.c_str());
    for (const char* key : Keys) std::printf(" %15s", Round(j.value(key, 0.0)).dump().c_str());
    std::printf(" ");
    for (std::string_view kind : game::OreTypeNames)
      std::printf(" %s", Round(j["ores_by_kind"].value(std::string(kind), 0.0)).dump().c_str());
    std::printf("\n");
  };
  for (const nlohmann::json& s : seeds) row(std::to_string(s["seed"].get<long>()), s);
  row("median", median);
  row("max", max);
}

}  // namespace

int RunBalanceCommand(int argc, char** argv) {
  Options o;
  bool seedsGiven = false, secondsGiven = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = 0;
    if (arg == "--seeds") {
      if (!next || !ParseSeeds(next, o.First, o.Last)) return Fail("--seeds needs A-B (whole numbers, A <= B)");
      seedsGiven = true;
      ++i;
    } else if (arg == "--seconds") {
      char* end = nullptr;
      o.Seconds = next ? std::strtod(next, &end) : 0.0;
      // Written as !(x > 0) so that NaN is refused too; the end checks refuse text such as "10s".
      if (!next || end == next || *end != '\0' || !(o.Seconds > 0.0) || o.Seconds > 1e6)
        return Fail("--seconds needs a positive number");
      secondsGiven = true;
      ++i;
    } else if (arg == "--json") {
      o.Json = true;
    } else if (arg == "--hold-levels") {
      o.HoldLevels = true;
    } else if (arg == "--sight") {
      o.Sight = true;
    } else if (arg == "--jobs") {
      if (!next || !ParseWhole(next, n) || n < 1 || n > 256) return Fail("--jobs needs a number from 1 to 256");
      o.Jobs = static_cast<int>(n);
      ++i;
    } else if (arg == "--from") {
      if (!next) return Fail("--from needs a save folder");
      std::error_code ec;
      o.From = fs::absolute(next, ec).string();
      if (ec) return Fail(std::string("no save folder ") + next);
      ++i;
    } else if (arg == "--one") {
      if (!next || !ParseWhole(next, n)) return Fail("--one needs a seed");
      o.One = n;
      ++i;
    } else if (arg == "--out") {
      if (!next) return Fail("--out needs a file");
      o.OutFile = next;
      ++i;
    } else if (std::string error; int used = game::ParseHostOption(arg, next, o.Host, &error)) {
      if (used < 0) return Fail(error);
      // Both the flag and its value are kept. The loop adds one itself, so a two-word option moves
      // i by only one more here.
      for (int k = 0; k < used; ++k) o.HostArgs.emplace_back(argv[i + k]);
      i += used - 1;
    } else {
      return Fail("unknown option " + std::string(arg));
    }
  }
  if (!secondsGiven) return Fail("--seconds is needed");
  if (o.One >= 0) {
    if (o.OutFile.empty()) return Fail("--one needs --out");
    return PlayOne(o);
  }
  if (!seedsGiven) return Fail("--seeds is needed");
  // Checked after all flags are read, since the folder names depend on --seeds, which may come
  // after --from.
  if (!o.From.empty())
    for (long seed = o.First; seed <= o.Last; ++seed)
      if (!fs::is_directory(SeedPath(o.From, seed))) return Fail("no save folder " + SeedPath(o.From, seed));

  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "burrak-balance-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so the path may be copied to work only
  // afterwards.
  if (!mkdtemp(pattern.data())) return Fail(std::string("cannot make a work folder: ") + std::strerror(errno));
  const fs::path work = pattern;
  const std::string self = SelfPath();
  // hardware_concurrency may return 0 when the count is unknown; at least one job is needed for
  // the loop below to start anything.
  const int jobs = o.Jobs > 0 ? o.Jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

  std::map<pid_t, long> running;
  std::vector<long> failed;
  long nextSeed = o.First;
  auto outFile = [&work](long seed) { return (work / ("seed-" + std::to_string(seed) + ".json")).string(); };
  // Fills the free places, then waits for one child to end. With 2 jobs and seeds 1-3, seed 3
  // starts as soon as either of the first two is done.
  while (nextSeed <= o.Last || !running.empty()) {
    while (nextSeed <= o.Last && static_cast<int>(running.size()) < jobs) {
      const pid_t pid = Spawn(self, o, nextSeed, outFile(nextSeed));
      if (pid < 0) {
        failed.push_back(nextSeed);
      } else {
        running[pid] = nextSeed;
      }
      ++nextSeed;
    }
    // Reached with nothing running when the remaining spawns all failed; there is no child left to
    // wait for.
    if (running.empty()) break;
    int status = 0;
    const pid_t done = waitpid(-1, &status, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto it = running.find(done);
    if (it == running.end()) continue;
    // A child killed by a signal counts as failed, like one with a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(it->second);
    running.erase(it);
  }

  std::vector<nlohmann::json> seeds;
  for (long seed = o.First; seed <= o.Last; ++seed) {
    if (std::find(failed.begin(), failed.end(), seed) != failed.end()) continue;
    std::ifstream in(outFile(seed));
    std::string line;
    if (!std::getline(in, line)) {
      failed.push_back(seed);
      continue;
    }
    // With exceptions turned off, bad JSON yields a discarded value, so one broken file costs its
    // seed and not the whole report.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      failed.push_back(seed);
      continue;
    }
    seeds.push_back(std::move(j));
  }
  fs::remove_all(work, ec);

  const nlohmann::json median = Summary(seeds, true);
  const nlohmann::json max = Summary(seeds, false);
  if (!o.Json) PrintTable(seeds, median, max);
  for (long seed : failed) std::fprintf(stderr, "burrak-sim balance: seed %ld failed\n", seed);
  nlohmann::json all{{"median", median}, {"max", max}, {"seeds", seeds}};
  std::printf("%s\n", all.dump().c_str());
  // Failed seeds are left out of the medians and maxima, and the report is still printed; the exit
  // code of 1 tells a script that it is incomplete.
  return failed.empty() ? 0 : 1;
}
