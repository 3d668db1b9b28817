#pragma once
// What the real program keeps in a private home made by
// spawn_private_program: its library file's settings and rows, and its
// stored session, read without disturbing the running program.

#include <filesystem>
#include <optional>
#include <string>

namespace zevo::test {

// One statement's first column on the program's library file, opened read
// only; "" when there is no row, none when the file cannot be read (yet).
std::optional<std::string> program_query(const std::filesystem::path& home, const std::string& sql);

// Runs `sql` on the program's library file while the program is not
// running; false when it cannot be opened or the statement fails.
bool program_exec(const std::filesystem::path& home, const std::string& sql);

// The program's stored setting `key` (none when unset or unreadable).
std::optional<std::string> program_setting(const std::filesystem::path& home,
                                           const std::string& key);

// The text of the program's session fallback file ("" when it has none).
std::string program_session_file(const std::filesystem::path& home);

}  // namespace zevo::test
