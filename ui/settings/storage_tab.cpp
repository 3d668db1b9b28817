#include "ui/settings/storage_tab.h"

#include <cairo.h>
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "toolkit/plugins/package_info.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/core_api.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/downloads/downloads_screen.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/offline_store.h"
#include "ui/library/import_wizard.h"
#include "ui/service/api_exception.h"
#include "ui/service/service_context.h"
#include "ui/service/update/self_updater.h"
#include "ui/settings/feedback/support_card.h"
#include "ui/settings/settings_tabs.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/search/listen_history_reader.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/year_recap.h"
#include "ui/stats/year_review_page.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

std::optional<std::uint64_t> parseMegabytes(const std::optional<std::string>& s) {
  if (!s || s->empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
  if (ec != std::errc() || end != s->data() + s->size()) return std::nullopt;
  return v;
}

ViewPtr button(const SettingsPalette& p, std::string label, bool filled, bool enabled,
               std::function<void()> onTap) {
  return pillButton(
      p,
      {.label = std::move(label), .filled = filled, .enabled = enabled, .onTap = std::move(onTap)});
}

// The download's 6 px bar with rounded ends: the lit part from `from` to
// `to`, fractions of the width (clipped to the bar).
class ProgressPainter : public kit::Painter {
 public:
  ProgressPainter(double fraction, std::uint32_t colour, const kit::AnimationController* sweep)
      : f_(fraction), c_(colour), sweep_(sweep) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    const double r = std::min(3.0, size.height / 2);
    auto bar = [&](double from, double to) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, from + r, r, r, M_PI / 2, 3 * M_PI / 2);
      cairo_arc(cr, std::max(to - r, from + r), r, r, -M_PI / 2, M_PI / 2);
      cairo_close_path(cr);
      cairo_fill(cr);
    };
    cairo_save(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    bar(0, size.width);
    const kit::Color c = kit::Color::fromARGB(c_);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    if (sweep_) {
      // A third of the bar slides through it, entering at the left and
      // leaving at the right.
      const double t = sweep_->value();
      const double from = (t * 1.3 - 0.3) * size.width, to = from + 0.3 * size.width;
      cairo_rectangle(cr, 0, 0, size.width, size.height);
      cairo_clip(cr);
      bar(from, to);
    } else {
      bar(0, size.width * f_);
    }
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    const auto& o = static_cast<const ProgressPainter&>(old);
    return o.f_ != f_ || o.c_ != c_ || o.sweep_ != sweep_;
  }
  const kit::Listenable* repaint() const override { return sweep_; }

 private:
  double f_;
  std::uint32_t c_;
  const kit::AnimationController* sweep_;
};

// The bar of a download: the fraction, or, while it is exactly 0, the
// indeterminate sweep (every 1.4 s; still while animations are off).
class UpdateProgressBar : public kit::StatefulView {
 public:
  UpdateProgressBar(double f, std::uint32_t c) : fraction(f), colour(c) {}
  double fraction;
  std::uint32_t colour;
  class S : public kit::State<UpdateProgressBar> {
   public:
    void initState() override {
      sweep_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()),
                                                          std::chrono::milliseconds(1400));
    }
    void didChangeDependencies() override { follow(); }
    void didUpdateView(const UpdateProgressBar&) override { follow(); }
    void dispose() override { sweep_.reset(); }
    ViewPtr build(kit::BuildContext&) override {
      const bool indeterminate = view().fraction == 0;
      return kit::customPaint(
          std::make_shared<ProgressPainter>(view().fraction, view().colour,
                                            indeterminate ? sweep_.get() : nullptr),
          {0, 6});
    }

   private:
    void follow() {
      const bool run = view().fraction == 0 && !kit::mediaOf(context()).disableAnimations;
      if (!run) {
        sweep_->stop();
      } else if (!sweep_->isAnimating()) {
        sweep_->repeat();
      }
    }
    std::unique_ptr<kit::AnimationController> sweep_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

