// burrak-bench <area> [--json] [area options]: runs one area's benchmarks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bench_registry.h"

namespace bench {

// The map lives inside the function so that it is built on the first call, whichever file's
// registrar runs first during static initialization.
std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;  // filled by the registrars before main
  return commands;
}

bool HasFlag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
}

// Nearest rank on a sorted copy: 5 samples at p 0.5 give ceil(2.5) - 1 = index 2, the middle one.
// p must be above 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(
      std::min(static_cast<double>(v.size() - 1), std::ceil(p * static_cast<double>(v.size())) - 1.0));
  return v[i];
}

}  // namespace bench

int main(int argc, char** argv) {
  auto& commands = bench::Commands();
  if (argc < 2 || commands.find(argv[1]) == commands.end()) {
    std::fprintf(stderr, "usage: burrak-bench <area> [--json]\nareas:");
    for (const auto& [name, fn] : commands) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The shift makes the area name the command's argv[0], so flag scans starting at 1 see just its
  // options.
  return commands[argv[1]](argc - 1, argv + 1);
}
