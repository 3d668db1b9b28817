#pragma once
// The data side of feedback: the technical attachment a report can carry
// (version, system and window size, the current track, the player's
// diagnostics), the three calls of the service's feedback endpoints and the
// support bot's address. Nothing a report sends names the user's home
// folder, a local file path or a credential. Main thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/geometry.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

class ApiClient;

struct FeedbackAttachment {
  std::string appVersion;            // at most 48 characters
  std::string device;                // at most 80
  std::optional<std::string> track;  // at most 160; none when nothing plays
  std::string logs;                  // at most 890
  bool operator==(const FeedbackAttachment&) const = default;
};

// The track line of the attachment's preview: the track, or "Ничего не
// играет" / "Nothing playing".
std::string feedbackTrackLine(const FeedbackAttachment& a);
// What the preview's copy button puts on the clipboard: "app_version: …",
// "device: …", "track: …" and the logs, joined by "\n".
std::string feedbackCopyText(const FeedbackAttachment& a);

// The text trimmed, then cut to its first `limit` user-perceived characters.
std::string clipText(std::string_view text, std::size_t limit);
// User-perceived characters of the trimmed text.
std::size_t graphemeCount(std::string_view text);

// "Linux <kernel release> (W×H)", or "Linux (W×H)" when the release cannot
// be read; at most 80 characters.
std::string describeDevice(kit::Size viewSize, std::optional<std::string> release);
std::string describeDevice(kit::Size viewSize);
// "artist — title [source:id]"; "[local]" for a local file, whose id is
// its path.
std::string feedbackTrackText(const core::Track& track);
// Credentials redacted line by line, the home folder written as "~".
std::string scrubFeedbackText(std::string_view text, std::string_view home);

// The attachment of the moment: `versionText` of the dialog, the view's
// size, the process's player controller and start-up summary.
FeedbackAttachment buildFeedbackAttachment(const std::string& versionText, kit::Size viewSize);

// "<version>+<build>" of the running build: the build number without its
// architecture offset when above 0, else the number as read; empty when
// the version is blank.
std::string feedbackVersionText(const std::string& version, const std::string& buildNumber);
// The running build's feedbackVersionText.
std::string appVersionText();

// The support bot's handle from ZEVO_SUPPORT_TELEGRAM (letters, digits and
// "_", 3 to 32 of them, a leading "@" dropped); none when unset or invalid.
std::optional<std::string> supportBotHandle();
inline constexpr std::string_view kTelegramLinkPrefix = "https://t.me/";
std::string supportBotLink(const std::string& handle);

// One message of a ticket's conversation as shown.
struct TicketMessage {
  bool fromSupport = false;
  std::string body;  // plain text; may be empty when it carried media
  bool hasMedia = false;
  std::optional<WallTime> time;
  bool operator==(const TicketMessage&) const = default;
};
// The conversation in display order: the "messages" (empty ones without
// media dropped), the ticket's own text first when no user message is
// among them, and the older single reply ("admin_reply", else "reply")
// last unless a support message already says exactly that.
std::vector<TicketMessage> parseTicketMessages(const Json& ticket);

// A ticket as the service lists it; every key may be missing.
struct FeedbackTicket {
  long long id = 0;              // below 1: shown without a number
  std::string kind;              // "idea", else a bug report
  std::string status;            // "open" when missing
  std::optional<WallTime> time;  // "updated_at", else "created_at"
  std::vector<TicketMessage> messages;
  std::string track;  // playing when it was sent; may be empty
};
FeedbackTicket parseFeedbackTicket(const Json& object);

// The status families, whatever synonym the service uses (compared whole,
// in any letter case).
enum class TicketStatus { inProgress, planned, review, done, closed, open };
TicketStatus ticketStatusOf(std::string_view status);

// GET /api/feedback/my: the objects of "tickets" in order (none when it is
// not a list).
kit::Task<std::vector<FeedbackTicket>> getFeedbackTickets(ApiClient& api);
// POST /api/feedback/context: the answer's Telegram link, else the bot's.
kit::Task<std::string> postFeedbackContext(ApiClient& api, std::string kind,
                                           std::optional<FeedbackAttachment> attachment,
                                           std::string botLink);
// POST /api/feedback/submit: the new ticket's id ("ticket_id", else "id",
// else 0).
kit::Task<long long> submitFeedback(ApiClient& api, std::string kind, std::string text,
                                    std::optional<FeedbackAttachment> attachment);
// The request bodies, in key order.
OrderedJson feedbackBody(const std::string& kind, const std::optional<std::string>& text,
                         const std::optional<FeedbackAttachment>& attachment);

}  // namespace zevo::ui
