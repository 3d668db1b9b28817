// One pass's documents and how each is brought in step with the service's
// document store (GET /api/sync; PUT /api/sync/<doc> {"value","base_rev"},
// refused with "conflict" and the service's current value and revision).
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <set>

#include "toolkit/async/blocking.h"
#include "toolkit/json/bounded_json.h"
#include "ui/base/app_revisions.h"
#include "ui/base/settings_store.h"
#include "ui/service/api_client.h"
#include "ui/service/client_id.h"
#include "ui/service/sync/serial_tasks.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

constexpr int kMaxFollowPosts = 50;

// A revision is a signed 64-bit integer, as it is stored and sent back; a
// larger number or a real is no revision.
std::optional<long long> integerOf(const Json& j) {
  // The library calls unsigned numbers integers too, so they are separated first and held against
  // the signed limit: 9223372036854775807 passes, one more gives none.
  if (j.is_number_integer() && !j.is_number_unsigned()) return j.get<long long>();
  if (j.is_number_unsigned() &&
      j.get<unsigned long long>() <= static_cast<unsigned long long>(LLONG_MAX))
    return static_cast<long long>(j.get<unsigned long long>());
  return std::nullopt;
}

// Reads a stored revision. A document that was not synced yet has empty text, which makes stoll
// throw and gives 0; so does text with anything after the digits.
long long parseRev(const std::string& text) {
  try {
    std::size_t used = 0;
    long long v = std::stoll(text, &used);
    return used == text.size() ? v : 0;
  } catch (...) {
    return 0;
  }
}

// "value" as text, none when absent or null; "rev", 0 when absent or null.
struct Remote {
  std::optional<std::string> value;
  long long rev = 0;
};
// A value that is not text, or a revision that is not one, makes the
// service's copy of `doc` unreadable: taken as "nothing there" or as 0 it
// would push over it or re-import it at every pass.
// The value is moved out of an entry the caller hands over: a document of a
// long playlist is not held twice.
Remote remoteOf(const std::string& doc, Json&& entry) {
  Remote r;
  // A missing entry arrives as null and is read as no value at revision 0, the state of a document
  // the service does not have.
  if (!entry.is_object()) return r;
  if (auto v = entry.find("value"); v != entry.end() && !v->is_null()) {
    if (!v->is_string()) throw std::runtime_error("sync document " + doc + ": value is not text");
    // get_ref reaches the string inside the entry, so its buffer can be taken over without a copy.
    r.value = std::move(v->get_ref<std::string&>());
  }
  if (auto v = entry.find("rev"); v != entry.end() && !v->is_null()) {
    auto rev = integerOf(*v);
    if (!rev) throw std::runtime_error("sync document " + doc + ": rev is not a revision");
    r.rev = *rev;
  }
  return r;
}
// For callers that still need their entry: a copy is made and that copy is emptied.
Remote remoteOf(const std::string& doc, const Json& entry) {
  return remoteOf(doc, Json(entry));
}

// A refused write: the service's current value and revision when it is a
// readable "conflict"; otherwise `error` is what to pass on.
struct Conflict {
  bool is = false;
  Remote remote;
  std::exception_ptr error;
};
// Rethrows the stored exception to learn its type. Callers go on with `remote` when `is` is set;
// otherwise `error` holds the original failure, or the reason why the conflict's body could not be
// read.
Conflict conflictOf(std::exception_ptr e, const std::string& doc) {
  try {
    std::rethrow_exception(e);
  } catch (const ApiException& x) {
    if (x.code() != "conflict") return {false, {}, e};
    try {
      // A conflict without a body counts as a service copy with no value at revision 0.
      return {true, x.body() ? remoteOf(doc, *x.body()) : Remote{}, nullptr};
    } catch (...) {
      return {false, {}, std::current_exception()};
    }
  } catch (...) {
    return {false, {}, e};
  }
}

// The service's copy of a document that the UI keeps as JSON text, checked
// before it is applied: cut or garbled text would be stored as it stands and
// read back as nothing. `shape` says what the document is.
enum class JsonDoc { object, textList, stats };

// Sizes past which a document cannot be one of its kind: a dozen privacy
// switches, a showcase of five track keys, a layout of the library's tiles,
// 1200 listens with 300 history entries and the year totals.
std::size_t jsonDocCap(const std::string& doc) {
  // The limits come to 1 MB for the tiles, 4 MB for the statistics and 64 KB for the other
  // documents.
  if (doc == "tiles_layout") return 1u << 20;
  if (doc == "settings") return 4u << 20;
  return 64u << 10;
}

// Throws at the first thing that does not fit, and returns only when the text can be stored.
// Callers run it before they write anything, so a rejected document leaves the local one as it
// was.
void checkJsonDoc(const std::string& doc, const std::string& text, JsonDoc shape) {
  auto fail = [&](const std::string& why) {
    throw std::runtime_error("sync document " + doc + ": " + why);
  };
  // The size is tested before parsing, so an oversized text costs no parse. At 64 KB, 65536 bytes
  // still pass and 65537 do not.
  if (text.size() > jsonDocCap(doc))
    fail("larger than " + std::to_string(jsonDocCap(doc) >> 10) + " KB");
  auto parsed = kit::parse_bounded_json(text);
  if (!parsed) fail(parsed.error());
  const Json& j = *parsed;
  if (shape == JsonDoc::textList) {
    if (!j.is_array()) fail("not a JSON list");
    for (const auto& item : j)
      if (!item.is_string()) fail("an entry is not text");
    return;
  }
  if (!j.is_object()) fail("not a JSON object");
  if (shape != JsonDoc::stats) return;
  // An absent part is fine; only a part that is present must have the right type.
  for (const char* list : {"log", "hist"})
    if (auto it = j.find(list); it != j.end()) {
      if (!it->is_array()) fail(std::string("\"") + list + "\" is not a list");
      for (const auto& item : *it)
        if (!item.is_object()) fail(std::string("an entry of \"") + list + "\" is not an object");
    }
  for (const char* map : {"buckets", "year"})
    if (auto it = j.find(map); it != j.end() && !it->is_object())
      fail(std::string("\"") + map + "\" is not an object");
}

