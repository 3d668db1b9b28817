// A generated mix's page: its fill, reloads and store refreshes, the mix
// handed over mid-reload, play and pause, hearts and saving; the row's
// states and the meta line.
#include <gtest/gtest.h>

#include "ui/base/i18n/translate.h"
#include "ui/base/native/native_errors.h"
#include "ui/home/mix_page_model.h"
#include "ui/home/mix_track_row.h"
#include "ui/home/my_wave_card.h"
#include "ui/home/wave_settings_sheet.h"
#include "ui/wave/tests/builder_fixture.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;

// Ids are the prefix plus a zero-based index, so named("t", 3) gives t0, t1 and t2. Tests tell
// from the first id which load supplied the shown tracks.
std::vector<Track> named(const std::string& prefix, int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) out.push_back(waveTrack(prefix + std::to_string(i)));
  return out;
}

// The interface language is shared state, so the test sets it before each group of checks and
// leaves it at "ru", the language in which later tests compare their texts.
TEST(MixMeta, CountAndLengthJoined) {
  std::vector<Track> two(2, Track{"youtube", "x", "T", "A", std::nullopt, 60, ""});
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(mixMetaLine(two), "2 трека · 2 мин");
  // With no known length the separator goes too, not just the minutes; an empty mix gives no line
  // at all.
  two[0].duration_sec = two[1].duration_sec = 0;
  EXPECT_EQ(mixMetaLine(two), "2 трека");
  EXPECT_EQ(mixMetaLine({}), "");
  i18n::uiLanguage().set("en");
  // 5399 s is 89 min 59 s and must read as 1 h 30 min, so the length is rounded to the minute
  // rather than cut down.
  EXPECT_EQ(mixMetaLine({Track{"youtube", "x", "T", "A", std::nullopt, 5399, ""}}),
            "1 track · 1 h 30 min");
  i18n::uiLanguage().set("ru");
}

// Each row reads hovered, current, playing. Hovering a row always yields a button, and it is the
// pause button only if that row is the one sounding.
TEST(MixRow, LeadingBoxAndArtistLink) {
  struct Case {
    bool hovered, current, playing;
    MixRowLead want;
  } cases[] = {
      {false, false, false, MixRowLead::rank},     {false, true, true, MixRowLead::equaliser},
      {true, true, true, MixRowLead::pauseButton}, {false, true, false, MixRowLead::pausedGlyph},
      {true, true, false, MixRowLead::playButton}, {true, false, false, MixRowLead::playButton}};
  for (const auto& c : cases) EXPECT_EQ(mixRowLead(c.hovered, c.current, c.playing), c.want);
  // An artist made only of spaces counts as missing, so there is no link even with the second
  // argument true; a real name still needs that argument.
  Track blank{"youtube", "1", "T", "   ", std::nullopt, 0, ""};
  EXPECT_FALSE(mixRowArtistLinked(blank, true));
  blank.artist = "A";
  EXPECT_TRUE(mixRowArtistLinked(blank, true));
  EXPECT_FALSE(mixRowArtistLinked(blank, false));
}

