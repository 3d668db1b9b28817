#pragma once
// A file written whole: the bytes go to a new temp file beside the final path
// and reach the final name only by the rename in commit(), so a reader never
// sees half a file and a failed write leaves nothing behind. The temp name is
// the final name, a dot, 16 random hex digits and `suffix`, created with
// O_EXCL (mode 0600 unless told otherwise): two writers of one final path
// never share a temp file, and an existing file or link is never followed.
// Dropping it uncommitted removes the temp file. Move-only; one thread at a
// time.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zevo::core {

class PartFile {
 public:
  static std::expected<PartFile, std::error_code> create(std::filesystem::path final_path,
                                                         std::string_view suffix = ".tmp", mode_t mode = 0600);
  PartFile(PartFile&& o) noexcept;
  PartFile& operator=(PartFile&& o) noexcept;
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile();

  // Appends all of `data`. The first failure is kept: later writes do
  // nothing and commit() reports it.
  std::error_code write(std::string_view data);
  uint64_t written() const { return written_; }
  // Flushes to disk, closes and renames onto the final path. Once only.
  std::error_code commit();

  const std::filesystem::path& temp_path() const { return temp_; }
  const std::filesystem::path& final_path() const { return final_; }

 private:
  PartFile(std::filesystem::path temp, std::filesystem::path final_path, int fd);
  void discard() noexcept;

  std::filesystem::path temp_;
  std::filesystem::path final_;
  int fd_ = -1;
  uint64_t written_ = 0;
  std::error_code failed_;
  bool committed_ = false;
};

}  // namespace zevo::core