// A document of a long playlist runs to megabytes: comparing two such
// texts, or freeing one, held the main loop for milliseconds. Both happen
// off it from this size on.
constexpr std::size_t kLongText = std::size_t{1} << 20;

// Whether `a` and `b` are the same text; long ones are compared on a thread
// of their own (and held by it until it is done, should the pass end).
kit::Task<bool> sameText(std::string& a, std::string& b) {
  // Texts of different length are settled here without looking at their content.
  if (a.size() != b.size()) co_return false;
  if (a.size() < kLongText) co_return a == b;
  // The texts move into a pair owned by both this coroutine and the worker, and come back below.
  // Until the comparison has ended the caller's strings must not be read, since their content is
  // elsewhere.
  auto both = std::make_shared<std::pair<std::string, std::string>>(std::move(a), std::move(b));
  auto compare = [both] { return both->first == both->second; };
  const bool same = co_await kit::run_blocking(std::move(compare));
  a = std::move(both->first);
  b = std::move(both->second);
  co_return same;
}

// Frees the long texts it was given off the main loop when it goes, and
// lets the short ones go as they would.
class LongTexts {
 public:
  // Stores the address, not the text, so the string has to outlive this object. What counts is the
  // size it has at the end, not the size when it was added.
  void add(std::string& text) { texts_.push_back(&text); }
  void add(std::optional<std::string>& text) { optionals_.push_back(&text); }
  LongTexts() = default;
  LongTexts(const LongTexts&) = delete;
  LongTexts& operator=(const LongTexts&) = delete;
  ~LongTexts() {
    for (std::string* t : texts_)
      if (t->size() >= kLongText) kit::free_off_loop(std::move(*t));
    for (std::optional<std::string>* t : optionals_)
      if (*t && (*t)->size() >= kLongText) kit::free_off_loop(std::move(**t));
  }

 private:
  std::vector<std::string*> texts_;
  std::vector<std::optional<std::string>*> optionals_;
};

std::string trim(const std::string& s) {
  return std::string(text::trim(s));
}

// Absent and non-text members both give empty text, which callers use as "not given"; a blank
// member is trimmed down to the same.
std::string textOf(const Json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? trim(it->get<std::string>()) : std::string();
}

// Takes the current time in microseconds in base 36 and keeps the last ten characters. 36^10
// microseconds are about 116 years, so until that long after the epoch the text fits and nothing
// is cut off.
std::string deviceIdNow() {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const std::string all = toBase36(static_cast<std::uint64_t>(us));
  return all.size() <= 10 ? all : all.substr(all.size() - 10);
}

}  // namespace

std::shared_ptr<const kit::JsonFields> syncStateFields() {
  // Each document's value is read, nothing else the answer may carry.
  static const auto fields = std::make_shared<const kit::JsonFields>(
      kit::JsonFields{"", {{"docs", {{"*", {{"value", {}}, {"rev", {}}}}}}}});
  return fields;
}

// Sends the value with the revision it was based on, which is how the service notices that someone
// else wrote in between. Gives the new revision; refusals and transport failures reach the caller
// as exceptions.
kit::Task<long long> SyncService::putDoc(std::string doc, std::string value, long long baseRev) {
  ApiRequestOptions o;
  o.body = OrderedJson{{"value", std::move(value)}, {"base_rev", baseRev}};
  o.timeout = std::chrono::seconds(8);
  const Json answer = co_await api_.request("PUT", "/api/sync/" + doc, std::move(o));
  auto rev = answer.find("rev");
  // Without a readable revision the base could not be recorded, so such an answer counts as a
  // failed push.
  if (rev == answer.end() || !integerOf(*rev)) throw std::runtime_error("sync answer without rev");
  co_return *integerOf(*rev);
}

// Text and revision belong together: the text tells whether this device changed the document
// since, the revision whether the service did. The text is written first, so a break between the
// two leaves an older revision behind, and the next pass compares with the service's copy again.
kit::Task<void> SyncService::saveBase(std::string doc, std::string text, long long rev) {
  co_await setKey("sync_base_" + doc, std::move(text));
  co_await setKey("sync_rev_" + doc, std::to_string(rev));
}

