// The stored listening history as the quick search reads it.
#include "ui/shell/search/listen_history_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zevo::ui {
namespace {

// Bad entries are skipped one by one and the rest of the list survives. A null or absent artwork
// is accepted, but a number there drops the entry. Placeholder titles and the artist "YouTube" are
// dropped even with spaces around them, as are blank or missing titles, a missing id and a numeric
// source.
TEST(ParseListenHistory, KeepsUsableEntriesInOrder) {
  const std::string stored = R"([
    {"s":"youtube","i":"a1","t":"Nightcall","a":"Kavinsky","w":"https://i.test/a.jpg","d":258.5,"at":3},
    {"s":"soundcloud","i":"b2","t":"Night Drive","a":"Neon Rider","w":null,"d":0,"at":2},
    {"s":"soundcloud","i":"c3","t":"No Artwork Key","a":"X"},
    {"s":"youtube","i":"p1","t":"  Скачанный трек ","a":"X"},
    {"s":"youtube","i":"p2","t":"Downloaded Track","a":"X"},
    {"s":"youtube","i":"p3","t":"Song","a":" YouTube "},
    {"s":"youtube","i":"p4","t":"   ","a":"X"},
    {"s":"youtube","i":"p5","a":"X"},
    {"s":7,"i":"bad1","t":"Wrong source type","a":"X"},
    {"s":"youtube","t":"No id","a":"X"},
    {"s":"youtube","i":"bad3","t":"Wrong artwork type","a":"X","w":5},
    "not an object", 12, null,
    {"s":"youtube","i":"deep","t":"Nested","a":"X","x":{"y":{"z":[1,[2,[3]]]}}}
  ])";
  const auto entries = parseListenHistory(stored);
  std::vector<std::string> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "b2", "c3", "deep"}));
  // Stops here on a short list, before the indexing below would read past its end.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0], (ListenHistoryEntry{"youtube", "a1", "Nightcall", "Kavinsky",
                                            "https://i.test/a.jpg", 258.5}));
  EXPECT_EQ(entries[1].artwork, std::nullopt);
}

// A cut-off array such as "[1,2" gives nothing rather than its readable part, and "\"[]\"" is
// valid JSON but a string, not an array.
TEST(ParseListenHistory, AnythingButAnArrayGivesNothing) {
  for (const char* text :
       {"", "{}", "{\"s\":\"youtube\"}", "[", "null", "\"[]\"", "[1,2", "not json"})
    EXPECT_TRUE(parseListenHistory(text).empty()) << text;
  // Very deep nesting is neither a crash nor an entry.
  EXPECT_TRUE(parseListenHistory(std::string(100000, '[') + std::string(100000, ']')).empty());
}

}  // namespace
}  // namespace zevo::ui
