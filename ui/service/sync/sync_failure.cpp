/*
 * Turns a stored exception into one translated reason for the user. The exception's type picks the
 * route: service errors and a full disk have their own texts, while core errors and other standard
 * exceptions are sorted by the wording of their message. That sorting matches English phrases
 * literally, so rewording one where it is thrown changes what the user sees here.
 */
#include "ui/service/sync/sync_failure.h"

#include <string_view>

#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/native_errors.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {
namespace {

using i18n::translate;

constexpr const char* kSomethingWrong = "Что-то пошло не так — попробуй ещё раз";

// A doc ending in '_' is a prefix, so "downloads_" also matches "downloads_x"; the others must
// match whole.
struct DocName {
  std::string_view doc, name;
};
// The documents as the app's screens name what they hold.
constexpr DocName kDocNames[] = {
    {"favorites", "Избранное"},         {"playlists", "Плейлисты"},
    {"stats", "Статистика"},            {"history", "История поиска"},
    {"nope", "Не интересно"},           {"followed", "Подписки"},
    {"profile_privacy", "Приватность"}, {"profile_showcase", "Витрина"},
    {"tiles_layout", "Плитки медиатеки"}, {"settings", "Статистика"},
    {"downloads_", "Загрузки"},
};

std::string docName(std::string_view doc) {
  for (const auto& d : kDocNames)
    if (doc == d.doc || (d.doc.ends_with('_') && doc.starts_with(d.doc)))
      return translate(d.name);
  // A document not in the table is shown by its raw, untranslated name.
  return std::string(doc);
}

// The document a failure text of the pass or the core is about: the name
// after "sync document " or "sync entry " (quoted or not), else empty.
std::string_view docOf(std::string_view text) {
  for (std::string_view lead : {"sync document ", "sync entry "}) {
    const auto at = text.find(lead);
    if (at == std::string_view::npos) continue;
    std::string_view rest = text.substr(at + lead.size());
    if (rest.starts_with('"')) {
      rest.remove_prefix(1);
      return rest.substr(0, rest.find('"'));
    }
    return rest.substr(0, rest.find_first_of(" :"));
  }
  return {};
}

// In UTF-8, Russian letters start with byte D0 or D1, and neither is ever a continuation byte, so
// no decoding is needed.
bool hasCyrillic(std::string_view text) {
  for (char c : text)
    if (c == '\xD0' || c == '\xD1') return true;
  return false;
}

std::string reasonOfText(std::string_view text, bool fromCore) {
  const std::string_view doc = docOf(text);
  // Tested before the Cyrillic check, so a text that names a document gets the document's message
  // whatever else it contains.
  if (!doc.empty()) {
    const bool tooLarge = text.find(" is larger than ") != std::string_view::npos;
    return i18n::fillPlaceholder(translate(tooLarge ? "копия «{doc}» на сервере слишком большая"
                                                    : "копия «{doc}» на сервере повреждена"),
                                 "doc", docName(doc));
  }
  if (text.starts_with("sync answer without rev"))
    return translate("сервер прислал ответ, который программа не понимает");
  // The core's user-facing texts are written in Russian already.
  if (hasCyrillic(text)) return std::string(text);
  if (fromCore) return translate("данные на этом устройстве не удалось прочитать или записать");
  return translate(kSomethingWrong);
}

}  // namespace

std::string syncFailureReason(std::exception_ptr failure) {
  // Handlers are tried top to bottom: std::exception must stay below the specific types, or it
  // would take those derived from it. The pointer must not be null.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return apiErrorMessage(e);
  } catch (const native::DiskFullError&) {
    return translate(kDiskFullText);
  } catch (const native::NativeError& e) {
    return reasonOfText(e.message(), true);
  } catch (const std::exception& e) {
    return reasonOfText(e.what(), false);
  } catch (...) {
  }
  return translate(kSomethingWrong);
}

std::string syncFailureMessage(std::exception_ptr failure) {
  return translate("Ошибка синхронизации") + ": " + syncFailureReason(failure);
}

}  // namespace zevo::ui
