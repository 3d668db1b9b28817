// Sync documents cut short, mixed with junk, all junk or larger than their
// kind can need: an import refuses them whole with an error that names the
// fault and changes nothing; a merge leaves their undecodable lines out, so
// a cut copy never takes the place of a complete line.
#include <gtest/gtest.h>

#include <cmath>

#include "core/src/api/bodies.h"
#include "core/src/api/library/codecs.h"
#include "core/src/api/library/sync_documents.h"
#include "core/src/api/library/tests/library_fixture.h"

namespace zevo::core::api {
namespace {

using lists::testing::OpenLibrary;

std::string line(const std::string& id, const std::string& title = "T") {
  return lists::encode_track_line(Track{"youtube", id, title, "A", std::nullopt, 60, ""});
}

// Builds a playlist line of four parts divided by \x1e: the id, the name and two tracks. With id
// p1 the name is "Name p1".
std::string playlist(const std::string& id, const std::string& a, const std::string& b) {
  return id + "\x1eName " + id + "\x1e" + line(a) + "\x1e" + line(b);
}

// A failed export is recorded here and gives an empty text, so the caller goes on to its own
// comparison instead of reading a result without a value.
std::string exported(const std::string& kind) {
  auto r = sync_export(kind);
  EXPECT_TRUE(r) << kind;
  return r ? *r : std::string();
}

// A failed merge gives an empty text and records nothing itself: it shows when the caller compares
// the answer with a non-empty document.
std::string merged(const std::string& kind, const std::string& local, const std::string& remote) {
  auto r = sync_merge(kind, local, remote);
  return r ? *r : std::string();
}

std::string half(const std::string& text) {
  return text.substr(0, text.size() / 2);
}

const std::string kJunk =
    "<html><body>502 Bad Gateway</body></html>\n\xef\xbf\xbd\xef\xbf\xbd garbled";

struct Fault {
  std::string name, document, error;
};

// The documents for one run over a kind: whole is imported, each of the faults must then leave it
// as it was, fewer must replace it, and older has only to be accepted.
struct KindCase {
  std::string kind;
  std::string whole;  // three entries, stored first
  std::string fewer;  // a whole document of one entry
  // Stored forms an older client sends: empty lines, CR LF line ends, a
  // duration of NaN, a playlist without tracks, an empty entry.
  std::string older;
  std::vector<Fault> faults;
};

std::vector<KindCase> cases() {
  const std::string fav = line("a") + "\n" + line("b") + "\n" + line("c");
  // The cut case keeps p1 and half of p2. With L for the length of one track line, the p2 line has
  // 11 bytes before its first track and 12 + 2L in all, so half is 6 + L and the cut falls five
  // bytes before the end of that track.
  const std::string pls =
      playlist("p1", "a", "b") + "\n" + playlist("p2", "c", "d") + "\n" + playlist("p3", "e", "f");
  const std::string fol =
      "youtube\x1f"
      "One\x1fhttps://a/1.jpg\nyoutube\x1fTwo\x1f\nsoundcloud\x1fThree\x1f\n";
  const std::string stats = "12\n3600\nOne\t5\nTwo\t4\nThree\t3";
  // As long as the whole cap by itself, so the few bytes put around it take a document over the
  // limit although its lines have the usual form.
  const std::string big(lists::kListDocumentCap, 'x');
  return {
      {"favorites",
       fav,
       line("b"),
       line("a") + "\r\n\r\n" +
           lists::encode_track_line(Track{"soundcloud", "7", "S", "", std::nullopt, NAN, ""}) +
           "\n",
       {{"cut", line("a") + "\n" + half(line("b")),
         "sync document \"favorites\": line 2 is not a track line"},
        {"cut in the duration", line("a") + "\n" + line("b").substr(0, line("b").size() - 2),
         "sync document \"favorites\": line 2 is not a track line"},
        {"mixed", kJunk + "\n" + line("a"),
         "sync document \"favorites\": line 1 is not a track line"},
        {"junk", kJunk, "sync document \"favorites\": line 1 is not a track line"}}},
      {"playlists",
       pls,
       playlist("p2", "c", "d"),
       "p1\x1e"
       "Empty\np2\x1eOne\x1e" +
           line("a") + "\r\n",
       {{"cut", pls.substr(0, pls.find('\n') + 1 + playlist("p2", "c", "d").size() / 2),
         "sync document \"playlists\": line 2 is not a playlist line"},
        {"mixed", playlist("p1", "a", "b") + "\n" + kJunk,
         "sync document \"playlists\": line 2 is not a playlist line"},
        {"junk", kJunk, "sync document \"playlists\": line 1 is not a playlist line"}}},
      {"followed",
       fol,
       "youtube\x1fTwo\x1f\n",
       "youtube\x1fNo avatar\n\n",
       {{"cut", "youtube\x1fOne\x1fhttps://a/1.jpg\nyout",
         "sync document \"followed\": line 2 is not an artist line"},
        {"mixed", kJunk + "\nyoutube\x1fTwo\x1f\n",
         "sync document \"followed\": line 1 is not an artist line"},
        {"oversized", "youtube\x1f" + big + "\x1f\n",
         "sync document \"followed\" is larger than 1024 KB"}}},
      {"nope",
       "youtube:a\nyoutube:b\nsoundcloud:3",
       "youtube:b",
       "\nyoutube:a",
       {{"cut", "youtube:a\nyout", "sync document \"nope\": line 2 is not a track key"},
        {"junk", kJunk, "sync document \"nope\": line 1 is not a track key"}}},
      {"stats",
       stats,
       "1\n60\nTwo\t1",
       "+3\ninf\n\tweird\t2\n",
       {{"cut", stats.substr(0, stats.size() - 4),
         "sync document \"stats\": line 5 is not an artist and a count"},
        {"cut after the listens", "12",
         "sync document \"stats\": line 2 is not a number of seconds"},
        {"mixed", "12\n3600\nOne\t5\n" + kJunk,
         "sync document \"stats\": line 4 is not an artist and a count"},
        {"junk", kJunk, "sync document \"stats\": line 1 is not a number of listens"},
        {"count past 32 bits", "12\n3600\nOne\t4294967296",
         "sync document \"stats\": line 3 is not an artist and a count"},
        {"oversized", "12\n3600\n" + big + "\t1",
         "sync document \"stats\" is larger than 1024 KB"}}},
      {"history",
       "first\nsecond\nthird",
       "second",
       "\r\nold\r\n",
       {{"oversized", std::string(lists::kHistoryDocumentCap + 1, 'q'),
         "sync document \"history\" is larger than 256 KB"}}},
  };
}

class SyncFaults : public OpenLibrary {};

// The kinds share the one library of this test, so each stores its own complete document before
// its faulty ones are tried. A failed ASSERT ends the whole test, the kinds still to come
// included.
TEST_F(SyncFaults, FaultyDocumentsAreRefusedWholeAndWholeOnesApplied) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(sync_import(c.kind, c.whole));
    const std::string before = exported(c.kind);
    for (const auto& f : c.faults) {
      auto r = sync_import(c.kind, f.document);
      ASSERT_FALSE(r) << f.name;
      EXPECT_EQ(r.error().report(), f.error) << f.name;
      EXPECT_EQ(exported(c.kind), before) << f.name;
    }
    // A document that decodes fully is the service's copy, however short.
    ASSERT_TRUE(sync_import(c.kind, c.fewer));
    EXPECT_EQ(exported(c.kind), c.fewer);
    // Acceptance alone is checked here, since these texts are not in the form an export gives,
    // unlike fewer above.
    EXPECT_TRUE(sync_import(c.kind, c.older));
  }
}

