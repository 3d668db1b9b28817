// A broken or hostile service's copy of each synced document, against the
// real core and the fake service: cut, mixed with junk, all junk or larger
// than its kind can need, it fails the pass with an error that names it,
// changes nothing here and is never merged and sent back; a whole copy with
// fewer entries is the service's word and is taken.
#include <sstream>

#include "ui/service/sync/tests/sync_fixture.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;
using zevo::test::pump_until;
using zevo::test::Reply;

const std::string kJunk = "<html><body>502 Bad Gateway</body></html>\n\xef\xbf\xbd garbled";

std::string line(const std::string& id) {
  return "youtube\x1f" + id + "\x1fTitle " + id +
         "\x1f"
         "Artist\x1f\x1f"
         "180";
}
std::string playlist(const std::string& id, const std::string& a, const std::string& b) {
  return id + "\x1eList " + id + "\x1e" + line(a) + "\x1e" + line(b);
}

struct Fault {
  std::string name, document;
};

struct KindCase {
  std::string kind;
  std::string whole;   // three entries, here and on the service
  std::string edited;  // a local edit made after the refusal
  std::string fewer;   // a whole copy of one entry
  std::vector<Fault> faults;
};

std::vector<KindCase> cases() {
  const std::string big(1024 * 1024, 'x');
  std::string junkLines;
  while (junkLines.size() < 2500 * 1024)
    junkLines += "<div class=\"error\">upstream timed out</div>\n";
  const std::string fav = line("a") + "\n" + line("b") + "\n" + line("c");
  const std::string pls =
      playlist("p1", "a", "b") + "\n" + playlist("p2", "c", "d") + "\n" + playlist("p3", "e", "f");
  const std::string fol = "youtube\x1fOne\x1f\nyoutube\x1fTwo\x1f\nyoutube\x1fThree\x1f\n";
  return {
      {"favorites",
       fav,
       fav + "\n" + line("new"),
       line("b"),
       {{"cut", line("a") + "\n" + line("b").substr(0, 14)},
        {"mixed", kJunk + "\n" + line("a") + "\n" + kJunk},
        {"5 MB of junk lines around a whole one", junkLines + line("a") + "\n" + junkLines},
        {"junk", kJunk}}},
      {"playlists",
       pls,
       pls + "\n" + playlist("p4", "g", "h"),
       playlist("p2", "c", "d"),
       {{"cut", pls.substr(0, pls.find('\n') + 20)},
        {"mixed", playlist("p1", "a", "b") + "\n" + kJunk},
        {"junk", kJunk}}},
      {"followed",
       fol,
       fol + "youtube\x1fNew\x1f\n",
       "youtube\x1fTwo\x1f\n",
       {{"cut", "youtube\x1fOne\x1f\nyou"},
        {"mixed", kJunk + "\nyoutube\x1fOne\x1f\n"},
        {"oversized", "youtube\x1f" + big + "\x1f\n"}}},
      {"nope",
       "youtube:a\nyoutube:b\nyoutube:c",
       "youtube:a\nyoutube:b\nyoutube:c\nyoutube:new",
       "youtube:b",
       {{"cut", "youtube:a\nyou"}, {"junk", kJunk}}},
      {"stats",
       "12\n3600\nOne\t5\nTwo\t4\nThree\t3",
       "13\n3700\nOne\t5\nTwo\t4\nThree\t3\nNew\t1",
       "1\n60\nTwo\t1",
       {{"cut", "12\n3600\nOne\t5\nTw"},
        {"mixed", "12\n3600\nOne\t5\n" + kJunk},
        {"junk", kJunk},
        {"oversized", "12\n3600\n" + big + "\t1"}}},
      {"history",
       "first\nsecond\nthird",
       "new\nfirst\nsecond\nthird",
       "second",
       {{"oversized", std::string(300 * 1024, 'q')}}},
  };
}

