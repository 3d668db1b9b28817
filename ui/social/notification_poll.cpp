/*
 * Asks the service for notifications after a stored mark, shows the new ones on the desktop and,
 * if the flags ask for it, in the app, then looks for a newer app version. poll lets one run go at
 * a time and merges calls that arrive meanwhile. runOnce works in an order that matters: items are
 * checked, then shown, then the mark is written, so a failure before the write makes the next poll
 * fetch the same items.
 */
#include "ui/social/notification_poll.h"

#include <cmath>

#include "ui/base/notification_payloads.h"
#include "ui/service/json_text.h"
#include "ui/service/session_store.h"
#include "ui/service/text_util.h"
#include "ui/service/update/update_info.h"
#include "ui/social/social_http.h"

namespace zevo::ui {
namespace {

// A number's integer part; none for anything else.
std::optional<long long> integerOf(const Json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number()) {
    const double d = v.get<double>();
    // The bound lies just below 2^63 (about 9.22e18), beyond which the cast to long long is
    // undefined. 12.9 gives 12 and -12.9 gives -12.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return std::nullopt;
    return (long long)std::trunc(d);
  }
  return std::nullopt;
}

std::optional<long long> integerAt(const Json& o, const char* key) {
  if (!o.is_object()) return std::nullopt;
  auto it = o.find(key);
  return it == o.end() ? std::nullopt : integerOf(*it);
}

// The whole trimmed text must be one number: "120" gives 120, "120x" none. errno is cleared first
// because strtoll sets it on overflow but never resets it.
std::optional<long long> parseMark(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string t(text::trim(*text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

bool blank(const std::string& s) {
  return text::trim(s).empty();
}

}  // namespace

// Folds an id into 0 to 99999: 1234567 gives 34567. C++ keeps the sign in %, so -1 stays -1 and
// becomes 99999 by the addition. Ids that differ by a multiple of 100000 share a number.
int notificationIdOf(long long itemId) {
  const long long r = itemId % 100000;
  return int(r < 0 ? r + 100000 : r);
}

std::string notificationSnackText(const kit::DesktopNotification& n) {
  return blank(n.body) ? n.title : n.title + ": " + n.body;
}

// Gives none for an item without a numeric id or of a kind not listed. The payload's prefix tells
// its target: "u:" goes with the actor's handle, "r:" with an invite's ref and "p:" with a
// playlist's.
std::optional<kit::DesktopNotification> notificationForItem(const Json& item, bool english) {
  const auto id = integerAt(item, "id");
  if (!id) return std::nullopt;
  const std::string kind = jsonText(item, "kind");
  Json actor = item.contains("actor") && item["actor"].is_object() ? item["actor"] : Json::object();
  std::string handle = jsonText(actor, "username");
  if (handle.empty()) handle = jsonText(actor, "handle");
  // Last resort for an actor with neither field: id 42 becomes "id:42"; ids below 1 are not used.
  if (handle.empty()) {
    if (auto a = integerAt(actor, "id"); a && *a >= 1) handle = "id:" + std::to_string(*a);
  }
  std::string name = jsonText(actor, "name");
  if (name.empty()) name = jsonText(actor, "username");
  const std::optional<std::string> ref = item.contains("ref") && item["ref"].is_string()
                                             ? std::optional(item["ref"].get<std::string>())
                                             : std::nullopt;
  const std::string text = jsonText(item, "text");

  kit::DesktopNotification n;
  n.id = notificationIdOf(*id);
  if (kind == "friend_request") {
    n.title = name + " хочет добавить тебя в друзья";
    n.body = "Открой профиль, чтобы принять";
    n.payload = "u:" + handle;
  } else if (kind == "friend_accept") {
    n.title = name + " теперь в друзьях";
    n.payload = "u:" + handle;
  } else if (kind == "comment") {
    n.title = name + " оставил(а) комментарий в профиле";
    n.body = text;
    n.payload = "u:" + handle;
  } else if (kind == "comment_like") {
    n.title = name + " нравится твой комментарий";
    n.body = text;
    n.payload = "u:" + handle;
  } else if (kind == "listen_invite") {
    n.title = name + " зовёт слушать вместе";
    n.body = "Нажми, чтобы присоединиться";
    n.payload = "r:" + ref.value_or("");
  } else if (kind == "playlist_like") {
    n.title = name + " нравится твой плейлист";
    n.body = text;
    n.payload = "p:" + ref.value_or("");
  } else if (kind == "system_reply") {
    // Reduced to plain text before the empty check, so markup without words also gets the default
    // sentence.
    n.body = htmlToPlainText(text);
    if (n.body.empty())
      n.body = english ? "Your ticket status was updated" : "Обновлён статус вашего обращения";
    n.title = english ? "Reply from Zevo Music" : "Ответ команды Zevo Music";
    if (auto ticket = ticketIdFromPayload(ref)) n.title += " · #" + std::to_string(*ticket);
    n.payload = ref && ref->starts_with("ticket:") ? *ref : "feedback";
  } else {
    return std::nullopt;
  }
  return n;
}

kit::Task<void> NotificationPoller::poll(PollFlags flags) {
  if (running_) {
    // A run is under way: the call leaves its flags and returns without waiting. inApp wins if one
    // waiting call sets it, quiet holds only if they all do: {quiet} plus {inApp} gives in-app and
    // not quiet. Ten such calls cost one more run.
    if (rerun_) {
      rerun_->inApp = rerun_->inApp || flags.inApp;
      rerun_->quiet = rerun_->quiet && flags.quiet;
    } else {
      rerun_ = flags;
    }
    co_return;
  }
  running_ = true;
  std::optional<PollFlags> next = flags;
  while (next) {
    const PollFlags now = *next;
    rerun_.reset();
    try {
      co_await runOnce(now);
    } catch (...) {
      // Every failure ends the run silently; the position stays.
    }
    // Picks up what arrived during the run. Nothing suspends between finding none here and
    // clearing running_, so no call can slip in between and be lost.
    next = std::exchange(rerun_, std::nullopt);
  }
  running_ = false;
}

kit::Task<void> NotificationPoller::runOnce(PollFlags flags) {
  if (deps_.baseUrl.empty() || !deps_.http || !deps_.readSecure) co_return;
  const std::optional<std::string> token = co_await deps_.readSecure(kSessionTokenKey);
  // Signed out: the count goes to 0 and the mark stays.
  if (!token || token->empty()) {
    if (deps_.setUnreadCount) deps_.setUnreadCount(0);
    co_return;
  }
  const std::optional<std::string> stored = co_await deps_.readSecure(kNotifLastIdKey);
  // Without a stored mark nothing is shown and latest_id becomes the mark, so the backlog is
  // passed over: with latest_id 480 the next poll asks after=480.
  const bool firstRun = !stored.has_value();
  const long long after = parseMark(stored).value_or(0);

  SocialGet get;
  get.baseUrl = deps_.baseUrl;
  get.path = "/api/notifications?after=" + std::to_string(after);
  get.token = token;
  SocialAnswer answer = co_await socialGet(*deps_.http, std::move(get));
  if (answer.status != 200) co_return;
  const Json& body = answer.body;

  const long long latest = integerAt(body, "latest_id").value_or(0);
  if (auto unread = integerAt(body, "unread_count"); unread && deps_.setUnreadCount)
    deps_.setUnreadCount(int(std::clamp<long long>(*unread, 0, 1 << 30)));
  const NotificationPrefs prefs =
      NotificationPrefs::fromJson(body.contains("prefs") ? body["prefs"] : Json::object());
  // Never back: an overlapping answer from before must not offer old items again.
  const long long mark = firstRun ? latest : std::max(latest, after);

  if (!firstRun) {
    const bool english = deps_.english && deps_.english();
    const Json items =
        body.contains("items") && body["items"].is_array() ? body["items"] : Json::array();
    // The whole walk is checked first: a malformed element ends the run
    // before anything is shown, so the next poll offers the same items.
    for (const Json& item : items)
      if (!item.is_object() || !integerAt(item, "id")) co_return;
    // Items skipped here, by a quiet run, a preference or an unknown kind, are still covered by
    // the mark and don't come back.
    for (const Json& item : items) {
      const std::string kind = jsonText(item, "kind");
      if (kind == "listen_invite" && !prefs.lobbyInviteNotify) continue;
      // "pushed" is left alone: this desktop has no push channel, so an item
      // the service pushed elsewhere still has to be shown here.
      if (flags.quiet) continue;
      auto n = notificationForItem(item, english);
      if (!n) continue;
      if (deps_.show) {
        try {
          deps_.show(*n);
        } catch (...) {
        }
      }
      if (flags.inApp && deps_.snack) deps_.snack(notificationSnackText(*n));
    }
  }
  // Comes before the update check, so a failure there can't hold the mark back.
  if (deps_.writeSecure) co_await deps_.writeSecure(kNotifLastIdKey, std::to_string(mark));
  if (!firstRun && prefs.updates) {
    try {
      co_await checkUpdate(*token, flags);
    } catch (...) {
    }
  }
}

// token refers into runOnce's frame, so this task has to be awaited there and not started
// detached.
kit::Task<void> NotificationPoller::checkUpdate(const std::string& token, PollFlags flags) {
  SocialGet get;
  get.baseUrl = deps_.baseUrl;
  get.path = "/api/app/version";
  get.token = token;
  SocialAnswer answer = co_await socialGet(*deps_.http, std::move(get));
  if (answer.status != 200) co_return;
  const auto info = parseUpdateInfo(answer.body, deps_.baseUrl, deps_.runsFromAppImage);
  if (!info) co_return;
  // Without the callback the installed version counts as 0, so a release above 0 is newer.
  const long long installed = deps_.installedVersionCode ? deps_.installedVersionCode() : 0;
  if (!(installed < info->baseVersionCode())) co_return;
  // Ahead of the seen check: a version already announced still starts the automatic update on an
  // in-app poll.
  if (flags.inApp && deps_.autoUpdateEnabled && deps_.autoUpdateEnabled() && deps_.startAutoUpdate)
    deps_.startAutoUpdate();
  const std::string code = std::to_string(info->versionCode);
  std::optional<std::string> seen;
  if (deps_.readSecure) seen = co_await deps_.readSecure(kNotifUpdateSeenKey);
  if (seen == code) co_return;
  kit::DesktopNotification n;
  n.id = kUpdateNoticeId;
  n.title = "Вышла Zevo Music " + info->versionName;
  n.body = blank(info->notes) ? "Открой настройки, чтобы обновить" : info->notes;
  n.payload = "update";
  // Leaves before the version is stored as seen, so the notice stays due.
  if (!deps_.show) co_return;
  // Offered once per version: a desktop without a notification service
  // would otherwise be asked again on every poll.
  try {
    deps_.show(n);
  } catch (...) {
  }
  if (deps_.writeSecure) co_await deps_.writeSecure(kNotifUpdateSeenKey, code);
}

}  // namespace zevo::ui
