#pragma once
// The deck directory and deck files: names, the purge of old generations,
// the extension chosen from a stream's first bytes, and private creation.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/components/shared/error.h"

namespace zevo::core::audio {

// "zevo-decks-" and the user name (USER, else LOGNAME, letters, digits, "-"
// and "_" kept; "zevo-decks" when nothing is left) inside $XDG_RUNTIME_DIR
// when that is usable, else inside $TMPDIR or /tmp. Not created here.
std::filesystem::path deck_temp_dir();

// Creates the deck directory (mode 0700) when missing and checks that it is
// a real directory owned by this user that nobody else can enter; a shared
// temporary folder never gets a predictable file of ours otherwise.
Status ensure_deck_dir(const std::filesystem::path& dir);

// The folder deck files go in for this process: deck_temp_dir() when that
// is, or can be made, a private folder of this user; when someone else holds
// that name (a squatter in a shared temporary folder), a fresh private folder
// made by mkdtemp beside it ("zevo-decks-<user>-XXXXXX", with an "owner"
// file naming this process), kept while the preferred name stays the same
// and removed at exit. Such folders of earlier runs whose process is gone
// are removed before a new one is made. Fails only when neither can be made.
Result<std::filesystem::path> deck_dir_in_use();

// Deletes both decks' files in the folder in use (at exit: the program
// leaves no deck file behind), and the mkdtemp folder if one was made.
void remove_deck_files_at_exit();

// Deletes "deck_<deck>_*" files, keeping "deck_<deck>_<keep>.*" when a
// generation is given. Failures are ignored.
void purge_deck_files(const std::filesystem::path& dir, int deck, std::optional<uint64_t> keep);

// One of "m4a", "wav", "aac", "mp3", "ogg", "flac", "webm".
std::string_view extension_for_content(std::span<const uint8_t> head, std::string_view media_type);

// A new private file (0600), refused when the name is a link; an existing
// regular file of that name is replaced. Answers the open descriptor.
Result<int> create_private_file(const std::filesystem::path& path);

}  // namespace zevo::core::audio
