#pragma once
// Steps the catalogue program tests share: waiting on the test's own main
// loop, counting what the saved-answers server was asked, and leaving a
// signed-in session in a fresh home.

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/test_server.h"

namespace zevo::ui::test {

inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

inline int requests(const zevo::test::TestServer& server, const std::string& path) {
  int n = 0;
  for (const auto& r : server.requests()) n += r.path == path;
  return n;
}

// User 7 "seven", signed in with `token`, in the file the program reads.
inline void writeSession(const std::filesystem::path& home, const std::string& token) {
  namespace fs = std::filesystem;
  const fs::path dir = home / "XDG_DATA_HOME" / "com.quorvan.zevo_music";
  fs::create_directories(dir);
  const fs::path f = dir / "zevo_session_fallback.json";
  std::ofstream(f) << R"({"zevo_session_v1":")" << token
                   << R"(","zevo_session_v1.user":"{\"id\":7,\"username\":\"seven\"}"})";
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

}  // namespace zevo::ui::test
