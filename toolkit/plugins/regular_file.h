#pragma once
// Reads of small stored files that outside hands can reach (a damaged or
// planted file in the user's folders).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace zevo::kit {

// The file's text when it is a regular file of at most `limit` bytes, read
// through one descriptor: a link to a device or a FIFO reads nothing without
// blocking, and a file that grows meanwhile past `limit` reads nothing too.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace zevo::kit