// Brings one core document in step by comparing three states: local text, base and service copy.
// If only the service changed, its copy is imported; if only this device did, the local text is
// pushed; if both did, they are merged and the result is pushed. `cur` is asked again after the
// waits, because a sign-out meanwhile would let this pass write into another session's data.
kit::Task<DocSyncResult> SyncService::syncCoreDoc(std::string doc, Json entry, Current cur) {
  if (!cur()) co_return DocSyncResult{};
  std::string base = co_await getKey("sync_base_" + doc);
  const long long baseRev = parseRev(co_await getKey("sync_rev_" + doc));
  std::string local = co_await core_.exportDoc(doc);
  if (!cur()) co_return DocSyncResult{};
  // An unreadable service copy throws here, before anything has been imported or pushed.
  Remote remote = remoteOf(doc, std::move(entry));
  std::string target;
  LongTexts texts;  // after the texts: it goes first
  texts.add(base);
  texts.add(local);
  texts.add(remote.value);
  texts.add(target);
  if (std::max({base.size(), local.size(), remote.value ? remote.value->size() : 0}) >= kLongText)
    longTextsHandled_ = true;
  bool localChanged = !co_await sameText(local, base);
  // Nothing below reads the base again: a long one goes now, not after the
  // pass's other copies of the document are made.
  if (base.size() >= kLongText) kit::free_off_loop(std::move(base));
  bool applied = false;
  // Each round starts from the copy the last refusal brought. Three refused pushes end the
  // document as not in step, and the pass keeps its dirty flag.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // `applied` is reported even when the pass ends early, since an import that already happened
    // has changed what is on screen.
    if (!cur()) co_return DocSyncResult{applied, false};
    if (attempt > 0) {
      // A change made here while the refused push was on its way is in the
      // core, not in `local`: the merge below starts from a fresh export, or
      // its import would put the older export back over that change.
      local = co_await core_.exportDoc(doc);
      if (!cur()) co_return DocSyncResult{applied, false};
    }
    target.clear();
    // The service's copy taken as the target is in step with it once
    // imported; it is moved, not copied, and never compared again.
    bool targetIsRemote = false;
    // The service has no copy, so whatever is here becomes the target and is pushed with base
    // revision 0.
    if (!remote.value) {
      target = local;
    } else if (baseRev == remote.rev && !localChanged) {
      co_return DocSyncResult{applied, true};
    } else if (baseRev != remote.rev && !localChanged) {
      // `remote.value` still exists after this, but its text is gone. `targetIsRemote` makes
      // `inStep` true further down, so neither the comparisons nor the push read it.
      target = std::move(*remote.value);
      targetIsRemote = true;
    } else if (baseRev != remote.rev) {
      // Both sides moved on: with a base at revision 5, a service copy at 7 and a local edit,
      // neither text alone is complete.
      target = co_await core_.mergeDoc(doc, local, *remote.value);
      if (!cur()) co_return DocSyncResult{applied, false};
    } else {
      // The service is still at the base's revision, so the local text can replace its copy
      // directly.
      target = local;
    }
    const bool targetIsLocal = co_await sameText(target, local);
    if (!targetIsLocal) {
      if (!cur()) co_return DocSyncResult{applied, false};
      // What came from the service is not read again once sent, and the
      // export is made again after the import: neither is held meanwhile.
      if (local.size() >= kLongText) kit::free_off_loop(std::move(local));
      // A merged target is copied, because it is compared with the service's copy after the
      // import; a target taken from the service is not read again and can be moved.
      std::string sent = targetIsRemote ? std::move(target) : target;
      kit::Task<void> import = core_.importDoc(doc, std::move(sent));
      co_await runWithoutSync(std::move(import));
      if (!cur()) co_return DocSyncResult{applied, false};
      // The core may store an import in a form of its own. Base and push use this new export,
      // since a base in any other form would look like a local change at the next pass.
      local = co_await core_.exportDoc(doc);
      applied = true;
    }
    bool inStep = targetIsRemote;
    if (!inStep && remote.value) inStep = co_await sameText(target, *remote.value);
    if (!inStep && remote.value) {
      // Merging the service's copy with itself brings it into the form the core writes. If that
      // equals the target, the two differ in form but not in content, and a push would only raise
      // the revision and make other devices fetch it again.
      std::string remoteAsCore = co_await core_.mergeDoc(doc, *remote.value, *remote.value);
      inStep = co_await sameText(remoteAsCore, target);
      if (remoteAsCore.size() >= kLongText) kit::free_off_loop(std::move(remoteAsCore));
    }
    if (inStep) {
      if (!cur()) co_return DocSyncResult{applied, false};
      // Records the core's export, not the service's text, under the service's revision.
      co_await saveBase(doc, std::move(local), remote.rev);
      co_return DocSyncResult{applied, true};
    }
    // Nothing here and nothing on the service: an empty document is not created.
    if (target.empty() && !remote.value) co_return DocSyncResult{applied, true};
    if (!cur()) co_return DocSyncResult{applied, false};
    // The exception is carried out of the handler, because co_await is not allowed inside a catch
    // block.
    std::exception_ptr failure;
    long long newRev = 0;
    try {
      // What the core stored of the target, in its own form: a merge may
      // hold what the core would not keep, and that never travels on.
      newRev = co_await putDoc(doc, local, remote.value ? remote.rev : 0);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      if (!cur()) co_return DocSyncResult{applied, false};
      logLine(fmt::format("[sync] push {} rev={}", doc, newRev));
      co_await saveBase(doc, std::move(local), newRev);
      co_return DocSyncResult{applied, true};
    }
    Conflict c = conflictOf(failure, doc);
    // Anything but a readable conflict ends the whole document with an exception.
    if (!c.is) std::rethrow_exception(c.error);
    // A conflict without a value becomes empty text rather than "no copy", so the next round works
    // against the revision the service named.
    remote.value = c.remote.value.value_or("");
    remote.rev = c.remote.rev;
    // Sends the next round to the merge. Say the base is 5, the push at 5 was refused and the
    // service reports 8: 5 differs from 8 and the document counts as changed, so the local text is
    // merged with revision 8 and pushed on top of it.
    localChanged = true;
  }
  co_return DocSyncResult{applied, false};
}