class HostileDocuments : public SyncTest {
 protected:
  // The error the pass failed with, "" when it succeeded.
  std::string failedPass() {
    try {
      pass();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  std::vector<std::string> putValues(const std::string& doc) {
    std::vector<std::string> out;
    for (const auto& r : fake_.requests_to("PUT", "/api/sync/" + doc))
      out.push_back(Json::parse(r.body)["value"].get<std::string>());
    return out;
  }
};

TEST_F(HostileDocuments, FaultyServiceCopiesChangeNothingAndWholeOnesAreTaken) {
  for (const auto& c : cases()) {
    {
      SCOPED_TRACE(c.kind + " fewer");
      freshUser();
      importDoc(c.kind, c.whole);
      pass();
      data_.set_doc(user_, c.kind, c.fewer);
      pass();
      EXPECT_EQ(exportDoc(c.kind), c.fewer);
      EXPECT_EQ(key("sync_base_" + c.kind), c.fewer);
      EXPECT_EQ(key("sync_rev_" + c.kind), "2");
    }
    for (const auto& f : c.faults) {
      SCOPED_TRACE(c.kind + " " + f.name);
      freshUser();
      importDoc(c.kind, c.whole);
      pass();
      const std::string before = exportDoc(c.kind);
      ASSERT_EQ(data_.doc(user_, c.kind)->value, before);
      // Only the service changed: its copy would be imported as it stands.
      data_.set_doc(user_, c.kind, f.document);
      fake_.clear_log();
      const std::string error = failedPass();
      EXPECT_NE(error.find("sync document \"" + c.kind + "\""), std::string::npos) << error;
      EXPECT_EQ(exportDoc(c.kind), before);
      EXPECT_EQ(key("sync_rev_" + c.kind), "1");
      // The next pass, asked for as a change of the service asks for it,
      // tries again, refuses again and says why.
      log_.clear();
      const int started = sync_->passesStarted();
      sync_->scheduleSync(0ms, false);
      ASSERT_TRUE(pump_until(
          [&] { return sync_->passesStarted() > started && !sync_->passRunning(); }, 20000));
      ASSERT_EQ(log_.size(), 1u);
      EXPECT_EQ(log_[0], "[sync] syncNow error: " + error);
      EXPECT_EQ(exportDoc(c.kind), before);
      EXPECT_TRUE(putValues(c.kind).empty());
      // A local edit merges with the service's copy: only what decodes of
      // it is kept, and the push is the core's own export.
      importDoc(c.kind, c.edited);
      EXPECT_EQ(failedPass(), "");
      const auto sent = putValues(c.kind);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], exportDoc(c.kind));
      EXPECT_EQ(sent[0].find("Bad Gateway"), std::string::npos);
      EXPECT_EQ(sent[0].find("xxxxxxxx"), std::string::npos);
      EXPECT_EQ(sent[0].find("qqqqqqqq"), std::string::npos);
      std::istringstream edited(c.edited);
      for (std::string entry; std::getline(edited, entry);)
        EXPECT_NE(sent[0].find(entry), std::string::npos) << entry << " missing from " << sent[0];
    }
  }
}

// The documents the UI keeps as JSON text: a cut or garbled copy is never
// stored over the local value.
TEST_F(HostileDocuments, AFaultyJsonDocumentIsNotStored) {
  struct Case {
    std::string doc, key, local, faulty;
  } const table[] = {
      {"profile_privacy", "profile_privacy_v1", R"({"hideStats":true,"hideFriends":false})",
       R"({"hideStats":tr)"},
      {"profile_privacy", "profile_privacy_v1", R"({"hideStats":true})", kJunk},
      {"profile_showcase", "profile_showcase_v1", R"(["youtube:a","youtube:b"])",
       R"(["youtube:a",{"x":1}])"},
      {"profile_showcase", "profile_showcase_v1", R"(["youtube:a"])", R"(["youtube:a","yout)"},
      {"tiles_layout", "tiles_layout_v1", R"({"order":["fav"],"view":"list"})", R"({"order":["fa)"},
      {"settings", "listen_log_v1", R"([{"t":1}])", R"({"v":1,"log":[{"t":1},{"t":2)"},
      {"settings", "listen_log_v1", R"([{"t":1}])", R"({"v":1,"log":"garbage"})"},
      {"settings", "listen_log_v1", R"([{"t":1}])", kJunk},
      {"profile_privacy", "profile_privacy_v1", R"({"hideStats":true})",
       R"({"hideStats":false,"pad":")" + std::string(70 * 1024, ' ') + R"("})"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.doc + " " + c.faulty);
    freshUser();
    setKey(c.key, c.local);
    pass();
    ASSERT_TRUE(data_.doc(user_, c.doc));
    const std::string stored = key(c.key);
    data_.set_doc(user_, c.doc, c.faulty);
    fake_.clear_log();
    const std::string error = failedPass();
    EXPECT_NE(error.find("sync document " + c.doc), std::string::npos) << error;
    EXPECT_EQ(key(c.key), stored);
    EXPECT_TRUE(putValues(c.doc).empty());
  }
}

