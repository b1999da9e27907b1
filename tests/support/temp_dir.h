#pragma once
// A fresh folder under the system's temp folder, removed with everything in it at the end.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempDir {
public:
  // mkdtemp makes a name no other folder has, so a folder left by an earlier process that had the
  // same id is never taken over (or removed under whoever still uses it).
  TempDir() {
    std::string name = (std::filesystem::temp_directory_path() / "burrak-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + name);
    m_Path = name;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return m_Path; }
  std::string Str() const { return m_Path.string(); }

private:
  std::filesystem::path m_Path;
};

}  // namespace testsupport
