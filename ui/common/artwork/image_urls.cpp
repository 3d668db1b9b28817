/*
 * Compares the start of the address with four case-sensitive prefixes; an absent or empty address
 * matches none.
 */
#include "ui/common/artwork/image_urls.h"

#include <string_view>

namespace zevo::ui {

bool isUsableImageUrl(const std::optional<std::string>& url) {
  if (!url) return false;
  for (std::string_view prefix : {"https://", "http://", "file://", "/avatars/"})
    if (url->starts_with(prefix)) return true;
  return false;
}

}  // namespace zevo::ui
