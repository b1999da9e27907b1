// burrak-bench <area> [--json] [area options]: runs one area's benchmarks.
#include <cstdio>
#include <cstring>

#include "bench_registry.h"

namespace bench {

std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;  // filled by the registrars before main
  return commands;
}

bool HasFlag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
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
  return commands[argv[1]](argc - 1, argv + 1);
}
