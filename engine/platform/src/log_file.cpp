/*
 * Writes log lines to a file through a sink registered with Log, each prefixed with the seconds
 * since Open. A file left from before is first renamed with .1 appended.
 */
#include "engine/platform/log_file.h"

#include <chrono>
#include <string>

#include "engine/core/log.h"

namespace engine {

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const std::filesystem::path& folder, const char* name) {
  Close();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  m_Path = folder / name;
  if (std::filesystem::exists(m_Path, ec)) {
    std::filesystem::path old = m_Path;
    old += ".1";
    std::filesystem::rename(m_Path, old, ec);
  }
  m_File = std::fopen(m_Path.string().c_str(), "w");
  if (!m_File) return false;
  const auto start = std::chrono::steady_clock::now();
  std::FILE* file = m_File;
  m_Sink = Log::AddSink([file, start](std::string_view line) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(file, "%9.3f %.*s\n", t, static_cast<int>(line.size()), line.data());
    // Flushing per line keeps what was logged on disk's side of the C buffer if the process
    // crashes.
    std::fflush(file);
  });
  return true;
}

void LogFile::Close() {
  // The sink holds the raw FILE pointer, so it is removed before fclose; otherwise a later line
  // would write to a closed file.
  if (m_Sink >= 0) Log::RemoveSink(m_Sink);
  m_Sink = -1;
  if (m_File) std::fclose(m_File);
  m_File = nullptr;
}

}  // namespace engine
