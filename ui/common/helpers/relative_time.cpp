/*
 * Turns a timestamp into a translated "ago" text or, from seven days on, a local date, and reads
 * timestamps from JSON numbers. The current time comes from a replaceable clock, so a caller can
 * fix it.
 */
#include "ui/common/helpers/relative_time.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

#include "ui/base/i18n/translate.h"

namespace zevo::ui {

using i18n::translate;
namespace {

std::string withCount(const char* russian, long long n) {
  const std::string text = translate(russian);
  // A translation without the placeholder is returned whole, without the number.
  const auto at = text.find("{n}");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::to_string(n) + text.substr(at + 3);
}

}  // namespace

std::function<WallTime()>& relativeTimeClock() {
  // Never freed, so it stays usable during static destruction.
  static auto* clock =
      new std::function<WallTime()>([] { return std::chrono::system_clock::now(); });
  return *clock;
}

std::string formatRelativeTime(WallTime at) {
  using namespace std::chrono;
  const auto now = relativeTimeClock() ? relativeTimeClock()() : system_clock::now();
  const long long seconds = duration_cast<std::chrono::seconds>(now - at).count();
  // Future times give negative seconds and land here too.
  if (seconds < 60) return translate("только что");
  if (seconds < 3600) return withCount("{n} мин назад", seconds / 60);
  if (seconds < 86400) return withCount("{n} ч назад", seconds / 3600);
  // Counts full 24-hour spans: 47 hours read as 1 day.
  if (seconds < 7 * 86400) return withCount("{n} дн назад", seconds / 86400);
  const std::time_t t = system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  return fmt::format("{:02}.{:02}.{}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

std::optional<WallTime> parseTimestamp(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  if (!std::isfinite(v) || v < 1 || v > 1e16) return std::nullopt;
  // 1700000000 is taken as seconds and multiplied; 1700000000000 is already milliseconds.
  const double ms = v > 99999999999.0 ? v : v * 1000.0;
  // The clock counts nanoseconds: past the year 2262 the conversion would
  // overflow.
  constexpr double kLastMs = double(
      std::chrono::duration_cast<std::chrono::milliseconds>(WallTime::duration::max()).count());
  if (ms >= kLastMs) return std::nullopt;
  return WallTime(std::chrono::milliseconds((long long)ms));
}

}  // namespace zevo::ui
