#pragma once
// The account's signed-in devices as the service reports them under
// "sessions" of GET /api/me: the records stay the service's JSON objects;
// these read them. Pure.

#include <optional>
#include <string>
#include <vector>

#include "ui/service/api_exception.h"

namespace zevo::ui {

using DeviceSession = Json;  // an object

// The "sessions" list of an answer, its objects only, in order.
std::vector<DeviceSession> parseSessions(const Json& answer);

// "id" as an integer (a fraction truncated); none when absent or not a
// number.
std::optional<long long> sessionId(const DeviceSession& s);
bool sessionCurrent(const DeviceSession& s);  // exactly true
bool sessionOnline(const DeviceSession& s);   // exactly true
// "device", else "name", else `fallback`, as text unchanged.
std::string sessionName(const DeviceSession& s, const std::string& fallback);

// "device", else "name", trimmed; "Устройство" (translated) when empty.
std::string sessionRowName(const DeviceSession& session);

// "Был(а) в сети {t}" for a positive "last_seen" (seconds, or milliseconds
// above 99,999,999,999), else "Не в сети".
std::string lastSeenLabel(const DeviceSession& session);

enum class DeviceIcon { smartphone, tablet, web, windows, computer, laptop, devices };
// The first rule that matches the lower-cased name: phones, tablets,
// browsers, Windows, Linux, Mac, else devices.
DeviceIcon deviceIconFor(const std::string& name);
// The icon font's glyph name.
const char* deviceIconGlyph(DeviceIcon icon);

// dd.mm.yyyy hh:mm in local time of milliseconds since the epoch.
std::string formatLastSeenDate(long long millis);

// The status parts of the desktop row: "Это устройство" (translated) when
// current, the last-seen date when neither current nor online and
// "last_seen" is above 0, the address when not empty; joined by " · ".
std::string sessionStatusLine(const DeviceSession& s);

// The user text of a failed rename: "network" (and anything that is not a
// service error) asks to check the internet, others go through
// apiErrorMessage.
std::string renameFailureText(std::exception_ptr failure);

}  // namespace zevo::ui