// Wires the model's dependencies to fixture members. The lambdas capture `this` and read the flags
// when called, so a test can switch a failure on after the model has been built.
class MixPageTest : public WaveStarter {
 protected:
  MixPageTest() {
    deps_.builder = &builder_;
    deps_.player = [this] { return player_; };
    deps_.favoriteTracks = [this]() -> kit::Task<std::vector<Track>> {
      co_return core_.favourites;
    };
    deps_.toggleFavourite = [this](Track t) -> kit::Task<bool> {
      if (toggleFails_) throw std::runtime_error("library");
      co_return t.id != "x";
    };
    deps_.createPlaylist = [this](std::string name) -> kit::Task<core::Playlist> {
      saved_.push_back(name);
      co_return core::Playlist{"pl1", name, {}};
    };
    // A null addFailure_ means the add succeeds; otherwise the stored exception is thrown with its
    // own type, which the model needs to choose its notice.
    deps_.addTracksToPlaylist = [this](std::string, std::vector<Track>) -> kit::Task<void> {
      if (addFailure_) std::rethrow_exception(addFailure_);
      co_return;
    };
    deps_.notice = [this](const std::string& t, int) { notices_.push_back(t); };
  }
  // A mix whose loader answers `answer` after `after` (failing when asked).
  Mix mixOf(std::string key, std::vector<Track> tracks, std::vector<Track>* answer,
            kit::Duration after = 0ms) {
    Mix m;
    m.key = std::move(key);
    m.title = "Mix " + m.key;
    m.tracks = std::move(tracks);
    // `answer` is held by pointer and read only after the delay, so a test can change the vector
    // between loads, and it must outlive them. loads_ goes up before the wait, so it counts loads
    // begun, including ones that later fail.
    m.loadTracks = [this, answer, after]() -> kit::Task<std::vector<Track>> {
      ++loads_;
      if (after > 0ms) co_await kit::delay(after);
      if (loadFails_) throw std::runtime_error("load");
      co_return *answer;
    };
    m.nextBatch = []() -> kit::Task<std::vector<Track>> { co_return std::vector<Track>{}; };
    return m;
  }

  MixPageModel::Deps deps_;
  int loads_ = 0;
  bool loadFails_ = false, toggleFails_ = false;
  std::exception_ptr addFailure_;
  std::vector<std::string> saved_, notices_;
};

TEST_F(MixPageTest, FillingThenEmptyThenRetryClearsTheStoredCopy) {
  std::vector<Track> answer;
  // Stored under the key of the "daily" mix, so that the forced reload below has a copy to clear.
  core_.settings["wave_daily_mix_daily_v1"] = mixJson("2026-12-20", 2);
  MixPageModel m(deps_, mixOf("daily", {}, &answer, 200ms));
  m.start();
  EXPECT_TRUE(m.loading);  // filling
  EXPECT_TRUE(m.tracks.empty());
  // 300 ms takes the clock past the loader's 200 ms; the answer is still empty, so loading ends
  // with nothing to show.
  advance(300ms);
  EXPECT_FALSE(m.loading);  // empty
  EXPECT_EQ(loads_, 1);
  answer = named("a", 3);
  // Started rather than awaited, so the test itself can move the clock past the loader's delay
  // while the reload is under way.
  auto f = kit::start(m.reload(true));  // "Повторить"
  advance(300ms);
  EXPECT_TRUE(f.ready());
  EXPECT_EQ(core_.settings["wave_daily_mix_daily_v1"], "");
  EXPECT_EQ(m.tracks.size(), 3u);
  EXPECT_EQ(loads_, 2);
}

// Two reloads that bring nothing, one with an empty answer and one that throws: both must keep the
// two tracks on screen, and the failure must not leave loading set.
TEST_F(MixPageTest, EmptyOrFailingReloadsNeverClearShownTracks) {
  std::vector<Track> answer;
  MixPageModel m(deps_, mixOf("dejavu", named("s", 2), &answer));
  m.start();
  advance(10ms);
  ASSERT_EQ(m.tracks.size(), 2u);
  await(m.reload());
  EXPECT_EQ(m.tracks.size(), 2u);
  loadFails_ = true;
  await(m.reload());
  EXPECT_EQ(m.tracks.size(), 2u);
  EXPECT_FALSE(m.loading);
}

TEST_F(MixPageTest, AStaleMixIsRebuiltAndTheStoredTracksReplaceTheShownOnes) {
  std::vector<Track> answer;
  Mix mix = mixOf("fresh", named("old", 2), &answer);
  // The stale mark makes start() load even though there are tracks to show. The loader answers
  // with nothing, so old0 stays until new tracks are stored.
  mix.stale = true;
  MixPageModel m(deps_, mix);
  m.start();
  advance(10ms);
  EXPECT_EQ(loads_, 1);  // the background rebuild
  EXPECT_EQ(m.tracks.front().id, "old0");
  // Saving under the mix's own key is what the model reacts to: no reload is called here, yet the
  // three stored tracks take over.
  await(builder_.saveDailyMix("fresh", named("new", 3)));
  advance(10ms);
  ASSERT_EQ(m.tracks.size(), 3u);
  EXPECT_EQ(m.tracks.front().id, "new0");
}

