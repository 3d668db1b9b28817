#pragma once
// Temporary folders and environment overrides that undo themselves.

#include <filesystem>
#include <optional>
#include <string>

namespace zevo::test {

// A fresh 0700 folder under $TMPDIR (or /tmp), removed with its contents when
// destroyed, or at the latest when the process that made it exits.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) one environment variable for its lifetime.
class EnvGuard {
 public:
  EnvGuard(std::string name, std::optional<std::string> value);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Reads a whole file; throws std::runtime_error when it cannot.
std::string read_file(const std::filesystem::path& p);
// Writes a whole file; throws std::runtime_error when it cannot.
void write_file(const std::filesystem::path& p, std::string_view data);

}  // namespace zevo::test
