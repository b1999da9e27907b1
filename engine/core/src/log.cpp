/*
 * Passes each line to the registered sinks in the order they were added, under one mutex, so lines
 * from different threads reach them one at a time.
 */
#include "engine/core/log.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex Mutex;
  std::vector<std::pair<int, Log::Sink>> Sinks;
  int NextId = 1;
  std::atomic<bool> Enabled{true};
};

LogState& State() {
  static LogState state;  // the process-wide log; constructed on first use, thread-safe
  return state;
}

}  // namespace

void Log::SetEnabled(bool enabled) { State().Enabled.store(enabled, std::memory_order_relaxed); }
bool Log::IsEnabled() { return State().Enabled.load(std::memory_order_relaxed); }

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  // Ids count up from 1, and removing a sink does not free its id for another.
  int id = s.NextId++;
  s.Sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.Mutex);
  std::erase_if(s.Sinks, [id](const auto& entry) { return entry.first == id; });
}

void Log::Write(std::string_view line) {
  LogState& s = State();
  if (!s.Enabled.load(std::memory_order_relaxed)) return;
  // Held while the sinks run, so a sink must not call Write, AddSink or RemoveSink itself:
  // std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(s.Mutex);
  for (auto& [id, sink] : s.Sinks) sink(line);
}

}  // namespace engine