// The first load would end at 1000 ms. The mix is swapped at 100 ms and its own load ends at 300
// ms, so the check at 400 ms sees quick0; at 1400 ms the old answer has come in and must have
// changed nothing.
TEST_F(MixPageTest, AnotherMixMidReloadDropsTheOldAnswerAndClearsLoading) {
  std::vector<Track> slow = named("slow", 2), quick = named("quick", 2);
  MixPageModel m(deps_, mixOf("daily", {}, &slow, 1s));
  m.start();
  advance(100ms);
  ASSERT_TRUE(m.loading);
  // The old reload still runs; the new mix's own load is not refused.
  m.setMix(mixOf("dejavu", {}, &quick, 200ms));
  advance(300ms);
  EXPECT_FALSE(m.loading);
  ASSERT_EQ(m.tracks.size(), 2u);
  EXPECT_EQ(m.tracks.front().id, "quick0");
  advance(1s);  // the old answer arrives and is dropped
  EXPECT_EQ(m.tracks.front().id, "quick0");
  EXPECT_FALSE(m.loading);
}

// One button with three outcomes: start from the first track, pause, resume. syncNowPlaying
// follows each press, so the model has taken in the player's state before the next one.
TEST_F(MixPageTest, HeaderButtonPausesResumesOrStartsTheMix) {
  std::vector<Track> answer;
  MixPageModel m(deps_, mixOf("daily", named("t", 3), &answer));
  m.start();
  advance(10ms);
  await(m.togglePlay());  // nothing of the mix plays: it starts at the first track
  m.syncNowPlaying();
  ASSERT_TRUE(controller_.currentTrack());
  EXPECT_EQ(controller_.currentTrack()->id, "t0");
  EXPECT_TRUE(controller_.waveMode());
  ASSERT_TRUE(m.isPlayingThisMix());
  await(m.togglePlay());
  m.syncNowPlaying();
  EXPECT_FALSE(controller_.activePlayer().playing());
  await(m.togglePlay());  // resumes without a restart
  m.syncNowPlaying();
  EXPECT_TRUE(controller_.activePlayer().playing());
  EXPECT_EQ(controller_.currentTrack()->id, "t0");
  // Rows are zero-based, so row 2 is t2; the jump happens although t0 of the same mix is playing.
  await(m.toggleRow(2));  // another row: plays from it
  EXPECT_EQ(controller_.currentTrack()->id, "t2");
}

TEST_F(MixPageTest, SavingNamesThePlaylistAfterTheMixAndThenOpensIt) {
  std::vector<Track> answer;
  MixPageModel m(deps_, mixOf("daily", named("t", 2), &answer));
  m.start();
  advance(10ms);
  // No open callback is needed on the first call, because an unsaved mix is saved, not opened.
  await(m.saveOrOpen({}));
  EXPECT_EQ(saved_, std::vector<std::string>{"Mix daily"});
  EXPECT_EQ(m.savedPlaylistId, "pl1");
  EXPECT_EQ(notices_, std::vector<std::string>{"Плейлист «Mix daily» сохранён в медиатеку"});
  std::string opened;
  // With an id remembered, the same call opens the playlist; saved_ staying at one entry proves
  // that no second one was created.
  await(m.saveOrOpen([&](const std::string& id) { opened = id; }));
  EXPECT_EQ(opened, "pl1");
  EXPECT_EQ(saved_.size(), 1u);
  answer = named("n", 1);
  // A forced reload brings other tracks, so the remembered playlist no longer matches the mix and
  // its id is forgotten.
  await(m.reload(true));
  EXPECT_FALSE(m.savedPlaylistId.has_value());
}

