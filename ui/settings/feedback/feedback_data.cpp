/*
 * Builds what a feedback report sends and reads what the service answers. The outgoing half
 * gathers version, window size, kernel release, current track and player diagnostics into one
 * attachment, scrubs and clips them, and feedbackBody() turns the result into request JSON. The
 * incoming half maps tickets and their messages to plain structs and tolerates keys that are
 * missing or of another type. The three coroutines at the end join both halves to the API client;
 * request errors are left to the caller, and no state is kept here between calls.
 */
#include "ui/settings/feedback/feedback_data.h"

#include <fmt/format.h>
#include <glib.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "toolkit/plugins/package_info.h"
#include "toolkit/ui/text/text_editing.h"
#include "ui/base/startup_summary.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/notification_payloads.h"
#include "ui/player/player_controller.h"
#include "ui/service/api_client.h"
#include "ui/service/service_log.h"
#include "ui/service/update/update_info.h"

namespace zevo::ui {
namespace {

// The result points into the caller's buffer, so a temporary argument has to be copied within the
// same expression, as postFeedbackContext() does. Only the six ASCII blanks are cut; a blank input
// gives an empty view.
std::string_view trimmed(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string collapseSpaces(std::string_view s) {
  std::string out;
  bool gap = false;
  for (char c : trimmed(s)) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

std::string sizeText(kit::Size s) {
  return fmt::format("{}x{}", std::lround(s.width), std::lround(s.height));
}

}  // namespace

// Borrows the text controller's cluster boundaries, so the cut does not land inside a multi-byte
// character. `pos` is a byte offset that moves on by one cluster per round; a limit of 0 gives an
// empty text. Trimming comes before the cut, so the result can still end in a space: "ab cd" cut
// to 3 is "ab ".
std::string clipText(std::string_view text, std::size_t limit) {
  const kit::TextEditingController c{std::string(trimmed(text))};
  const std::string& t = c.text();
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit && pos < t.size(); ++n) pos = c.nextBoundary(pos);
  return t.substr(0, pos);
}

std::size_t graphemeCount(std::string_view text) {
  return kit::TextEditingController{std::string(trimmed(text))}.clusterCount();
}

// A release made of blanks collapses to nothing and takes the same short form as one that could
// not be read, so no gap is left after "Linux".
std::string describeDevice(kit::Size viewSize, std::optional<std::string> release) {
  const std::string size = sizeText(viewSize);
  const std::string r = release ? collapseSpaces(*release) : std::string();
  if (r.empty()) return "Linux (" + size + ")";
  return clipText("Linux " + r + " (" + size + ")", 80);
}

std::string describeDevice(kit::Size viewSize) {
  struct utsname u {};
  if (uname(&u) != 0) return describeDevice(viewSize, std::nullopt);
  return describeDevice(viewSize, std::string(u.release));
}

std::string feedbackTrackText(const core::Track& t) {
  const std::string where = t.source == "local" ? "[local]" : "[" + t.source + ":" + t.id + "]";
  return t.artist + " — " + t.title + " " + where;
}

// Works line by line and keeps the line breaks as they were. The `<=` gives a text ending in a
// newline one last empty line: for "a\n" the second round starts at 2, which equals the size, and
// restores the final break.
std::string scrubFeedbackText(std::string_view text, std::string_view home) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = redactForLog(text.substr(start, end - start));
    // An empty home would match at each position and "/" would match each slash, so both are left
    // out.
    if (home.size() > 1) {
      for (std::size_t at = line.find(home); at != std::string::npos;
           at = line.find(home, at + 1)) {
        const std::size_t after = at + home.size();
        // Only the folder itself or a path below it, not "/home/annabel" for "/home/anna".
        if (after == line.size() || line[after] == '/' ||
            !std::isalnum(static_cast<unsigned char>(line[after])))
          line = line.substr(0, at) + '~' + line.substr(after);
      }
    }
    // `start > 0` matters when the text begins with empty lines: `out` is still empty then, and
    // their breaks would be lost without it.
    if (!out.empty() || start > 0) out += '\n';
    out += line;
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

// For the track and the logs, scrubbing comes before clipping: a cut made first could split a path
// or a credential and leave a piece the scrubber no longer recognises.
FeedbackAttachment buildFeedbackAttachment(const std::string& versionText, kit::Size viewSize) {
  const char* homeEnv = g_get_home_dir();
  const std::string home = homeEnv ? homeEnv : "";
  FeedbackAttachment a;
  a.device = scrubFeedbackText(describeDevice(viewSize), home);
  PlayerController* c = playerController();
  if (c) {
    if (auto t = c->currentTrack())
      a.track = clipText(scrubFeedbackText(feedbackTrackText(*t), home), 160);
  }
  std::string logs =
      c ? c->diagnostics() : std::string(i18n::pickByLanguage("Плеер не активен", "Player idle"));
  // The start-up summary goes in front because clipText() keeps the beginning; when the total
  // passes 890, the end of the player's diagnostics is what gets lost.
  if (!startupSummary().empty()) logs = "startup: " + startupSummary() + "\n" + logs;
  a.logs = clipText(scrubFeedbackText(logs, home), 890);
  a.appVersion = clipText(versionText, 48);
  return a;
}

std::string feedbackTrackLine(const FeedbackAttachment& a) {
  return a.track ? *a.track
                 : std::string(i18n::pickByLanguage("Ничего не играет", "Nothing playing"));
}

std::string feedbackCopyText(const FeedbackAttachment& a) {
  return "app_version: " + a.appVersion + "\ndevice: " + a.device +
         "\ntrack: " + feedbackTrackLine(a) + "\n" + a.logs;
}

// If normaliseVersionCode() throws, `code` stays 0 and the trimmed build text is used as it was
// read. Version "1.4" with a blank build that yields no code is just "1.4", without a dangling
// "+".
std::string feedbackVersionText(const std::string& version, const std::string& buildNumber) {
  const std::string v(trimmed(version));
  if (v.empty()) return {};
  long long code = 0;
  try {
    code = normaliseVersionCode(buildNumber, platformArch());
  } catch (...) {
  }
  std::string build = code > 0 ? std::to_string(code) : std::string(trimmed(buildNumber));
  if (build.empty()) return v;
  return v + "+" + build;
}

std::string appVersionText() {
  const kit::PackageInfo& info = kit::package_info();
  return feedbackVersionText(info.version, info.build_number);
}

// The checks run in order: blanks, one leading "@", length, characters. "@help_bot" gives
// "help_bot", "@ab" is too short, and "@@help" fails on its second "@". supportBotLink() relies on
// this, since it joins the handle to the prefix as it stands.
std::optional<std::string> supportBotHandle() {
  const char* env = std::getenv("ZEVO_SUPPORT_TELEGRAM");
  if (!env) return std::nullopt;
  std::string_view h = trimmed(env);
  if (!h.empty() && h.front() == '@') h.remove_prefix(1);
  if (h.size() < 3 || h.size() > 32) return std::nullopt;
  for (char c : h)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::nullopt;
  return std::string(h);
}

std::string supportBotLink(const std::string& handle) {
  return std::string(kTelegramLinkPrefix) + handle;
}

namespace {

std::string jsonText(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
bool present(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && !it->is_null();
}
std::optional<WallTime> timeAt(const Json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? std::nullopt : parseTimestamp(*it);
}
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
// The first present text of `keys`, as plain text.
std::string plainOf(const Json& o, std::initializer_list<const char*> keys) {
  // A key holding null or another type is passed over for the next one, but an empty string counts
  // as found and ends the search.
  for (const char* k : keys) {
    auto it = o.find(k);
    if (it != o.end() && it->is_string()) return htmlToPlainText(it->get<std::string>());
  }
  return {};
}

}  // namespace

std::vector<TicketMessage> parseTicketMessages(const Json& ticket) {
  std::vector<TicketMessage> out;
  if (!ticket.is_object()) return out;
  bool userSeen = false;
  if (auto it = ticket.find("messages"); it != ticket.end() && it->is_array()) {
    for (const Json& m : *it) {
      if (!m.is_object()) continue;
      const std::string sender = lowered(jsonText(m, "sender"));
      auto admin = m.find("is_admin");
      const bool fromSupport = sender == "admin" || sender == "support" || sender == "system" ||
                               (admin != m.end() && admin->is_boolean() && admin->get<bool>());
      if (!fromSupport) userSeen = true;
      TicketMessage msg;
      msg.fromSupport = fromSupport;
      msg.body = plainOf(m, {"body", "text"});
      auto media = m.find("has_media");
      msg.hasMedia = (media != m.end() && media->is_boolean() && media->get<bool>()) ||
                     present(m, "media_kind");
      if (msg.body.empty() && !msg.hasMedia) continue;
      msg.time = timeAt(m, "created_at");
      out.push_back(std::move(msg));
    }
  }
  if (!userSeen) {
    const std::string text = plainOf(ticket, {"text"});
    const bool media = present(ticket, "media_kind");
    if (!text.empty() || media)
      out.insert(out.begin(), TicketMessage{false, text, media, timeAt(ticket, "created_at")});
  }
  const std::string reply = plainOf(ticket, {"admin_reply", "reply"});
  if (!reply.empty() && std::none_of(out.begin(), out.end(), [&](const TicketMessage& m) {
        return m.fromSupport && m.body == reply;
      }))
    out.push_back(TicketMessage{true, reply, false, timeAt(ticket, "updated_at")});
  return out;
}

FeedbackTicket parseFeedbackTicket(const Json& o) {
  FeedbackTicket t;
  if (auto it = o.find("id"); it != o.end() && it->is_number())
    t.id = static_cast<long long>(it->get<double>());
  t.kind = jsonText(o, "kind");
  t.status = jsonText(o, "status");
  if (t.status.empty()) t.status = "open";
  t.time = timeAt(o, "updated_at");
  if (!t.time) t.time = timeAt(o, "created_at");
  t.messages = parseTicketMessages(o);
  t.track = jsonText(o, "track");
  return t;
}

// Lower-cased first, so "Fixed" is `done`. An unknown or empty status falls through to `open`.
TicketStatus ticketStatusOf(std::string_view status) {
  const std::string s = lowered(status);
  if (s == "in_progress" || s == "work" || s == "working") return TicketStatus::inProgress;
  if (s == "planned" || s == "plan") return TicketStatus::planned;
  if (s == "beta_check" || s == "beta" || s == "testing" || s == "review")
    return TicketStatus::review;
  if (s == "resolved" || s == "fixed" || s == "done") return TicketStatus::done;
  if (s == "closed" || s == "rejected") return TicketStatus::closed;
  return TicketStatus::open;
}

// A given text is written even when empty, while an empty attachment field leaves its key out.
OrderedJson feedbackBody(const std::string& kind, const std::optional<std::string>& text,
                         const std::optional<FeedbackAttachment>& attachment) {
  OrderedJson o = OrderedJson::object();
  o["kind"] = kind;
  if (text) o["text"] = *text;
  if (attachment) {
    auto add = [&](const char* key, const std::optional<std::string>& v) {
      if (v && !v->empty()) o[key] = *v;
    };
    add("app_version", attachment->appVersion);
    add("device", attachment->device);
    add("track", attachment->track);
    add("logs", attachment->logs);
  }
  return o;
}

namespace {
ApiRequestOptions fresh(kit::Duration timeout, std::optional<OrderedJson> body = std::nullopt) {
  ApiRequestOptions o;
  o.noCache = true;
  o.allowStale = false;
  o.timeout = timeout;
  o.body = std::move(body);
  return o;
}
}  // namespace

// An answer without a list is an empty result and not an error, so the dialog then says there are
// no tickets; a failed request throws through to the caller, which can offer a retry.
kit::Task<std::vector<FeedbackTicket>> getFeedbackTickets(ApiClient& api) {
  const Json answer =
      co_await api.request("GET", "/api/feedback/my", fresh(std::chrono::seconds(12)));
  std::vector<FeedbackTicket> out;
  auto it = answer.find("tickets");
  if (it == answer.end() || !it->is_array()) co_return out;
  for (const Json& t : *it)
    if (t.is_object()) out.push_back(parseFeedbackTicket(t));
  co_return out;
}

// The texts are taken by value because the coroutine needs them alive across the co_await. `api`
// is a reference, so the client must outlive the task.
kit::Task<std::string> postFeedbackContext(ApiClient& api, std::string kind,
                                           std::optional<FeedbackAttachment> attachment,
                                           std::string botLink) {
  OrderedJson body = feedbackBody(kind, std::nullopt, attachment);
  const Json answer = co_await api.request("POST", "/api/feedback/context",
                                           fresh(std::chrono::seconds(4), std::move(body)));
  std::string link;
  if (auto it = answer.find("link"); it != answer.end()) {
    // A `link` of another type is a broken answer and throws; a missing one is allowed and ends in
    // `botLink`.
    if (!it->is_string()) throw ApiException("bad_answer");
    link = std::string(trimmed(it->get<std::string>()));
  }
  if (link.starts_with(kTelegramLinkPrefix) && link.size() > kTelegramLinkPrefix.size())
    co_return link;
  co_return botLink;
}

kit::Task<long long> submitFeedback(ApiClient& api, std::string kind, std::string text,
                                    std::optional<FeedbackAttachment> attachment) {
  OrderedJson body = feedbackBody(kind, clipText(text, 2000), attachment);
  const Json answer = co_await api.request("POST", "/api/feedback/submit",
                                           fresh(std::chrono::seconds(15), std::move(body)));
  for (const char* key : {"ticket_id", "id"}) {
    auto it = answer.find(key);
    if (it == answer.end()) continue;
    // A key that is present but not a number throws at once without trying the next, and so does a
    // null `ticket_id`. The number is cut toward zero: 41.9 gives 41.
    if (!it->is_number()) throw ApiException("bad_answer");
    co_return static_cast<long long>(std::trunc(it->get<double>()));
  }
  co_return 0;
}

}  // namespace zevo::ui
