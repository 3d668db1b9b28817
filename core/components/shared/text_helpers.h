#pragma once
// Small pure helpers on texts, paths and header values shared by the stream
// proxy, the library store, the sync merge and the import matcher. None
// fails: bad or missing input gives nullopt, false or the text unchanged.
// "White space" is the Unicode White_Space set; texts are UTF-8.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/track.h"

namespace zevo::core {

// Lines of a text: cut after every LF, a CR right before the LF dropped; the
// piece after the last LF is a line only when not empty (kept as is, a final
// CR included). "" has no lines; "x\n\ny" has "x", "", "y".
std::vector<std::string_view> split_lines(std::string_view text);

// Whether `pattern` occurs in `text`, byte for byte (the empty pattern
// always does).
bool contains_text(std::string_view text, std::string_view pattern);

// The absolute path with links, "." and ".." resolved (realpath); nullopt
// when absent, missing, unresolvable or holding a NUL.
std::optional<std::string> canonical_path(const std::optional<std::string>& path);

// The (base directory, candidate) pair back when the candidate names an
// existing regular file under the base, compared by whole components after
// both are resolved (so "..", and links leading out of the base, are
// outside); else nullopt.
std::optional<std::pair<std::string, std::string>> regular_file_path(
    const std::optional<std::pair<std::string, std::string>>& base_and_candidate);

// Splits at the first "/": the text before it and after it.
std::optional<std::pair<std::string, std::string>> split_path_segment(
    const std::optional<std::string_view>& text);

// True for an absent Range header or one that is exactly "bytes=0-" once
// trimmed.
bool is_range_from_start(const std::optional<std::string_view>& range);

// True when the Content-Range value, after leading white space, begins
// with "bytes 0-".
bool content_range_from_start(const std::optional<std::string_view>& content_range);

// An optional "+" and decimal digits, trimmed, at most 2^64-1.
std::optional<uint64_t> parse_header_u64(const std::optional<std::string_view>& value);

// U+001F, U+001E, LF and CR each become one space (same byte length).
std::string encode_stored_text(std::string_view text);

// Every LF and every CR becomes `replacement`.
std::string replace_line_breaks(std::string_view text, std::string_view replacement);

// Whether sync_merge keeps `line` of a document of `kind`: empty lines and
// lines whose key was already seen are dropped; the key is the first two
// U+001F fields joined by ":" ("favorites") or U+001F ("followed"), else the
// whole line. Adds a kept line's key to `seen`.
bool keep_first_sync_line(std::string_view kind, std::set<std::string>& seen,
                          std::string_view line);

// The text without Unicode white space at both ends.
std::string_view trim_white_space(std::string_view text);

// Equal when ASCII letters are folded to lower case; every other byte
// compares as itself (header names, schemes, stored search queries).
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace zevo::core
