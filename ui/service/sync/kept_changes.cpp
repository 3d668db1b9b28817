// The changes a refused session leaves unconfirmed: when the service ends a
// session (a 401) the device still forgets the account's data, but what the
// service never confirmed (a document whose local text differs from its
// base) waits in a private file. The same account's next sign-in puts it
// back with its base, so the first pass merges and sends it like any local
// change; any other sign-in, and every other reset, drops it unread.
#include <fmt/format.h>

#include <filesystem>

#include "toolkit/async/blocking.h"
#include "toolkit/plugins/app_dirs.h"
#include "ui/base/app_revisions.h"
#include "ui/base/settings_store.h"
#include "ui/service/api_client.h"
#include "ui/service/private_write.h"
#include "ui/service/sync/serial_tasks.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kKeptVersion = 1;
// These names do double duty: the core exports and imports by them, and they complete the
// "sync_base_" and "sync_rev_" keys.
const char* const kKeptCoreDocs[] = {"favorites", "playlists", "stats",
                                     "history",   "nope",      "followed"};
// Ties a document's name to the settings key of its local text. "tiles_layout" lives under
// "tiles_layout_v1", while its base is under "sync_base_tiles_layout".
struct PrefDoc {
  const char* doc;
  const char* key;
};
constexpr PrefDoc kKeptPrefDocs[] = {{"profile_privacy", "profile_privacy_v1"},
                                     {"profile_showcase", "profile_showcase_v1"},
                                     {"tiles_layout", "tiles_layout_v1"}};

bool isCoreDoc(const std::string& doc) {
  for (const char* d : kKeptCoreDocs)
    if (doc == d) return true;
  return false;
}

const PrefDoc* prefDocOf(const std::string& doc) {
  for (const auto& p : kKeptPrefDocs)
    if (doc == p.doc) return &p;
  return nullptr;
}

// The whole text has to be the number: "12" gives 12, while "12x" stops after two of three
// characters and gives 0. Empty or out-of-range text makes stoll throw and gives 0 as well.
long long revOf(const std::string& text) {
  try {
    std::size_t used = 0;
    const long long v = std::stoll(text, &used);
    return used == text.size() ? v : 0;
  } catch (...) {
    return 0;
  }
}

// The kept file's content when it is one of ours, for an account.
struct Kept {
  long long user = 0;
  Json docs;  // name -> {"local", "base", "rev"}
};
std::optional<Kept> keptOf(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  // Parsing runs without exceptions: garbled text becomes a discarded value, which is not an
  // object and is turned away here.
  if (!j.is_object() || j.value("v", 0) != kKeptVersion) return std::nullopt;
  auto user = j.find("user");
  auto docs = j.find("docs");
  if (user == j.end() || !user->is_number_integer() || docs == j.end() || !docs->is_object())
    return std::nullopt;
  Kept k{user->get<long long>(), Json::object()};
  for (auto it = docs->begin(); it != docs->end(); ++it) {
    const Json& e = *it;
    // A malformed entry is skipped by itself and the others are still used. restoreKeptChanges
    // reads these three members without testing them again, so it depends on this check.
    if (!e.is_object() || !e.contains("local") || !e["local"].is_string() ||
        !e.contains("base") || !e["base"].is_string() || !e.contains("rev") ||
        !e["rev"].is_number_integer())
      continue;
    // Unknown names must not get through: restoreKeptChanges takes any name that is neither a core
    // nor a preference document for "settings".
    if (!isCoreDoc(it.key()) && !prefDocOf(it.key()) && it.key() != "settings") continue;
    k.docs[it.key()] = std::move(*it);
  }
  if (k.user < 1) return std::nullopt;
  return k;
}

}  // namespace

fs::path SyncService::keptFile() const {
  if (!keptChangesFile.empty()) return keptChangesFile;
  return kit::AppDirs::support() / "sync_kept" / "changes.json";
}

