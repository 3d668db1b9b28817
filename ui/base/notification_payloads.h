#pragma once
// Where a clicked desktop notification leads. The support payloads
// ("feedback", "ticket:<id>") open the feedback dialog; the rest ("update",
// "u:<handle>", "r:<room>", "p:<code>") go to the main shell's router, which
// opens only in-app destinations. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/task.h"
#include "toolkit/plugins/desktop_notifier.h"

namespace zevo::ui {

class DesktopNavState;

inline constexpr int kUpdateReadyNotificationId = 900002;

// A positive ticket id from "ticket:<n>[:…]" or "t:<n>[:…]"; none otherwise.
std::optional<long long> ticketIdFromPayload(const std::optional<std::string>& payload);

// Simple HTML to plain text: <br> variants become line breaks, other tags go,
// the four basic entities are decoded (&amp; last), the ends are trimmed.
std::string htmlToPlainText(std::string_view html);

// The update-ready notification, in the current UI language.
kit::DesktopNotification updateReadyNotification(std::string_view version, bool readyToRestart);

// Opens the feedback dialog for the support payloads.
struct FeedbackOpener {
  // Whether the root view's context exists and is mounted.
  std::function<bool()> rootMounted;
  // Opens the feedback dialog on its "my" tab, with a ticket when given.
  std::function<void(std::optional<long long> ticket)> openFeedback;
  // Runs once after the next frame.
  std::function<void(std::function<void()>)> afterNextFrame;
};

// The main shell's feedback view, set by the shell when it mounts; each
// call is a no-op once that shell is gone.
struct ShellFeedback {
  std::function<bool()> mounted;
  std::function<void(std::optional<long long> ticket)> open;
};
ShellFeedback& shellFeedback();
// A FeedbackOpener over shellFeedback(); `afterNextFrame` as given.
FeedbackOpener shellFeedbackOpener(std::function<void(std::function<void()>)> afterNextFrame);

// True when the payload was a support payload (handled now, or after the
// next frame while the root view is being rebuilt).
bool openFeedbackPayload(const std::string& payload, const FeedbackOpener& opener);

// The rooms module's join (joinRoomByCode) for "r:<code>"; empty until it
// is installed.
std::function<kit::Task<bool>(std::string code)>& roomJoiner();

// The main shell's router for the other payloads.
class NotificationPayloadRouter {
 public:
  struct Hooks {
    std::function<bool()> mounted;
    std::function<void()> closeSearchDropdown;
    std::function<void(const std::string&)> setSearchText;
    std::function<void()> showWindow;
    // Joins the room (showing its own toasts); true when a room state is
    // present afterwards.
    std::function<kit::Task<bool>(std::string code)> joinRoom;
    // The shell's tab switch (closes the dropdown, clears a changed search).
    std::function<void()> selectTogether;
  };

  NotificationPayloadRouter(DesktopNavState& nav, Hooks hooks)
      : nav_(nav), hooks_(std::move(hooks)) {}
  // Routes one payload; unknown payloads are ignored.
  void open(const std::string& payload);

 private:
  kit::Task<void> joinThenShow(std::string code);
  DesktopNavState& nav_;
  Hooks hooks_;
  kit::TaskScope tasks_;
};

}  // namespace zevo::ui
