#pragma once
// An open library on a fresh player.db in a temp folder, installed as the
// process's open library for one test and removed after it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/components/db/library.h"
#include "core/src/api/library/codecs.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::lists::testing {

// Playlists texts as this or an older version may have left them stored:
// none, one list, "imported" between others, damaged and empty track
// fields, a tab and a unit separator in a name with CRLF and a stray line,
// blank lines around a nameless list, "imported" alone.
inline std::vector<std::string> stored_playlists_texts() {
  auto line = [](const std::string& id) {
    return encode_track_line(Track{"youtube", id, "T", "A", std::nullopt, 60, ""});
  };
  return {
      "",
      "p1\x1eOne\x1e" + line("x") + "\x1e" + line("y"),
      "p1\x1eOne\x1e" + line("x") + "\nimported\x1eИмпорт\x1e" + line("f") + "\np2\x1eTwo",
      "p1\x1eOne\x1egarbage\x1e" + line("x") + "\x1e\x1e" + line("y").substr(0, 9),
      "p1\x1eName\twith\x1f tab\x1e" + line("x") + "\r\n\nno record here\np2\x1e",
      "\n\np1\x1e\x1e" + line("x") + "\n\n",
      "imported\x1eИмпорт\x1e" + line("f"),
  };
}

class OpenLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    db::reset_library_for_tests();
    const std::string data = dir_.path().string();
    auto state = db::build_core_state(data, db::library_dir_for(data));
    ASSERT_TRUE(state) << state.error().display();
    ASSERT_TRUE(db::install_library(std::move(*state)));
  }
  void TearDown() override { db::reset_library_for_tests(); }

  // Raw access for setting up stored values and checking them.
  static std::optional<std::string> stored(std::string_view key) {
    auto lib = db::lock_library();
    EXPECT_TRUE(lib);
    auto v = lib->read(key);
    EXPECT_TRUE(v);
    return v ? *v : std::nullopt;
  }
  static void store(std::string_view key, std::string_view value) {
    auto lib = db::lock_library();
    ASSERT_TRUE(lib);
    ASSERT_TRUE(lib->write(key, value));
  }
  static void sql(const char* text) {
    auto lib = db::lock_library();
    ASSERT_TRUE(lib);
    auto r = lib->db().connection().exec(text);
    ASSERT_TRUE(r) << r.error().message;
  }

  zevo::test::TempDir dir_;
};

}  // namespace zevo::core::lists::testing