kit::Task<void> SyncService::onLoggedOut(SignOutCause cause) {
  // Keeping and resetting are one task of the chain, so no other account work runs between them.
  // The keeping has to end first, because it reads the documents and bases the reset is there to
  // clear.
  auto signOut = [this, cause]() -> kit::Task<void> {
    if (cause == SignOutCause::refused) co_await keepUnconfirmedChanges();
    co_await resetLocalUserData();
  };
  co_await runSerially(std::move(signOut));
}

kit::Task<void> SyncService::keepUnconfirmedChanges() {
  try {
    const long long user = api_.currentUserId();
    const std::string ownerKey = co_await getKey("sync_owner_account_id_v1");
    // An empty owner key is accepted. For user 7, an owner of "7" or none goes on, while "8" drops
    // the file.
    const std::string owner(text::trim(ownerKey));
    // Data of another account than the one signed out is not its to keep.
    if (user < 1 || (!owner.empty() && owner != std::to_string(user))) {
      co_await dropKeptChanges();
      co_return;
    }
    Json docs = Json::object();
    // Only a document that differs from its base is recorded. Base and revision travel with it, so
    // a later pass can still tell what changed here from what changed on the service.
    auto keep = [&docs](const std::string& doc, std::string local, std::string base,
                        std::string rev) {
      if (local == base) return;
      docs[doc] = Json{{"local", std::move(local)}, {"base", std::move(base)}, {"rev", revOf(rev)}};
    };
    for (const char* doc : kKeptCoreDocs) {
      std::string local = co_await core_.exportDoc(doc);
      std::string base = co_await getKey(std::string("sync_base_") + doc);
      std::string rev = co_await getKey(std::string("sync_rev_") + doc);
      keep(doc, std::move(local), std::move(base), std::move(rev));
    }
    for (const auto& p : kKeptPrefDocs) {
      std::string local = co_await getKey(p.key);
      if (local.empty()) continue;  // an empty preference is never sent
      std::string base = co_await getKey(std::string("sync_base_") + p.doc);
      std::string rev = co_await getKey(std::string("sync_rev_") + p.doc);
      keep(p.doc, std::move(local), std::move(base), std::move(rev));
    }
    {
      // This document has no settings key of its own; its text is put together from the listening
      // preferences.
      std::string local = co_await buildStatsDoc(settings_);
      std::string base = co_await getKey("sync_base_settings");
      std::string rev = co_await getKey("sync_rev_settings");
      if (!local.empty()) keep("settings", std::move(local), std::move(base), std::move(rev));
    }
    // With nothing unconfirmed now, a file from an earlier sign-out would bring back outdated
    // text, so it goes too.
    if (docs.empty()) {
      co_await dropKeptChanges();
      co_return;
    }
    Json kept{{"v", kKeptVersion}, {"user", user}, {"docs", std::move(docs)}};
    const fs::path file = keptFile();
    // The path and the content are owned by the lambda, which does its work through run_blocking.
    // Invalid UTF-8 is replaced while dumping; a strict dump would throw and lose all the
    // documents over one bad byte.
    auto write = [file, kept = std::move(kept)] {
      const std::string text = kept.dump(-1, ' ', false, Json::error_handler_t::replace);
      ensurePrivateDir(file.parent_path());
      fs::path temp = file;
      // The suffix is added to the full name, giving "changes.json.tmp" in the same directory for
      // the default path.
      temp += ".tmp";
      std::error_code ignored;
      fs::remove(temp, ignored);  // a write cut short earlier
      writeFileVia(file, temp, text);
    };
    co_await kit::run_blocking(std::move(write));
    // Set only after the write came through; from then on dropKeptChangesUnlessHeld leaves the
    // file alone.
    keptHeld_ = true;
    logLine(fmt::format("[sync] session refused: unconfirmed changes of account {} kept", user));
  } catch (...) {
    // The failure stops here, so the reset that follows in onLoggedOut still takes place.
    logLine("[sync] unconfirmed changes not kept: " +
            text::failureText(std::current_exception()));
  }
}