// A save the library refuses says why when the disk is full, and leaves the
// mix unsaved either way.
TEST_F(MixPageTest, ASaveTheLibraryRefusesSaysWhy) {
  // DiskFullError has a text of its own, and another exception falls back to the general one. The
  // message inside the exception is not shown.
  struct Case {
    std::exception_ptr failure;
    const char* said;
  } const cases[] = {
      {std::make_exception_ptr(native::DiskFullError("database or disk is full")),
       "Не хватает места на диске"},
      {std::make_exception_ptr(std::runtime_error("core gone")), "Не получилось сохранить"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<Track> answer;
    MixPageModel m(deps_, mixOf("daily", named("t", 2), &answer));
    m.start();
    advance(10ms);
    // Both rounds share one fixture, so without this the second round would also see the first
    // notice.
    notices_.clear();
    // Only the add fails; the fixture's createPlaylist still returns an id. savedPlaylistId must
    // stay empty all the same, and `saving` must be down again.
    addFailure_ = c.failure;
    await(m.saveOrOpen({}));
    EXPECT_EQ(notices_, std::vector<std::string>{c.said});
    EXPECT_FALSE(m.savedPlaylistId.has_value());
    EXPECT_FALSE(m.saving);
  }
}

}  // namespace
}  // namespace zevo::ui::testing

namespace zevo::ui::testing {
namespace {

// Checks both sides of each limit: 539 against 540 px and 29 against 30 tracks. A count of 45
// shows that the counter stops at 30/30 and the hint never asks for fewer than one more track.
TEST(WaveSettingsRules, LockHintCounterAndChipsPerLine) {
  EXPECT_EQ(moodChipsPerLine(539), 2);
  EXPECT_EQ(moodChipsPerLine(540), 3);
  struct Case {
    int count;
    bool warm, unlocked;
    const char* hint;
    const char* counter;
  } cases[] = {
      {0, false, false, "Послушайте ещё 30 треков, чтобы открыть выбор характера потока", "0/30"},
      {29, false, false, "Послушайте ещё 1 треков, чтобы открыть выбор характера потока", "29/30"},
      {30, false, true, "Послушайте ещё 1 треков, чтобы открыть выбор характера потока", "30/30"},
      {45, false, true, "Послушайте ещё 1 треков, чтобы открыть выбор характера потока", "30/30"},
      {3, true, true, "Послушайте ещё 27 треков, чтобы открыть выбор характера потока", "3/30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(waveCharacterUnlocked(c.warm, c.count), c.unlocked) << c.count;
    EXPECT_EQ(waveLockHint(c.count), c.hint) << c.count;
    EXPECT_EQ(waveLockCounter(c.count), c.counter) << c.count;
  }
  // Locked: "Всё" stays open, the others read the count and never show selected.
  EXPECT_FALSE(characterChipState(0, 2, false, 0).locked);
  // The value asked about is also the chosen one, yet a locked chip must not show as selected;
  // once unlocked, the same pair does.
  const WaveChipState locked = characterChipState(2, 2, false, 0);
  EXPECT_TRUE(locked.locked);
  EXPECT_FALSE(locked.selected);
  EXPECT_EQ(locked.description, "0 из 30 треков");
  EXPECT_TRUE(characterChipState(2, 2, true, 45).selected);
}

// Optional parts vanish with their separator: the streak when it is switched off or zero, the
// record when it is zero.
TEST(WaveSettingsRules, SummaryLineAndHiddenArtists) {
  EXPECT_EQ(waveSummaryLine(2, 0, true, 12), "Бодрое · Всё · серия 12");
  EXPECT_EQ(waveSummaryLine(2, 0, false, 12), "Бодрое · Всё");
  EXPECT_EQ(waveSummaryLine(0, 2, true, 0), "Любое · Незнакомое");
  EXPECT_EQ(hiddenArtistsSubtitle(0), "Исполнители, которых волна пропускает");
  EXPECT_EQ(hiddenArtistsSubtitle(3), "Скрыто исполнителей: 3");
  EXPECT_EQ(waveStreakTooltip(5, 0), "Серия треков подряд: 5");
  EXPECT_EQ(waveStreakTooltip(5, 9), "Серия треков подряд: 5 · Рекорд: 9");
}

}  // namespace
}  // namespace zevo::ui::testing
