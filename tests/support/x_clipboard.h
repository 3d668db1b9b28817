#pragma once
// What a program put on the CLIPBOARD of a test's X server, read as another
// program pastes it (through GTK, in the test's process).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zevo::test {

// The clipboard's contents as `target` ("image/png", "UTF8_STRING"); none
// when nothing there offers it. The first call opens `display` for the
// rest of the process.
std::optional<std::vector<std::uint8_t>> clipboard_contents(const std::string& display,
                                                            const std::string& target);

}  // namespace zevo::test