struct ConfirmText {
  const char* title;
  const char* message;
  const char* confirm;
};
constexpr ConfirmText kClearCache{"Очистить кэш аудио?",
                                  "Сохранённые фрагменты треков будут удалены.", "Очистить"};
constexpr ConfirmText kDeleteDownloads{"Удалить все скачанные треки?",
                                       "Офлайн-копии треков будут удалены с диска.", "Удалить"};
constexpr ConfirmText kClearListens{"Очистить историю прослушиваний?",
                                    "Локальный список недавно прослушанных треков будет очищен.",
                                    "Очистить"};
constexpr ConfirmText kClearSearch{"Очистить историю поиска?",
                                   "Все недавние поисковые запросы будут удалены.", "Очистить"};

class StorageTabView : public kit::StatefulView {
 public:
  StorageTabView(DesktopNavState* n, SettingsWriters w, StorageCalls c, bool h)
      : nav(n), writers(std::move(w)), calls(std::move(c)), highlight(h) {}
  DesktopNavState* nav;
  SettingsWriters writers;
  StorageCalls calls;
  bool highlight;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class StorageTabState : public kit::State<StorageTabView> {
 public:
  void initState() override {
    auto weak = weakThis<StorageTabState>();
    std::vector<const kit::Listenable*> sources;
    if (view().writers.prefs) {
      sources.push_back(&view().writers.prefs->audioCacheEnabled);
      sources.push_back(&view().writers.prefs->autoUpdateEnabled);
    }
    if (SelfUpdater* u = updater()) sources.push_back(u);
    merged_ = std::make_unique<kit::MergedListenable>(std::move(sources));
    sub_ = merged_->listen([weak] {
      if (auto s = weak.lock()) s->setState();
    });
    if (const kit::Listenable* listens = view().calls.listenHistoryChanged)
      listensSub_ = listens->listen([weak] {
        if (auto s = weak.lock(); s && s->mounted()) s->loadListenCount();
      });
    if (view().calls.versionText) version_ = view().calls.versionText();
    loadStats();
  }
  void dispose() override {
    sub_.cancel();
    listensSub_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    const SettingsWriters& w = view().writers;
    auto weak = weakThis<StorageTabState>();
    auto act = [weak](auto fn) {
      return [weak, fn] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };
    const std::string counting = translate("Подсчёт...");
    const bool cacheOn = w.prefs ? w.prefs->audioCacheEnabled.value() : true;

    kit::Children cache;
    cache.push_back(
        settingsRow(p, {.icon = glyphIcon("cached"),
                        .tint = p.primary,
                        .title = translate("Кэшировать прослушиваемые треки"),
                        .subtitle = translate("Ускоряет повторное воспроизведение"),
                        .trailing = kit::keyed(kit::Key("storage_cache_switch"),
                                               toggleSwitch(p, cacheOn, [weak](bool on) {
                                                 if (auto s = weak.lock())
                                                   s->setAudioCacheEnabled(on);
                                               }))}));
    std::vector<SelectorOption<std::uint64_t>> limits{
        {{}, "256 MB", 256}, {{}, "512 MB", 512}, {{}, "1 GB", 1024}, {{}, "2 GB", 2048}};
    cache.push_back(settingsRow(
        p, {.icon = glyphIcon("data_usage"),
            .tint = p.primary,
            .title = translate("Лимит кэша"),
            .subtitle = translate("Максимальный объём временных аудиофайлов"),
            .below = kit::keyed(kit::Key("storage_cache_limit"),
                                optionSelector<std::uint64_t>(p, cacheLimit_, std::move(limits),
                                                              [weak](const std::uint64_t& mb) {
                                                                if (auto s = weak.lock())
                                                                  s->setCacheLimit(mb);
                                                              }))}));
    cache.push_back(settingsRow(
        p, {.icon = glyphIcon("cleaning_services"),
            .tint = p.primary,
            .title = translate("Кэш аудио"),
            .subtitle = counting_ ? counting : formatStorageFigure(cacheFiles_, cacheMb_),
            .trailing = kit::keyed(kit::Key("storage_clear_cache"),
                                   button(p, translate("Очистить"), false, true,
                                          act([](StorageTabState& s) { s.clearAudioCache(); })))}));
    kit::WrapOptions wrapOpts;
    wrapOpts.spacing = 8;
    wrapOpts.runSpacing = 8;
    cache.push_back(settingsRow(
        p, {.icon = glyphIcon("download_done"),
            .tint = p.primary,
            .title = translate("Скачанные треки"),
            .subtitle = (counting_ ? counting : formatStorageFigure(downloadFiles_, downloadMb_)) +
                        " · Music/Zevo Music",
            .below = kit::wrap(
                {kit::keyed(kit::Key("storage_downloads_open"),
                            button(p, translate("Открыть"), false, true,
                                   act([](StorageTabState& s) { s.showDownloads(); }))),
                 kit::keyed(kit::Key("storage_downloads_folder"),
                            button(p, translate("Папка"), true, true,
                                   act([](StorageTabState& s) { s.openFolder(); }))),
                 kit::keyed(kit::Key("storage_downloads_delete"),
                            button(p, translate("Удалить всё"), false, true,
                                   act([](StorageTabState& s) { s.deleteAllDownloads(); })))},
                wrapOpts)}));

    kit::Children history;
    const std::string listened =
        std::to_string(listenCount_) + " " +
        std::string(i18n::plural(listenCount_, "трек", "трека", "треков", "track", "tracks"));
    if (const StorageCalls& calls = view().calls;
        calls.yearReviewShown && calls.yearReviewShown()) {
      const bool open = calls.yearReviewOpen && calls.yearReviewOpen();
      history.push_back(settingsRow(
          p, {.icon = glyphIcon("auto_awesome"),
              .tint = 0xFFFFD54F,
              .title = translate("Итоги года 2026"),
              .subtitle = open ? translate("Твои любимые треки, артисты и карточка 2026 года")
                               : translate("Предпросмотр итогов года (откроется всем 31 декабря)"),
              .trailing = kit::keyed(
                  kit::Key("storage_year_review"),
                  button(p, translate("Открыть"), false, true, act([](StorageTabState& s) {
                           if (auto& o = s.view().calls.openYearReview) o(s.context());
                         })))}));
    }
    history.push_back(settingsRow(
        p, {.icon = glyphIcon("history"),
            .tint = p.primary,
            .title = translate("История прослушиваний"),
            .subtitle = listened,
            .trailing = kit::keyed(
                kit::Key("storage_clear_listens"),
                button(p, translate("Очистить"), false, view().calls.clearListenHistory != nullptr,
                       act([](StorageTabState& s) { s.clearListens(); })))}));
    const std::string queries = std::to_string(searchCount_) + " " +
                                std::string(i18n::plural(searchCount_, "запрос", "запроса",
                                                         "запросов", "query", "queries"));
    history.push_back(settingsRow(
        p,
        {.icon = glyphIcon("manage_search"),
         .tint = p.primary,
         .title = translate("История поиска"),
         .subtitle = queries,
         .trailing = kit::keyed(kit::Key("storage_clear_search"),
                                button(p, translate("Очистить"), false, true,
                                       act([](StorageTabState& s) { s.clearSearchHistory(); })))}));
    history.push_back(kit::keyed(
        kit::Key("storage_import"),
        settingsRow(p, {.icon = glyphIcon("library_add"),
                        .tint = p.primary,
                        .title = translate("Импорт медиатеки"),
                        .subtitle = translate("Перенести лайки и плейлисты из других сервисов"),
                        .trailing = kit::icon("chevron_right",
                                              {.size = 20, .color = col(p.onSurfaceVariant)}),
                        .onTap = act([](StorageTabState& s) {
                          openImportWizard(s.context(), s.view().nav);
                        })})));

    kit::Children out;
    out.push_back(settingsSection(p, translate("Кэш и загрузки"), std::move(cache)));
    out.push_back(settingsSection(p, translate("История и импорт"), std::move(history)));
    out.push_back(updateCard(p));
    out.push_back(supportCard());
    kit::Children blocks = staggeredBlocks(std::move(out), 18);
    // Keyed outside its entrance: the update pane scrolls to where the card
    // rests, not to where it slides in from.
    blocks[4] = kit::keyed(kit::Key("settings_update_card"), blocks[4]);
    kit::FlexOptions colOpts;
    colOpts.direction = kit::Axis::vertical;
    colOpts.crossAxisAlignment = kit::CrossAxisAlignment::stretch;
    colOpts.mainAxisSize = kit::MainAxisSize::min;
    return kit::column(std::move(blocks), colOpts);
  }

  // The about card over the updater's state.
  ViewPtr updateCard(const SettingsPalette& p) {
    SelfUpdater* u = updater();
    auto weak = weakThis<StorageTabState>();
    const bool autoOn =
        view().writers.prefs ? view().writers.prefs->autoUpdateEnabled.value() : false;
    ViewPtr control;
    std::optional<double> progress;
    std::string notes;
    std::optional<std::string> status;
    if (u) {
      progress = u->progress();
      status = u->status();
      if (u->available()) notes = u->available()->notes;
      const UpdateStage st = u->stage();
      if (st == UpdateStage::downloading) {
        control = button(p, translate("Отмена"), false, true, [u] { u->cancelDownload(); });
      } else if (st == UpdateStage::checking || st == UpdateStage::verifying ||
                 st == UpdateStage::installing) {
        control = kit::sizedBox(20, 20, ringSpinner(col(p.primary), 20));
      } else if (st == UpdateStage::readyToRestart && u->relaunchTarget()) {
        control = button(p, translate("Перезапустить"), true, true, [u] { u->relaunch(); });
      } else if (!u->available()) {
        control = button(p, translate("Проверить обновления"), false, true, [weak] {
          if (auto s = weak.lock()) s->checkForUpdatesNow();
        });
      } else {
        const bool install = st == UpdateStage::readyToInstall && u->downloadedPath();
        control = button(p, translate(install ? "Установить" : "Обновить"), true, true, [u] {
          if (u->available())
            kit::spawn([](SelfUpdater* u, UpdateInfo info) -> kit::Task<void> {
              (void)co_await u->update(std::move(info), false);
            }(u, *u->available()));
        });
      }
    }
    kit::Children rows;
    rows.push_back(settingsRow(
        p, {.icon = glyphIcon("music_note"),
            .tint = p.primary,
            .title = version_,
            .subtitle = status ? *status : translate("Настольный клиент для Linux"),
            .trailing = control ? kit::keyed(kit::Key("update_control"), control) : nullptr}));
    if (progress || !notes.empty()) {
      kit::Children details;
      if (!notes.empty())
        details.push_back(
            kit::text(notes, textStyle(12, 400, col(p.onSurfaceVariant)), {.maxLines = 8}));
      if (progress) {
        if (!notes.empty()) details.push_back(kit::sizedBox(std::nullopt, 8.0));
        const double f = std::clamp(*progress, 0.0, 1.0);
        details.push_back(kit::keyed(kit::Key("update_progress"),
                                     std::make_shared<UpdateProgressBar>(f, p.primary)));
      }
      rows.push_back(kit::padding(
          kit::EdgeInsets::only(56, 0, 16, 12),
          kit::column(std::move(details), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                           .mainAxisSize = kit::MainAxisSize::min})));
    }
    rows.push_back(settingsRow(
        p,
        {.icon = glyphIcon("autorenew"),
         .tint = p.primary,
         .title = translate("Автообновление в фоне"),
         .subtitle = translate("Скачивает и подготавливает обновления автоматически в фоне"),
         .trailing = kit::keyed(kit::Key("update_auto"), toggleSwitch(p, autoOn, [weak](bool on) {
                                  if (auto s = weak.lock()) s->setAutoUpdate(on);
                                }))}));
    return settingsSection(p, translate("О приложении"), std::move(rows), view().highlight);
  }

