#pragma once
// The service client's debug log. Every line is redacted before it leaves
// (tokens, keys, signatures and bearer credentials never reach a log).
// Main thread only.

#include <functional>
#include <string>
#include <string_view>

namespace zevo::ui {

// Replaces the values of the query keys t, token, key, sig, signature, auth,
// poll and ticket with "<redacted>" and "Bearer <anything>" with
// "Bearer <redacted>"; line breaks and tabs become a blank.
std::string redactForLog(std::string_view text);

// Writes one redacted line (to the GLib debug log unless a sink is set);
// repeats within a few seconds are counted, not written (LogLimiter).
void serviceLog(std::string_view line);

// Tests read the lines through a sink; an empty function restores the
// default. Returns the previous sink.
using ServiceLogSink = std::function<void(const std::string&)>;
ServiceLogSink setServiceLogSink(ServiceLogSink sink);

}  // namespace zevo::ui
