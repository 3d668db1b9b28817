#pragma once
// Which picture addresses the views load: not empty and starting with
// "https://", "http://", "file://" or "/avatars/" (the service's avatar
// path). Anything else (an ftp address, a bare file path) shows the
// view's placeholder instead. Pure.

#include <optional>
#include <string>

namespace zevo::ui {

bool isUsableImageUrl(const std::optional<std::string>& url);

}  // namespace zevo::ui
