#pragma once
// A signed-in start for the real program in a private home: the session
// it would have saved itself (token and user) in its fallback file, so it
// comes up signed in against the service of ZEVO_SERVICE_URL.

#include <filesystem>
#include <string>

namespace zevo::test {

// The program's support folder under a home made by spawn_private_program.
std::filesystem::path program_support_dir(const std::filesystem::path& home);

// Writes the session file (0600) for `token` and the user `id`/`username`.
void write_program_session(const std::filesystem::path& home, const std::string& token,
                           long long id, const std::string& username);

}  // namespace zevo::test