// Values stored before imports were checked (an old version took the
// service's junk as it stood): the export leaves out what does not decode.
TEST_F(SyncFaults, StoresFilledBeforeImportsWereCheckedExportWhatDecodes) {
  // The key names the stored value, the kind the document made from it. The search line of 300 KB
  // is above the 256 KB limit for history, so "kept" is all that remains of that row.
  struct Case {
    std::string key, kind, stored, exported;
  } const table[] = {
      {"followed_artists_v1", "followed", kJunk + "\nyoutube\x1fKept\x1f\n", "youtube\x1fKept\x1f"},
      {"app_not_interested_v1", "nope", "youtube:a\n" + kJunk, "youtube:a"},
      {"app_search_history_v1", "history", std::string(300 * 1024, 'q') + "\nkept", "kept"},
      {"app_listens_v1", "stats", "4\n100\nOne\t2\n" + kJunk, "4\n100\nOne\t2"},
  };
  for (const auto& c : table) {
    // Written straight under the key, past the checks of sync_import, which would refuse these
    // texts.
    store(c.key, c.stored);
    EXPECT_EQ(exported(c.kind), c.exported) << c.kind;
    // The export filters its answer only: the stored text stays as it was, junk included.
    EXPECT_EQ(stored(c.key), std::optional<std::string>(c.stored)) << c.kind;
  }
}