// Syncs a preference kept as one JSON text. There is no merge: an unchanged local text gives way
// to a newer service copy, while a changed one replaces the service's copy, even after a conflict.
kit::Task<DocSyncResult> SyncService::syncPrefDoc(std::string doc, std::string key, Json entry,
                                                  Current cur) {
  if (!cur()) co_return DocSyncResult{};
  const std::string local = co_await getKey(key);
  const std::string base = co_await getKey("sync_base_" + doc);
  const long long baseRev = parseRev(co_await getKey("sync_rev_" + doc));
  if (!cur()) co_return DocSyncResult{};
  Remote remote = remoteOf(doc, std::move(entry));
  const bool localChanged = local != base;
  // Only the service moved: for example the local text still equals its base at revision 3 and the
  // service is at 4.
  if (remote.value && baseRev != remote.rev && !localChanged) {
    if (*remote.value != local) {
      // Checked before the setting is written, so an unusable copy throws while the old preference
      // and its base are still in place.
      checkJsonDoc(doc, *remote.value,
                   doc == "profile_showcase" ? JsonDoc::textList : JsonDoc::object);
      co_await runWithoutSync(setKey(key, *remote.value));
      co_await saveBase(doc, *remote.value, remote.rev);
      co_return DocSyncResult{true, true};
    }
    // The text is the same and only the revision is newer; recording it keeps the next pass from
    // coming here again.
    co_await saveBase(doc, local, remote.rev);
    co_return DocSyncResult{false, true};
  }
  // Pushes a text the service lacks or holds differently, provided it was changed here or the
  // service has no copy at all. Empty local text is not pushed.
  if (!local.empty() && (!remote.value || local != *remote.value) &&
      (localChanged || !remote.value)) {
    long long rev = remote.value ? remote.rev : 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      // A session that ended between the tries leaves the loop, and the document is reported as
      // not in step.
      if (!cur()) break;
      std::exception_ptr failure;
      long long newRev = 0;
      try {
        newRev = co_await putDoc(doc, local, rev);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) {
        if (!cur()) co_return DocSyncResult{false, false};
        co_await saveBase(doc, local, newRev);
        co_return DocSyncResult{false, true};
      }
      Conflict c = conflictOf(failure, doc);
      if (!c.is) std::rethrow_exception(c.error);
      // Only the revision is taken from the refusal. The second try sends the same local text on
      // top of it, so the local choice wins over the one that came in between.
      rev = c.remote.rev;
    }
    co_return DocSyncResult{false, false};
  }
  // The usual case is equal texts on both sides: the base catches up, and the document no longer
  // counts as changed here.
  if (remote.value) co_await saveBase(doc, *remote.value, remote.rev);
  co_return DocSyncResult{false, true};
}

// Follows the scheme of the core documents for the listening statistics, whose local text is
// assembled from several settings and whose merge and storing can be replaced by hooks.
kit::Task<DocSyncResult> SyncService::syncStatsDoc(Json entry, Current cur) {
  if (!cur()) co_return DocSyncResult{};
  const std::string base = co_await getKey("sync_base_settings");
  const long long baseRev = parseRev(co_await getKey("sync_rev_settings"));
  const std::string local = co_await buildStatsDoc(settings_);
  if (!cur()) co_return DocSyncResult{};
  Remote remote = remoteOf("settings", std::move(entry));
  const bool localChanged = local != base;
  // Neither side has statistics, so there is nothing to record or send.
  if (local.empty() && (!remote.value || remote.value->empty()))
    co_return DocSyncResult{false, true};
  bool applied = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!cur()) co_return DocSyncResult{applied, false};
    // Stays the target when the service's copy is absent or empty, so the local statistics are
    // pushed.
    std::string target = local;
    const std::string remoteText = remote.value.value_or("");
    if (!remoteText.empty()) {
      if (baseRev == remote.rev && !localChanged) co_return DocSyncResult{applied, true};
      if (baseRev != remote.rev && !localChanged) {
        // Needed where the service's text is taken whole, since it would be stored as it stands;
        // on the merge path it goes through the merge first.
        checkJsonDoc("settings", remoteText, JsonDoc::stats);
        target = remoteText;
      } else if (baseRev == remote.rev) {
        target = local;
      } else {
        target = hooks.mergeListeningStats ? hooks.mergeListeningStats(local, remoteText)
                                           : mergeListeningStatsFallback(local, remoteText);
      }
    }
    // An empty target is not applied, so local statistics are not wiped by a service copy without
    // content.
    if (target != local && !target.empty()) {
      kit::Task<void> apply = hooks.applyListeningStats ? hooks.applyListeningStats(target)
                                                        : applyStatsDoc(settings_, target);
      co_await runWithoutSync(std::move(apply));
      if (!cur()) co_return DocSyncResult{applied, false};
      applied = true;
    }
    // The service already holds this text, so recording it as the base replaces a push.
    if (target == remoteText) {
      co_await saveBase("settings", target, remote.rev);
      co_return DocSyncResult{applied, true};
    }
    std::exception_ptr failure;
    long long newRev = 0;
    try {
      newRev = co_await putDoc("settings", target, remote.rev);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      if (!cur()) co_return DocSyncResult{applied, false};
      co_await saveBase("settings", target, newRev);
      co_return DocSyncResult{applied, true};
    }
    Conflict c = conflictOf(failure, "settings");
    // Unlike the core documents, a failure that is no conflict is reported, not thrown, so the
    // pass can still go on to the downloads.
    if (!c.is) co_return DocSyncResult{applied, false};
    // The next round compares and merges with the copy that came with the refusal.
    remote = c.remote;
  }
  co_return DocSyncResult{applied, false};
}

