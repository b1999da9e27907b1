#pragma once
// LogFile: a log sink writing every line, with the time since start, to a file in the data
// folder ("burrak.log"; the previous run's log is kept as "burrak.log.1"). Lines are flushed as
// they are written, so a crash loses nothing that was logged.

#include <cstdio>
#include <filesystem>

namespace engine {

class LogFile {
public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // False when the file cannot be opened (the game goes on without it).
  bool Open(const std::filesystem::path& folder, const char* name = "burrak.log");
  void Close();
  const std::filesystem::path& Path() const { return m_Path; }

private:
  std::FILE* m_File = nullptr;
  int m_Sink = -1;
  std::filesystem::path m_Path;
};

}  // namespace engine