  SelfUpdater* updater() const { return view().calls.updater ? view().calls.updater() : nullptr; }

  // ---- loaders ------------------------------------------------------------

  void loadStats() {
    if (counting_) return;
    setState([&] { counting_ = true; });
    scope_.spawn([](std::weak_ptr<StorageTabState> weak, StorageCalls calls,
                    SettingsStore* store) -> kit::Task<void> {
      core::FileTotals cache, downloads;
      std::optional<std::string> limit;
      std::size_t searches = 0;
      int listened = 0;
      bool ok = true;
      try {
        if (calls.audioCacheStats) cache = co_await calls.audioCacheStats();
        if (calls.downloadsStats) downloads = co_await calls.downloadsStats();
        if (store) limit = co_await store->get("cache_limit_mb");
        if (calls.searchHistory) searches = (co_await calls.searchHistory()).size();
        if (calls.listenHistoryCount) listened = co_await calls.listenHistoryCount();
      } catch (...) {
        ok = false;
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      s->setState([&] {
        s->counting_ = false;
        if (!ok) return;
        s->cacheFiles_ = cache.files;
        s->cacheMb_ = cache.size_mb;
        s->downloadFiles_ = downloads.files;
        s->downloadMb_ = downloads.size_mb;
        s->cacheLimit_ = parseMegabytes(limit).value_or(2048);
        s->searchCount_ = static_cast<int>(searches);
        s->listenCount_ = listened;
      });
    }(weakThis<StorageTabState>(), view().calls, view().writers.store));
  }

  // The listening history alone, after it changed elsewhere; a failed
  // count keeps the shown one.
  void loadListenCount() {
    if (!view().calls.listenHistoryCount) return;
    scope_.spawn([](std::weak_ptr<StorageTabState> weak, StorageCalls calls) -> kit::Task<void> {
      int listened = 0;
      try {
        listened = co_await calls.listenHistoryCount();
      } catch (...) {
        co_return;
      }
      auto s = weak.lock();
      if (s && s->mounted()) s->setState([&] { s->listenCount_ = listened; });
    }(weakThis<StorageTabState>(), view().calls));
  }

  // ---- actions ------------------------------------------------------------

  void setAudioCacheEnabled(bool on) {
    const SettingsWriters& w = view().writers;
    if (w.prefs) w.prefs->audioCacheEnabled.set(on);
    kit::spawn([](SettingsStore* store, StorageCalls calls, bool on) -> kit::Task<void> {
      try {
        if (store) co_await store->set("cache_enabled", on ? "1" : "0");
        if (calls.setCacheEnabled) co_await calls.setCacheEnabled(on);
      } catch (...) {
      }
    }(w.store, view().calls, on));
  }

  void setCacheLimit(std::uint64_t mb) {
    setState([&] { cacheLimit_ = mb; });
    if (view().writers.prefs) view().writers.prefs->cacheLimitMb = mb;
    kit::spawn([](SettingsStore* store, StorageCalls calls, std::uint64_t mb) -> kit::Task<void> {
      try {
        if (store) co_await store->set("cache_limit_mb", std::to_string(mb));
        if (calls.setCacheLimitMb) co_await calls.setCacheLimitMb(mb);
      } catch (...) {
      }
    }(view().writers.store, view().calls, mb));
  }

  void setAutoUpdate(bool on) {
    const SettingsWriters& w = view().writers;
    if (w.prefs) w.prefs->autoUpdateEnabled.set(on);
    SelfUpdater* u = updater();
    kit::spawn([](SettingsStore* store, SelfUpdater* u, bool on) -> kit::Task<void> {
      try {
        if (store) co_await store->set("auto_update", on ? "1" : "0");
      } catch (...) {
      }
      if (on && u && !isTestBinding()) (void)co_await u->check(true, true);
    }(w.store, u, on));
  }

  void checkForUpdatesNow() {
    SelfUpdater* u = updater();
    if (!u || isTestBinding()) return;
    kit::spawn([](SelfUpdater* u) -> kit::Task<void> { (void)co_await u->check(false, false); }(u));
  }

  enum class Recount { yes, no };
  // Asks, then runs `work`; afterwards counts again (unless told not to) and
  // tells the result.
  void confirmed(const ConfirmText& text, std::function<kit::Task<void>()> work, std::string done,
                 Recount recount = Recount::yes) {
    kit::BuildContext& ctx = context();
    const ThemeContext& theme = themeContextOf(ctx);
    ConfirmDialogRequest request{.title = translate(text.title),
                                 .message = translate(text.message),
                                 .destructive = true,
                                 .confirmLabel = text.confirm};
    auto answer =
        showConfirmDialog(ctx, dialogPalette(theme), layoutMetricsOf(ctx), std::move(request));
    kit::spawn([](kit::Future<bool> answer, std::weak_ptr<StorageTabState> weak,
                  std::function<kit::Task<void>()> work, std::string done,
                  Recount recount) -> kit::Task<void> {
      const bool confirmed = co_await std::move(answer);
      if (!confirmed) co_return;
      std::optional<std::string> failure;
      try {
        co_await work();
      } catch (...) {
        failure = settingsErrorText(std::current_exception());
      }
      auto s = weak.lock();
      if (!s || !s->mounted()) co_return;
      if (!failure && recount == Recount::yes) s->loadStats();
      showAppSnackBar(s->context(), failure ? *failure : done);
    }(std::move(answer), weakThis<StorageTabState>(), std::move(work), translate(done), recount));
  }

  void clearAudioCache() {
    StorageCalls calls = view().calls;
    confirmed(
        kClearCache,
        [calls]() -> kit::Task<void> {
          if (calls.clearAudioCache) co_await calls.clearAudioCache();
        },
        "Кэш очищен");
  }

  void deleteAllDownloads() {
    StorageCalls calls = view().calls;
    confirmed(
        kDeleteDownloads,
        [calls]() -> kit::Task<void> {
          if (calls.deleteAllDownloads) co_await calls.deleteAllDownloads();
        },
        "Скачанные треки удалены");
  }

  // The row shows 0 as soon as the history is gone, before the next count.
  void clearListens() {
    StorageCalls calls = view().calls;
    auto weak = weakThis<StorageTabState>();
    confirmed(
        kClearListens,
        [calls, weak]() -> kit::Task<void> {
          if (calls.clearListenHistory) co_await calls.clearListenHistory();
          if (auto s = weak.lock(); s && s->mounted()) s->setState([&] { s->listenCount_ = 0; });
        },
        "История прослушиваний очищена", Recount::no);
  }

  void clearSearchHistory() {
    StorageCalls calls = view().calls;
    confirmed(
        kClearSearch,
        [calls]() -> kit::Task<void> {
          if (!calls.searchHistory || !calls.forgetSearchQuery) co_return;
          const std::vector<std::string> queries = co_await calls.searchHistory();
          for (const std::string& q : queries) co_await calls.forgetSearchQuery(q);
        },
        "История поиска очищена");
  }

  // In the shell its library shows the downloads; elsewhere they open as a
  // page of their own.
  void showDownloads() {
    if (view().nav)
      view().nav->openLibraryCollection("__downloads__");
    else
      pushDownloadsScreen();
  }

  void openFolder() {
    if (!view().calls.openDownloadsFolder) return;
    kit::spawn([](std::weak_ptr<StorageTabState> weak, StorageCalls calls) -> kit::Task<void> {
      std::optional<std::string> folder;
      try {
        folder = co_await calls.openDownloadsFolder();
      } catch (...) {
      }
      auto s = weak.lock();
      if (!folder || !s || !s->mounted()) co_return;
      showAppSnackBar(s->context(),
                      i18n::fillPlaceholder(translate("Открыта папка: {p}"), "p", *folder));
    }(weakThis<StorageTabState>(), view().calls));
  }

  bool counting_ = false;
  int cacheFiles_ = 0, downloadFiles_ = 0, searchCount_ = 0, listenCount_ = 0;
  double cacheMb_ = 0, downloadMb_ = 0;
  std::uint64_t cacheLimit_ = 2048;
  std::string version_;
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_, listensSub_;
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> StorageTabView::createState() const {
  return std::make_unique<StorageTabState>();
}

}  // namespace

std::string formatStorageFigure(int count, double megabytes) {
  const std::string size = megabytes >= 1024 ? fmt::format("{:.2f} GB", megabytes / 1024)
                                             : fmt::format("{:.1f} MB", megabytes);
  return std::to_string(count) + " " +
         std::string(i18n::plural(count, "трек", "трека", "треков", "track", "tracks")) + " · " +
         size;
}

std::string buildVersionText(const std::string& version, const std::string& buildNumber) {
  return "Zevo Music " + version + " (" + buildNumber + ")";
}

std::string settingsErrorText(std::exception_ptr error) {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    text = apiErrorMessage(e);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "?";
  }
  return translate("Ошибка") + ": " + text;
}

