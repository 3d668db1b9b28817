#pragma once
// Delivery of reply messages to the UI through the installed post function.

#include <cstdint>
#include <string_view>

#include "contract/wire.h"

namespace zevo::kit::bridge {

// Posts one reply buffer (malloc'd, handed over) to `port`. Never fails
// towards the caller: a refused post or a missing post function frees the
// buffer once and logs a warning; after shutdown the reply vanishes silently.
// Any thread.
void post_to_ui_port(int64_t port, uint8_t* data, int32_t len) noexcept;
void post_to_ui_port(int64_t port, core::wire::HeapWriter& reply) noexcept;

// From now on replies vanish silently, as after the last shutdown callback.
void drop_replies() noexcept;

// Posts the code-3 report of a fault. Never throws; if even the report
// cannot be built, the call gets no answer.
void post_fault_report(int64_t port, std::string_view text) noexcept;

// The code-3 buffer of a fault: action byte 3 and the text.
void write_fault_report(core::wire::HeapWriter& out, std::string_view text);

// The text of the exception being handled (inside a catch block), or a
// placeholder for one without a message.
std::string current_fault_text();

inline constexpr std::string_view kFaultWithoutMessage = "a fault without a message";

}  // namespace zevo::kit::bridge