// What an older version stored of the service's junk stays out of the
// next push: only what of it decodes goes back.
TEST_F(HostileDocuments, JunkStoredByAnOlderVersionIsNotPushed) {
  struct Case {
    std::string doc, key, stored, sent;
  } const table[] = {
      {"history", "app_search_history_v1", std::string(5 << 20, 'q') + "\nkept", "kept"},
      {"followed", "followed_artists_v1", kJunk + "\nyoutube\x1fKept\x1f\n", "youtube\x1fKept\x1f"},
      {"nope", "app_not_interested_v1", kJunk + "\nyoutube:kept", "youtube:kept"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.doc);
    freshUser();
    setKey(c.key, c.stored);
    EXPECT_EQ(failedPass(), "");
    const auto sent = putValues(c.doc);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.sent);
    EXPECT_EQ(key("sync_base_" + c.doc), c.sent);
  }
}

// A revision outside what a revision can be (a signed 64-bit integer), or a
// value that is not text, makes that document unreadable; read as 0 or as
// "nothing there" it would be pushed over or imported at every pass.
TEST_F(HostileDocuments, AnUnreadableRevisionOrValueFailsThePass) {
  const std::string answers[] = {
      R"({"docs":{"favorites":{"value":"","rev":1180591620717411303424}}})",  // 2^70
      R"({"docs":{"favorites":{"value":"","rev":9223372036854775808}}})",     // 2^63
      R"({"docs":{"favorites":{"value":"","rev":2.5}}})",
      R"({"docs":{"favorites":{"value":"","rev":"7"}}})",
      R"({"docs":{"favorites":{"value":42,"rev":7}}})",
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer);
    freshUser();
    addFavourite("kept");
    const std::string before = exportDoc("favorites");
    data_.queue("GET", "/api/sync", {Reply::json(answer)});
    fake_.clear_log();
    const std::string error = failedPass();
    EXPECT_NE(error.find("sync document favorites"), std::string::npos) << error;
    EXPECT_EQ(exportDoc("favorites"), before);
    EXPECT_EQ(key("sync_rev_favorites"), "0");
    EXPECT_TRUE(putValues("favorites").empty());
  }
  // The largest revision there is still reads.
  freshUser();
  data_.queue("GET", "/api/sync",
              {Reply::json(R"({"docs":{"favorites":{"value":"","rev":9223372036854775807}}})")});
  EXPECT_EQ(failedPass(), "");
  EXPECT_EQ(key("sync_rev_favorites"), "9223372036854775807");
}

// A refused push whose conflict carries an unreadable revision fails the
// pass instead of pushing again on revision 0.
TEST_F(HostileDocuments, AConflictWithAnUnreadableRevisionFailsThePass) {
  freshUser();
  importDoc("history", "mine");
  data_.queue(
      "PUT", "/api/sync/history",
      {Reply::json(R"({"error":"conflict","value":"theirs","rev":1180591620717411303424})", 409)});
  const std::string error = failedPass();
  EXPECT_NE(error.find("sync document history"), std::string::npos) << error;
  EXPECT_EQ(exportDoc("history"), "mine");
  EXPECT_EQ(fake_.requests_to("PUT", "/api/sync/history").size(), 1u);
}

}  // namespace
}  // namespace zevo::ui::testing
