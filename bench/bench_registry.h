#pragma once
// Subcommands of burrak-bench. Each bench file registers one:
//   BURRAK_BENCH_COMMAND("terrain", RunTerrainBench);   int RunTerrainBench(int argc, char** argv)
// argv[0] is the subcommand's name. A bench prints readable figures and, with --json, ends its
// output with one JSON object on a line of its own.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Command = std::function<int(int argc, char** argv)>;

std::map<std::string, Command>& Commands();

struct Registrar {
  Registrar(const char* name, Command command) { Commands()[name] = std::move(command); }
};

bool HasFlag(int argc, char** argv, const char* flag);

// The p-th quantile (0 to 1) of the samples by nearest rank; 0 for none.
double Percentile(std::vector<double> v, double p);

}  // namespace bench

#define BURRAK_BENCH_CONCAT2(a, b) a##b
#define BURRAK_BENCH_CONCAT(a, b) BURRAK_BENCH_CONCAT2(a, b)
#define BURRAK_BENCH_COMMAND(name, fn) \
  static const ::bench::Registrar BURRAK_BENCH_CONCAT(g_BenchRegistrar, __LINE__)(name, fn)