// Publishes this device's download list under a document name of its own. It goes one way: the
// service's copy is compared with the local list but not imported.
kit::Task<bool> SyncService::syncDownloadsDoc(const Json& docs, Current cur, int generation) {
  if (!cur()) co_return false;
  // Read before the list is exported. A download that ends in between raises the number past the
  // one remembered below, so the next pass sends the list again.
  const int revision = hooks.downloadsRevision ? hooks.downloadsRevision() : 0;
  // The same revision was already settled in this session. Without the hook the revision is always
  // 0, which makes this one push per session.
  if (lastDownloadsPush_.generation == generation && lastDownloadsPush_.revision == revision)
    co_return true;
  std::string id = co_await getKey("sync_device_id");
  if (!cur()) co_return false;
  if (id.empty()) {
    // Made once and stored, so later passes write to the same document and do not leave a new one
    // behind each time.
    id = deviceIdNow();
    co_await setKey("sync_device_id", id);
  }
  const std::string doc = "downloads_" + id;
  const std::string local = co_await core_.downloadsIndex();
  if (!cur()) co_return false;
  const auto at = docs.find(doc);
  const Json entry = at != docs.end() ? *at : Json();
  const Remote remote = remoteOf(doc, entry);
  // An empty list is still sent when the service has an entry with other text, which is how
  // removing the last download reaches it. With no entry and nothing downloaded, no document is
  // created.
  if ((!entry.is_null() || !local.empty()) && (!remote.value || *remote.value != local)) {
    long long rev = remote.rev;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!cur()) break;
      std::exception_ptr failure;
      try {
        (void)co_await putDoc(doc, local, rev);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) {
        lastDownloadsPush_ = {generation, revision};
        co_return true;
      }
      Conflict c = conflictOf(failure, doc);
      if (!c.is) std::rethrow_exception(c.error);
      // The local list describes this device, so it is sent again unchanged and only the revision
      // comes from the refusal.
      rev = c.remote.rev;
    }
    co_return false;
  }
  // Nothing had to be sent; remembering that spares the export until the revision or the session
  // changes.
  lastDownloadsPush_ = {generation, revision};
  co_return true;
}

