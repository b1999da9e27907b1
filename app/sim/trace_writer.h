#pragma once
// Writes the trace of a headless run: one JSON object per line. Log lines, which may come from
// any thread, are collected and written on the main thread as "log" events at the next frame.

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.h"

class TraceWriter final : public engine::EngineSystem {
public:
  explicit TraceWriter(const std::string& path);
  ~TraceWriter() override;
  bool IsOpen() const { return m_Out.is_open(); }
  void BeginFrame() override { DrainLog(); }
  void DrainLog();

private:
  std::ofstream m_Out;
  int m_LogSink = 0;
  std::mutex m_Mutex;
  std::vector<std::string> m_PendingLog;
};
