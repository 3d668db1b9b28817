/*
 * Turns the service's JSON session records into ids, names, icons and status text. The readers
 * test that a key is present and of the expected type before converting it, so an odd record gives
 * a fallback instead of an exception. The local helpers flag and text do this for booleans and
 * strings, and the name and status functions build on them.
 */
#include "ui/account/device_sessions.h"

#include <fmt/format.h>

#include <ctime>

#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {

std::vector<DeviceSession> parseSessions(const Json& answer) {
  std::vector<DeviceSession> out;
  if (!answer.is_object()) return out;
  auto it = answer.find("sessions");
  if (it == answer.end() || !it->is_array()) return out;
  for (const auto& s : *it)
    if (s.is_object()) out.push_back(s);
  return out;
}

std::optional<long long> sessionId(const DeviceSession& s) {
  auto it = s.find("id");
  if (it == s.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    // The negated form also rejects NaN. The bounds stay inside the range of long long, beyond
    // which the cast would be undefined; 42.9 becomes 42.
    if (!(v > -9e18 && v < 9e18)) return std::nullopt;
    return static_cast<long long>(v);
  }
  return std::nullopt;
}

namespace {

// The string "true" and the number 1 both read as false.
bool flag(const DeviceSession& s, const char* key) {
  auto it = s.find(key);
  return it != s.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::string> text(const DeviceSession& s, const char* key) {
  auto it = s.find(key);
  if (it == s.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Case-sensitive substring search without word boundaries; the caller lowers the name first.
bool containsAny(const std::string& name, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (name.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

bool sessionCurrent(const DeviceSession& s) {
  return flag(s, "current");
}

bool sessionOnline(const DeviceSession& s) {
  return flag(s, "online");
}

std::string sessionName(const DeviceSession& s, const std::string& fallback) {
  if (auto d = text(s, "device")) return *d;
  if (auto n = text(s, "name")) return *n;
  return fallback;
}

// The order of the rules decides names that fit several: "iPad Safari" is a tablet and "Chrome on
// Windows" is web, because those tests come before the later ones.
DeviceIcon deviceIconFor(const std::string& name) {
  const std::string n = lowerText(name);
  if (containsAny(n, {"android", "phone", "mobile", "pixel", "samsung", "xiaomi", "redmi", "poco",
                      "oneplus", "iphone"}))
    return DeviceIcon::smartphone;
  if (containsAny(n, {"ipad", "tablet"})) return DeviceIcon::tablet;
  if (containsAny(n, {"web", "browser", "chrome", "firefox", "safari", "edge"}))
    return DeviceIcon::web;
  if (containsAny(n, {"windows"})) return DeviceIcon::windows;
  if (containsAny(n, {"linux", "ubuntu", "debian", "arch", "fedora"})) return DeviceIcon::computer;
  if (containsAny(n, {"mac", "osx"})) return DeviceIcon::laptop;
  return DeviceIcon::devices;
}

const char* deviceIconGlyph(DeviceIcon icon) {
  switch (icon) {
    case DeviceIcon::smartphone:
      return "smartphone";
    case DeviceIcon::tablet:
      return "tablet";
    case DeviceIcon::web:
      return "language";
    case DeviceIcon::windows:
      return "desktop_windows";
    case DeviceIcon::computer:
      return "computer";
    case DeviceIcon::laptop:
      return "laptop_mac";
    case DeviceIcon::devices:
      break;
  }
  // Also covers a value outside the enumerators. With no default label, a compiler can warn about
  // a new icon that has no case.
  return "devices";
}

std::string formatLastSeenDate(long long millis) {
  const std::time_t t = static_cast<std::time_t>(millis / 1000);
  std::tm local{};
  // A time that cannot be converted gives an empty string.
  if (!localtime_r(&t, &local)) return {};
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 125 print as 01 and 2025.
  return fmt::format("{:02}.{:02}.{} {:02}:{:02}", local.tm_mday, local.tm_mon + 1,
                     local.tm_year + 1900, local.tm_hour, local.tm_min);
}

std::string sessionStatusLine(const DeviceSession& s) {
  std::vector<std::string> parts;
  const bool current = sessionCurrent(s);
  if (current) parts.push_back(i18n::translate("Это устройство"));
  if (!current && !sessionOnline(s)) {
    auto seen = s.find("last_seen");
    // The upper bound keeps the cast to long long in range and drops absurdly distant dates.
    if (seen != s.end() && seen->is_number() && seen->get<double>() > 0 &&
        seen->get<double>() < 1e15)
      parts.push_back(formatLastSeenDate(static_cast<long long>(seen->get<double>())));
  }
  if (auto ip = text(s, "ip"); ip && !ip->empty()) parts.push_back(*ip);
  std::string out;
  for (const auto& p : parts) {
    // The separator goes in only when something precedes it; with no parts the line is empty.
    if (!out.empty()) out += " · ";
    out += p;
  }
  return out;
}

// Rethrowing lets the catch clauses pick by type, so `failure` must not be null. A "network" error
// leaves the try block and shares the last return with foreign exceptions.
std::string renameFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    if (e.code() != "network") return apiErrorMessage(e);
  } catch (...) {
  }
  return i18n::translate("Не получилось — проверь интернет");
}

std::string sessionRowName(const DeviceSession& session) {
  // sessionName takes the first string it finds, so an empty "device" hides "name" and leads to
  // the generic label.
  std::string name = sessionName(session, "");
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return i18n::translate("Устройство");
  // For " \tTV " first is 2 and the last kept index 3, so the length is 3 - 2 + 1 = 2.
  name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
  return name;
}

std::string lastSeenLabel(const DeviceSession& session) {
  auto it = session.find("last_seen");
  if (it != session.end() && it->is_number() && it->get<double>() > 0) {
    if (auto at = parseTimestamp(*it)) {
      std::string text = i18n::translate("Был(а) в сети {t}");
      // A translation that lacks the placeholder is shown as it stands.
      if (auto pos = text.find("{t}"); pos != std::string::npos)
        text.replace(pos, 3, formatRelativeTime(*at));
      return text;
    }
  }
  return i18n::translate("Не в сети");
}

}  // namespace zevo::ui
