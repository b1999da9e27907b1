/*
 * Writes trace events as lines of a file and queues log lines until DrainLog emits them as trace
 * events too.
 */
#include "trace_writer.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"

TraceWriter::TraceWriter(const std::string& path) : m_Out(path, std::ios::trunc) {
  if (!m_Out) return;
  engine::Trace::SetSink([this](const nlohmann::json& event) { m_Out << event.dump() << '\n'; });
  m_LogSink = engine::Log::AddSink([this](std::string_view line) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PendingLog.emplace_back(line);
  });
}

TraceWriter::~TraceWriter() {
  // The queue is drained while the trace sink can still write to the file; that sink captured
  // this, so it is cleared last.
  if (m_LogSink) engine::Log::RemoveSink(m_LogSink);
  DrainLog();
  engine::Trace::SetSink(nullptr);
}

void TraceWriter::DrainLog() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    lines.swap(m_PendingLog);
  }
  for (std::string& line : lines) engine::Trace::Emit("log", {{"text", std::move(line)}});
}
