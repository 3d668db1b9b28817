#pragma once
// What a failed sync pass tells the user. The core and the pass fail with
// English texts meant for the log ("sync document \"favorites\": line 2 is
// not a track line"); the user gets the reason in the app's words, in the
// current UI language, and the log keeps the original text.

#include <exception>
#include <string>

namespace zevo::ui {

// The reason, translated: the service's answer as apiErrorMessage says it,
// a full disk, a damaged or oversized copy of a document on the service
// (named as the app names it), an answer the app cannot read, or a local
// storage failure.
std::string syncFailureReason(std::exception_ptr failure);

// "Ошибка синхронизации: " and the reason, translated.
std::string syncFailureMessage(std::exception_ptr failure);

}  // namespace zevo::ui
