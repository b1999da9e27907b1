#pragma once
// The trace of observable events (sound played, notice shown, host code sent, panel shown...),
// one JSON object per event. The headless runner installs a sink and writes one line per event;
// without a sink, Emit costs a branch. Main thread only.

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Trace {
public:
  using Sink = std::function<void(const nlohmann::json& event)>;

  static void SetSink(Sink sink);
  static bool Enabled();
  // Adds "type" and the game time "t" to the fields and hands the event to the sink.
  static void Emit(std::string_view type, nlohmann::json fields = nlohmann::json::object());
};

}  // namespace engine
