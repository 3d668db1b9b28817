/*
 * Computes the queue's positions, row counts and search matches without touching the player. Text
 * goes through validUtf8 before GLib changes its case, and the query and the track fields are
 * lower-cased the same way, so a plain substring search compares like with like.
 */
#include "ui/player_screens/side_panel/queue_model.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "toolkit/async/gobject_ref.h"

namespace zevo::ui {
namespace {

// GLib's case functions expect valid UTF-8, so broken bytes are replaced first.
std::string validUtf8(std::string_view s) {
  kit::GCharPtr valid(g_utf8_make_valid(s.data(), static_cast<gssize>(s.size())));
  return valid.get();
}

std::string lowerCased(std::string_view s) {
  const std::string v = validUtf8(s);
  kit::GCharPtr lower(g_utf8_strdown(v.c_str(), -1));
  return lower.get();
}

}  // namespace

// For a length of 5, index 9 gives 4 and no index gives 0.
int clampedQueueIndex(std::optional<int> index, int length) {
  if (length <= 0) return 0;
  return std::clamp(index.value_or(0), 0, length - 1);
}

int upcomingCount(int length, int current) {
  return std::max(0, length - current - 1);
}

// Five upcoming tracks give 8 items; none gives 4, the last being the end text.
int queueListItemCount(int upcoming) {
  return upcoming > 0 ? upcoming + 3 : 4;
}

std::string queueSearchKey(std::string_view query) {
  std::string v = validUtf8(query);
  g_strstrip(v.data());
  // g_strstrip shortens the text in place without changing the string's size, so the size is cut
  // to the new terminator.
  v.resize(std::char_traits<char>::length(v.c_str()));
  return lowerCased(v);
}

std::vector<std::pair<int, core::Track>> searchLoadedQueue(const std::vector<core::Track>& loaded,
                                                           std::string_view key) {
  std::vector<std::pair<int, core::Track>> out;
  if (key.empty()) return out;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const core::Track& t = loaded[i];
    if (lowerCased(t.title).find(key) != std::string::npos ||
        lowerCased(t.artist).find(key) != std::string::npos)
      out.emplace_back(static_cast<int>(i), t);
  }
  return out;
}

std::string upperCased(std::string_view text) {
  const std::string v = validUtf8(text);
  kit::GCharPtr upper(g_utf8_strup(v.c_str(), -1));
  return upper.get();
}

}  // namespace zevo::ui
