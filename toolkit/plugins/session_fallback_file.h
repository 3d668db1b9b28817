#pragma once
// The owner-only JSON file that keeps secure-storage keys whose last keyring
// write failed: one JSON object of text members. Absent when empty.
// It holds a token and one user object, so a file past kMaxBytes is damaged
// or planted: it is read as unreadable, never loaded whole.
//
// Not thread-safe: callers serialise all use of one file (one write chain).

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zevo::kit {

class SessionFallbackFile {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

  explicit SessionFallbackFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // The text members; empty when the file is absent, unreadable, not a
  // regular file, larger than kMaxBytes or not a JSON object. Members whose
  // value is not a text are skipped.
  std::map<std::string, std::string> read() const;
  // The member for `key`; an empty text counts as none.
  std::optional<std::string> get(const std::string& key) const;
  // Writes the whole map (0600, through a temporary file); an empty map
  // deletes the file. Throws PluginError on failure, and for a map whose
  // text would pass kMaxBytes (it could never be read back).
  void write(const std::map<std::string, std::string>& map) const;
  void put(const std::string& key, const std::string& value) const;
  // Rewrites the file only when it holds the key.
  void remove(const std::string& key) const;

 private:
  std::filesystem::path path_;
};

}  // namespace zevo::kit
