#pragma once
// Reading another service's playlist for the import wizard: the service's
// own reading of a link (POST /api/music/import/fetch, never answered from
// a cache), its reply as a preview, the rule that decides when the service
// is asked after the core could not read a link, and the text a failure
// shows. Main thread only.

#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "contract/records.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class ApiClient;

// The service's reading of the link (25 s, no cache, no stale answer).
kit::Task<nlohmann::json> apiFetchImport(ApiClient& api, std::string link);

// A reply as a preview; throws std::runtime_error with the text to show
// ("Плейлист закрыт или не найден", "В плейлисте нет доступных треков" or
// the reply's own "error").
core::ImportPreview parseServicePreview(const nlohmann::json& reply);

// The link names a supported service and the core's failure text is not one
// of its answers to input that is no usable link.
bool shouldUseServiceImport(std::string_view link, std::string_view failureText);

// The text of a failure: the core's message without the binding's wrapper,
// an ApiException's text, or the failure's own message.
std::string importErrorText(std::exception_ptr failure);

// Entries matched by the service (no playable url) rebuilt by the core, with
// the entry's duration when the built track has none; an entry whose rebuild
// fails stays as it was.
kit::Task<core::ImportPreview> resolveServicePreview(core::ImportPreview preview);

}  // namespace zevo::ui
