// What the user reads when a pass fails on a broken service: the reason in
// the app's words, Russian or English, for each kind of failure the core
// and the pass report, while the log keeps the core's own text.
#include <algorithm>

#include "ui/base/i18n/translate.h"
#include "ui/base/native/native_errors.h"
#include "ui/service/sync/sync_failure.h"
#include "ui/service/sync/tests/sync_fixture.h"
#include "ui/service/text_util.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;
using zevo::test::pump_until;
using zevo::test::Reply;

// SyncFailureText damages a document or an answer and lets the same failure happen twice: in a
// scheduled pass, to read the log line, and in a direct one, to catch the exception and put it
// into words in both languages. SyncFailureReason gives ready-made exceptions to syncFailureReason
// and needs no service. The interface language is shared by the whole program, so both set it
// before each check and leave it at Russian.
std::string line(const std::string& id) {
  // A hex escape in C++ takes in every hex digit that follows it. "\x1fArtist" in one literal
  // would read the A as part of the escape, and "\x1f180" the digits, so those literals are split.
  return "youtube\x1f" + id + "\x1fTitle " + id +
         "\x1f"
         "Artist\x1f\x1f"
         "180";
}

class SyncFailureText : public SyncTest {
 protected:
  // The exception is kept as a pointer because the messages are made from it after the catch has
  // ended. Null means the pass went through, which the caller treats as a failed test.
  std::exception_ptr failedPass() {
    try {
      pass();
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }
};

TEST_F(SyncFailureText, EachKindOfFailureIsSaidInTheAppsWordsAndLoggedAsItCame) {
  struct Case {
    const char* name;
    // Runs once for both passes, so the damage it does has to outlast the first failure.
    std::function<void()> arrange;
    // One-shot answers, queued before each of the two passes.
    std::function<void()> queue;
    const char* logged;  // in the log line as the pass failed with it
    const char* ru;
    const char* en;  // nullptr: not checked
  };
  const Case cases[] = {
      {"a cut favourites copy (the core's check)",
       [this] {
         data_.set_doc(user_, "favorites", line("a") + "\n" + line("b").substr(0, 12));
       },
       nullptr,
       "sync document \"favorites\": line 2 is not a track line",
       "Ошибка синхронизации: копия «Избранное» на сервере повреждена",
       "Sync error: the service's copy of «Favourites» is damaged"},
      {"an oversized search history (the core's check)",
       [this] {
         data_.set_doc(user_, "history", std::string(300 * 1024, 'q'));
       },
       nullptr,
       "sync document \"history\" is larger than",
       "Ошибка синхронизации: копия «История поиска» на сервере слишком большая",
       "Sync error: the service's copy of «Search history» is too large"},
      {"a garbled privacy document (the pass's check)",
       [this] {
         // A first pass with a sound value brings both sides into step; the broken text then comes
         // as a change made on the service, which the next pass has to read.
         setKey("profile_privacy_v1", R"({"hideStats":true})");
         pass();
         data_.set_doc(user_, "profile_privacy", R"({"hideStats":tr)");
       },
       nullptr,
       "sync document profile_privacy: ",
       "Ошибка синхронизации: копия «Приватность» на сервере повреждена",
       "Sync error: the service's copy of «Privacy» is damaged"},
      {"a push answered without a revision",
       [this] { addFavourite("new"); },
       [this] { data_.queue("PUT", "/api/sync/favorites", {Reply::json("{}")}); },
       "sync answer without rev",
       "Ошибка синхронизации: сервер прислал ответ, который программа не понимает",
       "Sync error: the service sent an answer the app cannot read"},
      {"an entry that is not an object",
       [] {},
       [this] {
         // The entry for the favourites is the number 7 where an object with the document is
         // expected.
         data_.queue("GET", "/api/sync", {Reply::json(R"({"docs":{"favorites":7}})")});
       },
       "sync entry favorites is not an object",
       "Ошибка синхронизации: копия «Избранное» на сервере повреждена", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with its own user, so the damage left by the one before cannot fail this
    // one.
    freshUser();
    c.arrange();
    // The cases without one-shot answers pass nullptr, which makes an empty std::function; calling
    // that would throw.
    if (c.queue) c.queue();
    // As the program's passes fail: scheduled, logged.
    log_.clear();
    sync_->scheduleSync(0ms);
    ASSERT_TRUE(pump_until(
        [&] {
          return std::any_of(log_.begin(), log_.end(), [](const std::string& l) {
            return l.starts_with("[sync] syncNow error: ");
          });
        },
        10000));
    const auto logged = std::find_if(log_.begin(), log_.end(), [](const std::string& l) {
      return l.starts_with("[sync] syncNow error: ");
    });
    EXPECT_NE(logged->find(c.logged), std::string::npos) << *logged;
    // The log line can appear while the scheduled pass is still finishing. The direct pass waits
    // for its end, so the answer queued next is not taken by the wrong one.
    pump_until([&] { return !sync_->passRunning(); });
    // As the account pages' sync button shows it.
    if (c.queue) c.queue();
    const std::exception_ptr failure = failedPass();
    ASSERT_TRUE(failure);
    // The exception still carries the core's own text; the translation is made from it just for
    // display.
    EXPECT_NE(text::failureText(failure).find(c.logged), std::string::npos);
    i18n::uiLanguage().set("ru");
    EXPECT_EQ(syncFailureMessage(failure), c.ru);
    if (c.en) {
      i18n::uiLanguage().set("en");
      EXPECT_EQ(syncFailureMessage(failure), c.en);
    }
    i18n::uiLanguage().set("ru");
  }
}

TEST(SyncFailureReason, OtherFailuresKeepTheirOwnWords) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    const char* ru;
    const char* en;
  };
  // A full disk has its own message. A core text in Russian is shown as it is, even with English
  // set, while an English one gives way to a general sentence in the chosen language. An exception
  // of an unrelated type gets the catch-all, and its own text is not shown.
  const Case cases[] = {
      {"a full disk", std::make_exception_ptr(native::DiskFullError("database or disk is full")),
       "Не хватает места на диске", "Not enough disk space"},
      {"the core's Russian text", std::make_exception_ptr(native::BridgeError("библиотека не открыта")),
       "библиотека не открыта", "библиотека не открыта"},
      {"the core's English text",
       std::make_exception_ptr(native::BridgeError("unknown sync key banner2")),
       "данные на этом устройстве не удалось прочитать или записать",
       "data on this device could not be read or written"},
      {"an unknown failure", std::make_exception_ptr(std::runtime_error("bad_alloc somewhere")),
       "Что-то пошло не так — попробуй ещё раз", "Something went wrong — try again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i18n::uiLanguage().set("ru");
    EXPECT_EQ(syncFailureReason(c.failure), c.ru);
    i18n::uiLanguage().set("en");
    EXPECT_EQ(syncFailureReason(c.failure), c.en);
  }
  i18n::uiLanguage().set("ru");
}

}  // namespace
}  // namespace zevo::ui::testing