// In the stats row the larger number wins line by line: 3 and 5 listens give 5, 100 and 50 seconds
// give 100. One keeps its 2 plays because "junk" is no count, and Two comes from the remote side
// alone.
TEST(SyncFaultsMerge, UndecodableLinesNeverReplaceOrJoinWholeOnes) {
  struct Case {
    std::string kind, local, remote, merged;
  } const table[] = {
      // The service holds a cut copy of a local favourite, and junk.
      {"favorites", line("a") + "\n" + line("l"), line("r") + "\n" + half(line("a")) + "\n" + kJunk,
       line("r") + "\n" + line("a") + "\n" + line("l")},
      {"followed", "youtube\x1fX\x1fhttps://a/x.jpg", "yout\n" + kJunk + "\nyoutube\x1fY\x1f",
       "youtube\x1fY\x1f\nyoutube\x1fX\x1fhttps://a/x.jpg"},
      {"nope", "youtube:a", kJunk + "\nyoutube:b", "youtube:b\nyoutube:a"},
      // A cut track of a playlist both sides hold: the local copy is kept.
      {"playlists", playlist("p1", "a", "b"),
       "p1\x1eTheirs\x1e" + line("a") + "\x1e" + half(line("b")),
       "p1\x1eTheirs\x1e" + line("a") + "\x1e" + line("b")},
      // A garbled count is no entry of 0 plays.
      {"stats", "3\n100\nOne\t2", "5\n50\nOne\tjunk\nTwo\t4\n" + kJunk, "5\n100\nOne\t2\nTwo\t4"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(merged(c.kind, c.local, c.remote), c.merged) << c.kind;
    EXPECT_EQ(lists::document_fault(c.kind, c.merged), std::nullopt) << c.kind;
  }
}

TEST(SyncFaultsMerge, MergesStayWithinTheSizeTheirKindCanNeed) {
  const std::string query(100 * 1024, 'q');
  // Two lines of 102401 bytes and the line end between them make 204803 bytes, below the 262144 of
  // the history limit. The remote long query would bring this to 307205 and is left out, while
  // "short" after it still fits: the merge skips what is too large and goes on.
  const std::string local = query + "1\n" + query + "2";
  const std::string remote = query + "3\nshort";
  const std::string history = merged("history", local, remote);
  EXPECT_EQ(history, local + "\nshort");
  // One such artist line takes about 600 KB, so two exceed the limit of 1024 KB. The remote one is
  // placed first and stays; the local one is dropped.
  const std::string artist = "youtube\x1f" + std::string(600 * 1024, 'a');
  const std::string followed = merged("followed", artist + "1\x1f",
                                      artist +
                                          "2\x1f\nyoutube\x1f"
                                          "B\x1f");
  EXPECT_EQ(followed, artist +
                          "2\x1f\nyoutube\x1f"
                          "B\x1f");
  for (const auto& [kind, doc] : {std::pair{"history", history}, std::pair{"followed", followed}})
    EXPECT_EQ(lists::document_fault(kind, doc), std::nullopt) << kind;
}

}  // namespace
}  // namespace zevo::core::api