// Exchanges single follows with the service in both directions. `exportBefore` and `baseBefore`
// are the list and base from before the pass touched the document, so a follow that is in the base
// but no longer here can be recognised as removed by the user, not as unknown to this device.
kit::Task<DocSyncResult> SyncService::syncFollowsWithService(Current cur, std::string exportBefore,
                                                             std::string baseBefore, Json entry) {
  if (!cur()) co_return DocSyncResult{};
  // A failure anywhere leaves the follows out of step, so the dirty flag
  // stays and the next pass tries again.
  try {
    std::set<std::string> before;
    for (const auto& a : decodeFollowedArtists(exportBefore)) before.insert(followKey(a.name));
    // An unreadable local list is a failure, never "no follows": read as
    // empty it would delete every follow on the service.
    std::vector<FollowedArtist> now = co_await core_.follows.list();
    if (!cur()) co_return DocSyncResult{};
    std::set<std::string> nowKeys;
    for (const auto& a : now) nowKeys.insert(followKey(a.name));
    const auto base = decodeFollowedArtists(baseBefore);
    std::set<std::string> baseKeys, removed;
    std::vector<FollowedArtist> removedEarlier;
    for (const auto& a : base) {
      const std::string k = followKey(a.name);
      baseKeys.insert(k);
      // Take a base of A, B, C, a list of A, B when the pass began and A, D now. C was removed
      // earlier, so a delete goes out below; B went during the pass and is only marked as removed;
      // D is new and is posted if the service lacks it.
      if (!before.contains(k)) {
        removedEarlier.push_back(a);
        removed.insert(k);
      }
      if (!nowKeys.contains(k)) removed.insert(k);
    }
    // These go out before the list is fetched. A removed name that the answer still lists gets
    // another delete further down and is not merged back.
    for (const auto& a : removedEarlier) {
      if (!cur()) co_return DocSyncResult{};
      sendFollowRequest(deleteFollowedArtist(api_, a.source, a.name));
    }
    const Json answer = co_await fetchFollowedArtists(api_, FollowsRead::fresh);
    if (!cur()) co_return DocSyncResult{};
    auto list = answer.find("artists");
    // An answer without a list says nothing about the follows, so it is reported as not in step
    // and changes nothing.
    if (list == answer.end() || !list->is_array()) co_return DocSyncResult{};
    std::vector<Json> artists;
    std::set<std::string> serviceKeys;
    for (const auto& item : *list) {
      if (!item.is_object()) continue;
      artists.push_back(item);
      const std::string name = textOf(item, "name");
      if (!name.empty()) serviceKeys.insert(followKey(name));
    }
    // Follows added here since the last exchange that the service lacks.
    int posted = 0;
    for (const auto& a : now) {
      const std::string k = followKey(a.name);
      // A name in the base was already exchanged, so its absence on the service is not a reason to
      // post it again. Names marked as removed are left out even if they are still in the list.
      if (baseKeys.contains(k) || serviceKeys.contains(k) || removed.contains(k)) continue;
      if (posted == kMaxFollowPosts) break;
      if (!cur()) co_return DocSyncResult{};
      sendFollowRequest(
          addFollowedArtist(api_, a.source.empty() ? "soundcloud" : a.source, a.name, a.avatar));
      ++posted;
    }
    // An empty service list does not delete the follows here.
    if (artists.empty()) co_return DocSyncResult{false, true};
    // The merge only adds: it starts from all local follows, appends those known only to the
    // service and fills in missing avatars.
    std::vector<FollowedArtist> merged = now;
    std::map<std::string, std::size_t> at;
    // emplace keeps the first index for a key, so of two local entries with the same key the
    // earlier one receives the avatar.
    for (std::size_t i = 0; i < merged.size(); ++i) at.emplace(followKey(merged[i].name), i);
    bool changed = false;
    for (const auto& item : artists) {
      const std::string name = textOf(item, "name");
      if (name.empty()) continue;
      const std::string k = followKey(name);
      std::string source = textOf(item, "source");
      if (source.empty()) source = "soundcloud";
      if (removed.contains(k)) {
        if (cur()) sendFollowRequest(deleteFollowedArtist(api_, source, name));
        continue;
      }
      const std::string avatar = textOf(item, "avatar");
      auto known = at.find(k);
      if (known == at.end()) {
        // Recorded at once, so a second item of the answer with the same key finds this entry and
        // is not appended again.
        at.emplace(k, merged.size());
        merged.push_back({source, name, avatar.empty() ? std::nullopt : std::optional(avatar)});
        changed = true;
      } else {
        auto& e = merged[known->second];
        // A local avatar is kept even when the service has another.
        if ((e.avatar && !e.avatar->empty()) || avatar.empty()) continue;
        e.avatar = avatar;
        changed = true;
      }
    }
    if (!changed) co_return DocSyncResult{false, true};
    if (!cur()) co_return DocSyncResult{};
    const std::string text = encodeFollowedArtists(merged);
    co_await runWithoutSync(core_.importDoc("followed", text));
    if (!cur()) co_return DocSyncResult{true, false};
    // syncCoreDoc has normally just saved this revision; when there is none, the one from the
    // pass's own answer is used.
    long long rev = parseRev(co_await getKey("sync_rev_followed"));
    if (rev == 0) rev = remoteOf("followed", entry).rev;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!cur()) co_return DocSyncResult{true, false};
      std::exception_ptr failure;
      long long newRev = 0;
      try {
        newRev = co_await putDoc("followed", text, rev);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) {
        if (!cur()) co_return DocSyncResult{true, false};
        co_await saveBase("followed", text, newRev);
        break;
      }
      Conflict c = conflictOf(failure, "followed");
      // The follows are already imported, so the result stays good. The base was not saved, and
      // the next pass sees the document as changed here and pushes it.
      if (!c.is) break;
      rev = c.remote.rev;
    }
    co_return DocSyncResult{true, true};
  } catch (...) {
  }
  co_return DocSyncResult{};
}

kit::Task<bool> SyncService::applyFollowsChanged(Json m) {
  std::vector<Json> one;
  one.push_back(std::move(m));
  co_return co_await applyFollowsChanges(std::move(one));
}

