#pragma once
// Small helpers shared by the lyrics tests.

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace zevo::lyrics_test {

// A saved LRCLIB answer from core/components/lyrics/tests/fixtures.
inline std::string fixture_text(const char* name) {
  return zevo::test::read_file(std::filesystem::path(ZEVO_SOURCE_DIR) / "core/components/lyrics/tests/fixtures" /
                               name);
}

// An artist argument, present.
inline std::optional<std::string> a(const char* s) { return std::string(s); }

}  // namespace zevo::lyrics_test