// Gives the documents only to the account that left them. A missing, unreadable or foreign file
// gives none, and the file itself is left where it is.
kit::Task<std::optional<Json>> SyncService::readKeptChanges(long long userId) {
  const fs::path file = keptFile();
  try {
    auto read = [file, userId]() -> std::optional<Json> {
      std::error_code ec;
      if (!fs::exists(file, ec)) return std::nullopt;
      std::optional<Kept> kept = keptOf(readWholeFile(file));
      if (!kept || kept->user != userId) return std::nullopt;
      return std::move(kept->docs);
    };
    co_return co_await kit::run_blocking(std::move(read));
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<void> SyncService::dropKeptChanges() {
  const fs::path file = keptFile();
  try {
    auto remove = [file] {
      std::error_code ignored;
      fs::remove(file, ignored);
    };
    co_await kit::run_blocking(std::move(remove));
  } catch (...) {
  }
}

kit::Task<void> SyncService::dropKeptChangesUnlessHeld() {
  if (!keptHeld_) co_await dropKeptChanges();
}

// Puts each kept text back together with its old base. The text then differs from the base, which
// is how the next pass recognises a local change. Documents are handled one by one, so a failing
// one is logged and the rest still go through.
kit::Task<void> SyncService::restoreKeptChanges(long long userId, Json docs) {
  auto quietly = [](kit::Task<void> t) -> kit::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
    }
  };
  int restored = 0;
  for (auto it = docs.begin(); it != docs.end(); ++it) {
    const std::string doc = it.key();
    std::string local = (*it)["local"].get<std::string>();
    const std::string base = (*it)["base"].get<std::string>();
    const long long rev = (*it)["rev"].get<long long>();
    try {
      if (isCoreDoc(doc)) {
        // Whatever was done here while signed out is merged in, not
        // replaced.
        const std::string now = co_await core_.exportDoc(doc);
        // Equal texts need no merge, and an empty export has nothing to add; in both cases the
        // kept text is imported as it is.
        if (!now.empty() && now != local) local = co_await core_.mergeDoc(doc, local, now);
        co_await runWithoutSync(core_.importDoc(doc, local));
      } else if (const PrefDoc* p = prefDocOf(doc)) {
        const std::string now = co_await getKey(p->key);
        // Skips the base as well, and the document is not counted as restored.
        if (!now.empty()) continue;  // set again since: that one is newer
        co_await runWithoutSync(setKey(p->key, local));
        if (doc == "tiles_layout" && hooks.applyTilesLayoutJson)
          co_await runWithoutSync(hooks.applyTilesLayoutJson(local));
      } else {
        // The listening data is merged with what was gathered since, through the hook when it is
        // set and the built-in merge otherwise.
        const std::string now = co_await buildStatsDoc(settings_);
        if (!now.empty() && now != local)
          local = hooks.mergeListeningStats ? hooks.mergeListeningStats(local, now)
                                            : mergeListeningStatsFallback(local, now);
        kit::Task<void> apply = hooks.applyListeningStats ? hooks.applyListeningStats(local)
                                                          : applyStatsDoc(settings_, local);
        co_await runWithoutSync(std::move(apply));
      }
      // Saved after the text is in place. A failure to save the base is swallowed, and the
      // document still counts as restored.
      co_await quietly(saveBase(doc, base, rev));
      ++restored;
    } catch (...) {
      logLine("[sync] kept " + doc + " not restored: " +
              text::failureText(std::current_exception()));
    }
  }
  if (restored == 0) co_return;
  logLine(fmt::format("[sync] {} kept documents of account {} restored", restored, userId));
  // runPassBody clears the dirty flag only when this counter has not moved since the pass began,
  // so a pass already under way cannot clear the flag set here.
  ++dirtyCounter_;
  writeSyncDirtyFlag(true);
  Suppress s(*this);
  bump(favouritesRevision());
  bump(libraryRevision());
  bump(profileRevision());
  bump(listenStatsRevision());
}

}  // namespace zevo::ui