// Brings the local follows in line after change messages. The messages only say that something
// changed: the service's full list is fetched and replaces the local one, and the messages are
// applied one by one only when that fetch fails. Gives true when something here was changed.
kit::Task<bool> SyncService::applyFollowsChanges(std::vector<Json> messages) {
  if (!api_.token()) co_return false;
  const int epoch = syncEpoch_;
  const int generation = api_.generation();
  const long long user = api_.currentUserId();
  // All four must still hold after each wait; otherwise the answer belongs to a session that is
  // over and must not be stored.
  auto cur = [this, epoch, generation, user] {
    return syncEpoch_ == epoch && api_.generation() == generation && api_.token() &&
           api_.currentUserId() == user;
  };
  bool readFailed = false;
  Json answer;
  try {
    answer = co_await fetchFollowedArtists(api_, FollowsRead::fresh);
  } catch (...) {
    readFailed = true;
  }
  if (!cur()) co_return false;
  if (!readFailed) {
    auto list = answer.find("artists");
    if (list == answer.end() || !list->is_array()) co_return false;
    std::vector<FollowedArtist> server;
    for (const auto& item : *list) {
      if (!item.is_object()) continue;
      FollowedArtist a;
      a.name = textOf(item, "name");
      if (a.name.empty()) continue;
      a.source = textOf(item, "source");
      if (a.source.empty()) a.source = "soundcloud";
      const std::string avatar = textOf(item, "avatar");
      if (!avatar.empty()) a.avatar = avatar;
      server.push_back(std::move(a));
    }
    // If the local list cannot be read it is compared as empty, so any follow on the service leads
    // to an import.
    std::vector<FollowedArtist> local;
    try {
      local = co_await core_.follows.list();
    } catch (...) {
    }
    if (!cur()) co_return false;
    // The order counts: the same follows in another order are imported again. An absent avatar
    // equals an empty one.
    bool same = local.size() == server.size();
    for (std::size_t i = 0; same && i < local.size(); ++i) {
      same = local[i].source == server[i].source && local[i].name == server[i].name &&
             local[i].avatar.value_or("") == server[i].avatar.value_or("");
    }
    if (same) {
      // Counts as a full exchange, so the next passes can leave theirs out while it is recent.
      lastFollowsExchange_ = {generation, kit::clock().now()};
      co_return false;
    }
    co_await runWithoutSync(core_.importDoc("followed", encodeFollowedArtists(server)));
    if (!cur()) co_return false;
    lastFollowsExchange_ = {generation, kit::clock().now()};
    bumpQuietly(syncRevision());
    co_return true;
  }
  // A failing change ends the run; those applied before it still count.
  bool changed = false;
  std::exception_ptr failure;
  for (const Json& m : messages) {
    const std::string name = textOf(m, "name");
    // A message without "source" means "soundcloud". One that has it empty or not as text gives
    // "", which an add replaces with the default and a removal passes on as it is.
    std::string source = m.contains("source") ? textOf(m, "source") : std::string("soundcloud");
    const std::string avatar = textOf(m, "avatar");
    const std::string action = m.value("action", Json("")).is_string() ? m.value("action", "") : "";
    // Messages without a name or with an unknown action are passed over and do not end the run.
    if (name.empty() || (action != "add" && action != "remove")) continue;
    try {
      if (action == "add") {
        if (source.empty()) source = "soundcloud";
        // The values are parameters, not captures, so the coroutine's own frame holds them while
        // it waits.
        auto follow = [](SyncService* self, std::string s, std::string n,
                         std::string a) -> kit::Task<void> {
          (void)co_await self->core_.follows.follow(s, n,
                                                    a.empty() ? std::nullopt : std::optional(a));
        };
        co_await runWithoutSync(follow(this, source, name, avatar));
      } else {
        co_await runWithoutSync(
            unfollowArtistEverywhere(core_.follows, api_, name, source, TellService::no));
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (!cur()) co_return false;
    if (failure) break;
    changed = true;
  }
  // The bump comes before the rethrow, so changes made ahead of the failing message are still
  // shown.
  if (changed) bumpQuietly(syncRevision());
  if (failure) std::rethrow_exception(failure);
  co_return changed;
}

// Runs one pass from start to end: make sure of the user and the data's owner, read the service's
// state once, then bring core documents, follows, preferences, statistics and downloads in step.
// The steps share `docs` and report into `pass`. After each one `cur` decides whether to go on,
// and a pass that stops early leaves the dirty flag as it is.
kit::Task<void> SyncService::runPassBody(Pass& pass) {
  // The user may not be known yet. A failed refresh is ignored here, because the check below ends
  // the pass when there is still no valid id.
  if (!api_.currentUser().value() || api_.currentUserId() < 1) {
    try {
      if (hooks.refreshSessionUser) {
        co_await hooks.refreshSessionUser();
      } else {
        (void)co_await api_.fetchMe(true);
      }
    } catch (...) {
    }
  }
  pass.userId = api_.currentUserId();
  if (pass.userId < 1 || !api_.token()) co_return;
  const int generation = pass.generation;
  const long long userId = pass.userId;
  // The task may wait behind a sign-out on the chain, so the session is compared again when its
  // turn comes; data must not be given to an account that has left.
  auto ownerCheck = [this, generation, userId]() -> kit::Task<void> {
    if (!api_.token() || api_.currentUserId() != userId || api_.generation() != generation)
      co_return;
    co_await checkOwner(userId);
  };
  co_await runSerially(std::move(ownerCheck));
  // Read after the owner check, so an epoch that moved while it ran does not end this pass at
  // once.
  pass.epoch = syncEpoch_;
  const int epoch = pass.epoch;
  Current cur = [this, epoch, generation, userId] {
    return syncEpoch_ == epoch && api_.generation() == generation && api_.token() &&
           api_.currentUserId() == userId;
  };
  if (!cur()) co_return;
  if (auto& user = api_.currentUser().value()) {
    co_await setKey("cached_account_meta_v1",
                    user->object.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  // Both are read before the loop, in which syncCoreDoc may import and save a new base for
  // "followed". Afterwards it could no longer be seen which follows were removed here.
  const std::string baseFollowed = co_await getKey("sync_base_followed");
  const std::string exportFollowed = co_await core_.exportDoc("followed");
  if (!cur()) co_return;
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(5);
  o.noCache = true;
  o.allowStale = false;
  o.fields = syncStateFields();
  Json state = co_await api_.request("GET", "/api/sync", std::move(o));
  if (!cur()) co_return;
  // A missing "docs" makes every document look absent on the service, which leads to pushes, not
  // to local removals.
  Json docs = Json::object();
  if (auto docsAt = state.find("docs"); docsAt != state.end() && docsAt->is_object())
    docs = std::move(*docsAt);
  state = Json();
  // Each document's entry is handed over once, not copied: a long
  // playlist's document runs to megabytes. "followed" is read twice.
  auto entryOf = [&](const std::string& name) -> Json {
    auto it = docs.find(name);
    if (it == docs.end()) return Json();
    // An entry of the wrong type ends the pass; read as absent it would let the local text be
    // pushed over it.
    if (!it->is_object()) throw std::runtime_error("sync entry " + name + " is not an object");
    if (name == "followed") return *it;
    Json entry = std::move(*it);
    docs.erase(it);
    return entry;
  };
  // Both marks go one way: a later document cannot undo an earlier import or hide an earlier
  // failure.
  auto fold = [&pass](DocSyncResult r) {
    if (r.applied) pass.applied = true;
    if (!r.ok) pass.allOk = false;
  };
  bool followedApplied = false;
  for (const char* doc : {"favorites", "playlists", "stats", "history", "nope", "followed"}) {
    const DocSyncResult r = co_await syncCoreDoc(doc, entryOf(doc), cur);
    fold(r);
    if (std::string(doc) == "followed" && r.applied) followedApplied = true;
    if (!cur()) co_return;
  }
  // The exchange must belong to this session and be under 300 seconds old: 299 still counts as
  // recent, 300 does not.
  const bool recent = lastFollowsExchange_.generation == generation && lastFollowsExchange_.at &&
                      kit::clock().now() - *lastFollowsExchange_.at < std::chrono::seconds(300);
  if (followsChangedLocally_ || followedApplied || exportFollowed != baseFollowed || !recent) {
    // Taken before the requests, so the 300 seconds run from the state the exchange began with,
    // not from its end.
    const auto startedAt = kit::clock().now();
    const DocSyncResult r =
        co_await syncFollowsWithService(cur, exportFollowed, baseFollowed, entryOf("followed"));
    fold(r);
    // A failed exchange leaves both the time and the mark as they were, so the next pass tries
    // again.
    if (r.ok) {
      lastFollowsExchange_ = {generation, startedAt};
      followsChangedLocally_ = false;
    }
  }
  if (!cur()) co_return;
  {
    const DocSyncResult r = co_await syncPrefDoc("profile_privacy", "profile_privacy_v1",
                                                 entryOf("profile_privacy"), cur);
    fold(r);
    if (r.applied) bumpQuietly(profileRevision());
  }
  if (!cur()) co_return;
  if (hooks.currentProfileThemeJson && hooks.putProfileTheme) {
    const Json theme = hooks.currentProfileThemeJson();
    const std::string text = theme.dump();
    if (!(lastThemePush_.generation == generation && lastThemePush_.text == text)) {
      // Remembered before the push starts, so another pass meanwhile does not send the same theme
      // twice.
      lastThemePush_ = {generation, text};
      // The lambda object is gone at the end of this statement. Everything the coroutine needs is
      // therefore passed as a parameter and lives in its frame.
      tasks_.spawn(
          [](SyncService* self, Json theme, int generation, std::string text) -> kit::Task<void> {
            bool failed = false;
            try {
              co_await self->hooks.putProfileTheme(theme);
            } catch (...) {
              failed = true;
            }
            // Only the record of this very push is cleared, to let a later pass retry. If another
            // theme or session has taken its place, that newer record stays.
            if (failed && self->lastThemePush_.generation == generation &&
                self->lastThemePush_.text == text)
              self->lastThemePush_.text.reset();
          }(this, theme, generation, text));
    }
  }
  {
    const DocSyncResult r = co_await syncPrefDoc("profile_showcase", "profile_showcase_v1",
                                                 entryOf("profile_showcase"), cur);
    fold(r);
    if (r.applied) {
      if (hooks.profileThemePinned && hooks.profileThemePinned() && hooks.restoreProfileTheme) {
        // Started as a task of its own, so the pass does not wait for the theme; its failure is
        // dropped.
        tasks_.spawn([](std::function<kit::Task<void>()> fn) -> kit::Task<void> {
          try {
            co_await fn();
          } catch (...) {
          }
        }(hooks.restoreProfileTheme));
      }
      bumpQuietly(profileRevision());
    }
  }
  if (!cur()) co_return;
  {
    const DocSyncResult r =
        co_await syncPrefDoc("tiles_layout", "tiles_layout_v1", entryOf("tiles_layout"), cur);
    fold(r);
    // Importing the preference only wrote the setting, so the stored layout is read back and
    // handed to the hook before the screens are told.
    if (r.applied && cur() && hooks.applyTilesLayoutJson) {
      const std::string text = co_await getKey("tiles_layout_v1");
      co_await runWithoutSync(hooks.applyTilesLayoutJson(text));
      Suppress s(*this);
      bump(libraryRevision());
      bump(favouritesRevision());
      bump(profileRevision());
    }
  }
  if (!cur()) co_return;
  {
    const DocSyncResult r = co_await syncStatsDoc(entryOf("settings"), cur);
    fold(r);
    if (r.applied) {
      Suppress s(*this);
      bump(listenStatsRevision());
      bump(profileRevision());
      pass.applied = true;
    }
  }
  if (!cur()) co_return;
  // By now the documents handled above have been taken out of `docs`, apart from "followed"; the
  // device's own download entry is looked up in what is left.
  const bool downloadsSynced = co_await syncDownloadsDoc(docs, cur, generation);
  if (!downloadsSynced) pass.allOk = false;
  if (!cur()) co_return;
  // Reached by a pass that got through all documents under one session, even if some of them were
  // not brought in step.
  confirmedOwnerUser_ = userId;
  bool firstPassDone = false;
  if (pendingFirstPassUser_ == userId) {
    pendingFirstPassUser_.reset();
    firstPassDone = true;
  }
  lastSyncTime.set(std::chrono::system_clock::now());
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  co_await setKey("sync_last", std::to_string(ms));
  if (firstPassDone) bumpQuietly(profileRevision());
  // The flag goes only when nothing is left to send. If the counter was 4 at the start and an edit
  // made it 5, that edit may have missed its document's turn, so the flag stays for the next pass.
  if (pass.allOk && !rerunRequested_ && dirtyCounter_ == pass.dirtyAtStart && cur()) {
    writeSyncDirtyFlag(false);
    co_await dirtyWritesDone();
  }
}

}  // namespace zevo::ui
