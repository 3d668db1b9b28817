/*
 * Writes the two-entry JSON file from which a program started in the given home takes its session,
 * creating the support folder first.
 */
#include "tests/support/program_session.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace zevo::test {

namespace fs = std::filesystem;

fs::path program_support_dir(const fs::path& home) {
  return home / "XDG_DATA_HOME" / "com.quorvan.zevo_music";
}

void write_program_session(const fs::path& home, const std::string& token, long long id,
                           const std::string& username) {
  fs::create_directories(program_support_dir(home));
  const fs::path f = program_support_dir(home) / "zevo_session_fallback.json";
  const nlohmann::json user = {{"id", id}, {"username", username}};
  // The user is stored as JSON text inside a JSON string, not as a nested object, hence its own
  // dump().
  const nlohmann::json saved = {{"zevo_session_v1", token}, {"zevo_session_v1.user", user.dump()}};
  std::ofstream(f) << saved.dump();
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

}  // namespace zevo::test
