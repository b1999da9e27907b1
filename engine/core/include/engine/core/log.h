#pragma once
// The debug log: one line per event, to every installed sink.
//   Log::Line(...)      writes one line made of its arguments (streamed with <<)
//   Log::SetEnabled()   the on/off switch (release builds switch it off once the ad gate wakes)
//   Log::AddSink()      stderr, a file, the headless runner's trace; returns an id for RemoveSink
// Safe to call from any thread; sinks are called under a lock, in the order they were added.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

class Log {
public:
  using Sink = std::function<void(std::string_view line)>;

  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  static void Write(std::string_view line);

  template <class... Args>
  static void Line(const Args&... args) {
    if (!IsEnabled()) return;
    std::ostringstream out;
    (out << ... << args);
    Write(out.str());
  }
};

}  // namespace engine
