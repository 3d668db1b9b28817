#pragma once
// Local audio files registered into the library: copies in the data folder's
// "imported" folder, listed in the local playlist "imported".

#include <optional>
#include <string>
#include <string_view>

namespace zevo::core::imported {

// The data folder joined with "imported"; absent before init_library.
std::optional<std::string> import_folder();

// The name of a registered copy: the last component of `path` when it is a
// plain name of valid UTF-8, else "track"; "/", "\\", LF and CR removed.
std::string copy_name(std::string_view path);

// The title a display name gives: without its extension when it has one
// (a "." after the last white space), else the whole trimmed name.
std::string title_from_name(std::string_view name);

}  // namespace zevo::core::imported
