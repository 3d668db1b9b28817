#pragma once
// A write to the library that the user started (a like, a playlist made,
// renamed, filled or emptied) and that the core refused. Every one is
// logged; a full disk is said in the app's words, since "Не получилось"
// gives the user nothing to act on. Main thread only.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::ui {

inline constexpr const char* kDiskFullText = "Не хватает места на диске";

// Logs "[library] <action> failed: <failure>" on stderr and answers the
// Russian text that says why when the disk is full, none otherwise.
std::optional<std::string> libraryWriteFailure(std::string_view action, std::exception_ptr failure);
// The same, with `fallback` (Russian) for every other failure.
std::string libraryWriteFailureText(std::string_view action, std::exception_ptr failure,
                                    std::string fallback);
// For the hearts, which show nothing of their own: a full disk as the root
// view's notice.
void noticeLibraryWriteFailure(std::string_view action, std::exception_ptr failure);

}  // namespace zevo::ui
