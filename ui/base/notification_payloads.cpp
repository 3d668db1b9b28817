/*
 * Turns notification payload strings into actions and builds the texts shown to the user.
 * openFeedbackPayload() claims support payloads and reports whether it did, so its caller knows
 * when to pass a payload on; NotificationPayloadRouter::open() dispatches the others by exact text
 * or two-character prefix. The shell and the rooms code plug in through process-wide hooks that
 * start empty and are tested before being called.
 */
#include "ui/base/notification_payloads.h"

#include <charconv>
#include <regex>

#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"

namespace zevo::ui {

// For "ticket:42:new" the head is "ticket" and the number runs to the second colon, giving 42;
// without a second colon it takes the whole rest. The parse must consume the full field, so
// "t:12x" gives none, as do an overflowing number, zero and negatives.
std::optional<long long> ticketIdFromPayload(const std::optional<std::string>& payload) {
  if (!payload || payload->empty()) return std::nullopt;
  const std::string& p = *payload;
  auto first = p.find(':');
  if (first == std::string::npos) return std::nullopt;
  std::string_view head(p.data(), first);
  if (head != "ticket" && head != "t") return std::nullopt;
  auto rest = std::string_view(p).substr(first + 1);
  auto second = rest.find(':');
  std::string_view num = rest.substr(0, second);
  long long id = 0;
  auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), id);
  if (ec != std::errc() || ptr != num.data() + num.size() || num.empty()) return std::nullopt;
  if (id <= 0) return std::nullopt;
  return id;
}

std::string htmlToPlainText(std::string_view html) {
  static const std::regex br(R"(<\s*[bB][rR]\s*/?\s*>)");
  static const std::regex tag(R"(</?[A-Za-z0-9]+(\s[^<>]*)?/?>)");
  // Line breaks go first because the general tag pattern would delete them too. Entities are
  // decoded after the tags are gone, so an escaped "&lt;b&gt;" survives as the visible text "<b>".
  std::string s = std::regex_replace(std::string(html), br, "\n");
  s = std::regex_replace(s, tag, "");
  auto replaceAll = [&s](std::string_view from, std::string_view to) {
    // Searching resumes behind the inserted text, so decoded output is not decoded again:
    // "&amp;amp;" becomes "&amp;".
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  };
  replaceAll("&lt;", "<");
  replaceAll("&gt;", ">");
  replaceAll("&quot;", "\"");
  // Decoded last so that "&amp;lt;" ends as "&lt;" and not as "<".
  replaceAll("&amp;", "&");
  const char* ws = " \t\r\n\v\f";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

kit::DesktopNotification updateReadyNotification(std::string_view version, bool readyToRestart) {
  const std::string v(version);
  kit::DesktopNotification n;
  n.id = kUpdateReadyNotificationId;
  // The payload that NotificationPayloadRouter::open() matches to reach the updates section.
  n.payload = "update";
  if (readyToRestart) {
    n.title = std::string(i18n::pickByLanguage("Обновление Zevo Music " + v + " готово",
                                               "Zevo Music " + v + " update ready"));
    n.body =
        std::string(i18n::pickByLanguage("Перезапусти приложение, чтобы перейти на новую версию",
                                         "Restart the app to apply the new version"));
  } else {
    n.title = std::string(i18n::pickByLanguage("Обновление Zevo Music " + v + " загружено",
                                               "Zevo Music " + v + " downloaded"));
    n.body = std::string(i18n::pickByLanguage("Открой настройки и нажми «Установить»",
                                              "Open Settings and click Install"));
  }
  return n;
}

ShellFeedback& shellFeedback() {
  static auto* hook = new ShellFeedback();
  return *hook;
}

// The callbacks look the hook up when they run, so an opener made before a shell mounts, or kept
// across a change of shell, uses the current one.
FeedbackOpener shellFeedbackOpener(std::function<void(std::function<void()>)> afterNextFrame) {
  FeedbackOpener o;
  o.rootMounted = [] {
    const ShellFeedback& f = shellFeedback();
    return f.mounted && f.mounted();
  };
  o.openFeedback = [](std::optional<long long> ticket) {
    if (const ShellFeedback& f = shellFeedback(); f.open) f.open(ticket);
  };
  o.afterNextFrame = std::move(afterNextFrame);
  return o;
}

bool openFeedbackPayload(const std::string& payload, const FeedbackOpener& opener) {
  if (payload != "feedback" && !payload.starts_with("ticket:")) return false;
  // Plain "feedback" and a malformed "ticket:abc" both give no ticket; the dialog then opens
  // without one and the payload still counts as handled.
  const auto ticket = ticketIdFromPayload(payload);
  if (opener.rootMounted && opener.rootMounted()) {
    if (opener.openFeedback) opener.openFeedback(ticket);
  } else if (opener.afterNextFrame) {
    // Opener and ticket are captured by value because the callback runs after this call has
    // returned. The mounted check is repeated once; if the root is still absent, the click is
    // dropped.
    opener.afterNextFrame([opener, ticket] {
      if (opener.rootMounted && opener.rootMounted() && opener.openFeedback)
        opener.openFeedback(ticket);
    });
  }
  return true;
}

void NotificationPayloadRouter::open(const std::string& payload) {
  if (hooks_.mounted && !hooks_.mounted()) return;
  if (payload == "update") {
    if (hooks_.closeSearchDropdown) hooks_.closeSearchDropdown();
    // The search is cleared only when coming from another tab; a query typed within settings is
    // kept.
    if (nav_.tab != DesktopNavTab::settings) {
      if (hooks_.setSearchText) hooks_.setSearchText("");
      nav_.setSearchQuery("");
    }
    if (hooks_.showWindow) hooks_.showWindow();
    nav_.openSettingsSection(kSettingsUpdatesSection);
  } else if (payload.starts_with("u:")) {
    nav_.openUserProfile(payload.substr(2));
  } else if (payload.starts_with("r:")) {
    tasks_.spawn(joinThenShow(payload.substr(2)));
  } else if (payload.starts_with("p:")) {
    nav_.openSharedPlaylist(payload.substr(2));
  }
}

// The code is taken by value so that it lives in the coroutine frame, not in the caller's
// temporary.
kit::Task<void> NotificationPayloadRouter::joinThenShow(std::string code) {
  bool inRoom = false;
  try {
    if (hooks_.joinRoom) inRoom = co_await hooks_.joinRoom(std::move(code));
  } catch (...) {
    // The join reports its own failures.
  }
  // Checked again because the shell may have unmounted while the join was pending.
  if (hooks_.mounted && !hooks_.mounted()) co_return;
  if (inRoom && hooks_.selectTogether) hooks_.selectTogether();
}

std::function<kit::Task<bool>(std::string code)>& roomJoiner() {
  static auto* join = new std::function<kit::Task<bool>(std::string)>();
  return *join;
}

}  // namespace zevo::ui
