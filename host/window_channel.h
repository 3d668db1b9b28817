#pragma once
// The host's side of the window channel "zevo/windows": the 15 methods the UI
// calls. Each call is answered before the handler returns, except that
// "quitApp" answers and then quits and "initTray" answers before it sends the
// queued deep links.

#include <optional>
#include <string>

#include "host/app_state.h"

namespace zevo::host {

// A bool given bare or as the map entry `key`; nullopt for anything else.
std::optional<bool> get_bool_arg(const kit::EncodableValue& args, const char* key);
// An integer given bare or as the map entry `key`.
std::optional<int64_t> get_int_arg(const kit::EncodableValue& args, const char* key);
// A text given bare or as the map entry `key`.
std::optional<std::string> get_text_arg(const kit::EncodableValue& args, const char* key);

// "Zevo Music", "Zevo Music — title" or "Zevo Music — artist - title".
std::string window_title_for(const std::string& title, const std::string& artist);

void handle_method_call(AppState& s, const kit::MethodCall& call, kit::MethodResult result);

}  // namespace zevo::host