StorageCalls nativeStorageCalls() {
  StorageCalls c;
  c.yearReviewOpen = [] { return isYearRecapOpen(); };
  c.yearReviewShown = [] {
    if (isYearRecapOpen()) return true;
    const auto& user = apiClient().currentUser().value();
    return user && user->isTester();
  };
  c.openYearReview = [](kit::BuildContext& ctx) { kit::spawn(openYearReview(ctx)); };
  c.audioCacheStats = []() -> kit::Task<core::FileTotals> {
    co_return co_await native::audioCacheStats();
  };
  c.downloadsStats = []() -> kit::Task<core::FileTotals> {
    co_return co_await native::downloadsStats();
  };
  c.clearAudioCache = []() -> kit::Task<void> { co_await native::clearAudioCache(); };
  c.setCacheEnabled = [](bool on) -> kit::Task<void> { co_await native::setCacheEnabled(on); };
  c.setCacheLimitMb = [](std::uint64_t mb) -> kit::Task<void> {
    co_await native::setCacheLimitMb(mb);
  };
  c.searchHistory = []() -> kit::Task<std::vector<std::string>> {
    co_return co_await native::searchHistory();
  };
  c.forgetSearchQuery = [](std::string q) -> kit::Task<void> {
    co_await native::forgetSearchQuery(q);
  };
  c.clearListenHistory = []() -> kit::Task<void> { co_await listenStats().clearListenHistory(); };
  c.listenHistoryChanged = &listenStatsRevision();
  c.listenHistoryCount = []() -> kit::Task<int> {
    const std::optional<std::string> stored = co_await native::getSetting(kListenHistoryKey);
    co_return stored ? static_cast<int>(parseListenHistory(*stored).size()) : 0;
  };
  c.deleteAllDownloads = []() -> kit::Task<void> {
    co_await deleteEveryDownload(OfflineStore::instance());
  };
  c.openDownloadsFolder = []() -> kit::Task<std::optional<std::string>> {
    std::vector<core::Track> tracks = co_await OfflineStore::instance().listDownloads();
    co_return co_await openDownloadsDirectory(std::move(tracks));
  };
  c.updater = []() -> SelfUpdater* { return &selfUpdater(); };
  c.versionText = [] {
    const kit::PackageInfo& info = kit::package_info();
    return buildVersionText(info.version, info.build_number);
  };
  return c;
}

kit::ViewPtr storageTab(DesktopNavState* nav, SettingsWriters writers, StorageCalls calls,
                        bool highlightAbout) {
  return std::make_shared<StorageTabView>(nav, std::move(writers), std::move(calls),
                                          highlightAbout);
}

}  // namespace zevo::ui
