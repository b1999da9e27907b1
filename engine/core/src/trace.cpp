/*
 * Builds JSON events and hands them to a single replaceable sink; an empty sink turns tracing off.
 */
#include "engine/core/trace.h"

#include <utility>

#include "engine/core/engine.h"

namespace engine {
namespace {
Trace::Sink& TraceSink() {
  static Trace::Sink sink;
  return sink;
}
}  // namespace

void Trace::SetSink(Sink sink) {
  TraceSink() = std::move(sink);
  s_Enabled = static_cast<bool>(TraceSink());
}

void Trace::Emit(std::string_view type, nlohmann::json fields) {
  Sink& sink = TraceSink();
  if (!sink) return;
  nlohmann::json event = nlohmann::json::object();
  event["type"] = type;
  if (Engine* engine = Engine::TryGet()) event["t"] = engine->Time().Time();
  // Copied in last, so a field named "type" or "t" replaces the value set above.
  for (auto& [key, value] : fields.items()) event[key] = std::move(value);
  sink(event);
}

}  // namespace engine
