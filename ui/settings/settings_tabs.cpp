#include "ui/settings/settings_tabs.h"

#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/settings_kit/settings_blocks.h"
#include "ui/common/settings_kit/settings_pieces.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/home/wave_settings_sheet.h"
#include "ui/player/player_controller.h"
#include "ui/settings/feedback/feedback_dialog.h"
#include "ui/settings/feedback/support_card.h"
#include "ui/settings/settings_dialogs.h"
#include "ui/settings/storage_tab.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/social/user_page_opener.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

kit::FlexOptions stacked() {
  kit::FlexOptions o;
  o.direction = kit::Axis::vertical;
  o.crossAxisAlignment = kit::CrossAxisAlignment::stretch;
  o.mainAxisSize = kit::MainAxisSize::min;
  return o;
}
kit::WrapOptions chipWrap() {
  kit::WrapOptions w;
  w.spacing = 8;
  w.runSpacing = 8;
  return w;
}

void refillWaveIfActive() {
  if (PlayerController* c = playerController(); c && c->waveMode()) kit::spawn(c->refillWave());
}

// ---- "Моя волна" --------------------------------------------------------

class WaveTabView : public kit::StatefulView {
 public:
  WaveTabView(SettingsWriters w, WaveService* s) : writers(std::move(w)), wave(s) {}
  SettingsWriters writers;
  WaveService* wave;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class WaveTabState : public kit::State<WaveTabView> {
 public:
  void initState() override {
    WaveService& w = wave();
    merged_ = std::make_unique<kit::MergedListenable>(std::vector<const kit::Listenable*>{
        &w.waveMood, &w.waveCharacter, &w.waveDurationFilter, &w.waveShowStreak, &w.waveWarm,
        &w.waveListenedCount, &w.waveStreak, &w.waveBans, &i18n::uiLanguage()});
    auto weak = weakThis<WaveTabState>();
    sub_ = merged_->listen([weak] {
      if (auto s = weak.lock()) s->setState();
    });
  }
  void dispose() override {
    sub_.cancel();
    scope_.cancel();
  }
  WaveService& wave() const { return view().wave ? *view().wave : waveService(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    WaveService& w = wave();
    const bool unlocked = waveCharacterUnlocked(w.waveWarm.value(), w.waveListenedCount.value());
    auto weak = weakThis<WaveTabState>();
    auto act = [weak](auto fn) {
      return [weak, fn] {
        if (auto s = weak.lock(); s && s->mounted()) fn(*s);
      };
    };

    // The wave card.
    const std::string line = unlocked
                                 ? translate("Подбор настроен под ваш вкус и историю прослушиваний")
                                 : std::to_string(w.waveListenedCount.value()) + " / 30 " +
                                       translate("прослушиваний до разблокировки характеров");
    ViewPtr startButton = tappable(
        act([](WaveTabState& s) { s.startWave(); }),
        withCursor(
            "pointer",
            kit::decorated(
                rounded(col(p.primary), 999),
                kit::padding(kit::EdgeInsets::symmetric(16, 9),
                             kit::row({kit::icon("play_arrow",
                                                 {.size = 18, .color = col(p.onPrimaryContrast)}),
                                       kit::sizedBox(6, std::nullopt),
                                       kit::text(translate("Включить"),
                                                 textStyle(13.5, 700, col(p.onPrimaryContrast)))},
                                      {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                       .mainAxisSize = kit::MainAxisSize::min})))));
    ViewPtr resetButton = tappable(
        act([](WaveTabState& s) { s.reset(); }),
        withCursor("pointer", kit::padding(kit::EdgeInsets::symmetric(12, 9),
                                           kit::text(translate("Сбросить"),
                                                     textStyle(13.5, 700, col(p.primary))))));
    kit::Children card;
    card.push_back(
        settingsRow(p, {.icon = glyphIcon("waves"),
                        .tint = p.primary,
                        .title = translate("Персональный поток"),
                        .subtitle = line,
                        .below = kit::row({kit::keyed(kit::Key("wave_start"), startButton),
                                           kit::sizedBox(8, std::nullopt),
                                           kit::keyed(kit::Key("wave_reset"), resetButton)})}));

    // Mood and character.
    kit::Children moods;
    for (const WaveOption& o : waveMoodOptions()) {
      const int value = o.value;
      const std::uint32_t colour = value == 0 ? p.primary : (0xFF000000u | o.color);
      moods.push_back(
          kit::keyed(kit::Key("wave_mood_" + std::to_string(value)),
                     settingsOptionChip(translate(o.label), glyphIcon(o.icon), colour,
                                        w.waveMood.value() == value, false,
                                        act([value](WaveTabState& s) { s.setMood(value); }))));
    }
    kit::Children characters;
    for (const WaveOption& o : waveCharacterOptions()) {
      const int value = o.value;
      const bool locked = !unlocked && value != 0;
      characters.push_back(kit::keyed(
          kit::Key("wave_character_" + std::to_string(value)),
          settingsOptionChip(
              translate(o.label), glyphIcon(locked ? "lock" : o.icon), p.primary,
              w.waveCharacter.value() == value, locked,
              act([value, locked](WaveTabState& s) { s.setCharacter(value, locked); }))));
    }
    kit::Children mood;
    mood.push_back(settingsRow(p, {.icon = glyphIcon("mood"),
                                   .tint = p.primary,
                                   .title = translate("Настроение волны"),
                                   .below = kit::wrap(std::move(moods), chipWrap())}));
    mood.push_back(settingsRow(
        p, {.icon = glyphIcon("explore"),
            .tint = p.primary,
            .title = translate("Характер потока"),
            .subtitle = unlocked ? translate("Как часто предлагать незнакомые треки")
                                 : translate("Откроется после 30 прослушиваний в волне"),
            .below = kit::wrap(std::move(characters), chipWrap())}));

    // Filters.
    const bool flame = w.waveShowStreak.value();
    const int streak = w.waveStreak.value().streak;
    const std::size_t bans = w.waveBans.value().size();
    kit::Children filters;
    filters.push_back(settingsRow(
        p, {.icon =
                [flame](double size, kit::Color) {
                  return kit::icon(
                      "local_fire_department",
                      {.size = size,
                       .color = flame ? kit::Color::fromARGB(0xFFFF7A45) : white(0.38)});
                },
            .tint = 0xFFFF7A45,
            .title = translate("Огонёк треков подряд"),
            .subtitle = streak < 1 ? translate("Показывать серию прослушиваний без пропусков")
                                   : translate("Текущая серия") + ": " + std::to_string(streak),
            .trailing = kit::keyed(kit::Key("wave_streak"), toggleSwitch(p, flame, [weak](bool on) {
                                     if (auto s = weak.lock())
                                       kit::spawn(s->wave().setWaveShowStreak(on));
                                   }))}));
    filters.push_back(settingsRow(
        p, {.icon = glyphIcon("schedule"),
            .tint = p.primary,
            .title = translate("Фильтр длительности"),
            .subtitle = translate("Отсеивать слишком короткие и очень длинные треки"),
            .trailing = kit::keyed(kit::Key("wave_duration"),
                                   toggleSwitch(p, w.waveDurationFilter.value(), [weak](bool on) {
                                     if (auto s = weak.lock()) s->setDurationFilter(on);
                                   }))}));
    kit::Children end;
    if (bans > 0) {
      end.push_back(kit::decorated(
          rounded(kit::Color::fromARGB(0x33FFB4AB), 999),
          kit::padding(kit::EdgeInsets::symmetric(8, 3),
                       kit::text(std::to_string(bans),
                                 textStyle(12, 800, kit::Color::fromARGB(0xFFFFB4AB))))));
      end.push_back(kit::sizedBox(6, std::nullopt));
    }
    end.push_back(rowChevron(p));
    filters.push_back(kit::keyed(
        kit::Key("wave_hidden"),
        settingsRow(
            p, {.icon = glyphIcon("block"),
                .tint = 0xFFFFB4AB,
                .title = translate("Скрытые исполнители"),
                .subtitle = bans == 0 ? translate("Никто не скрыт")
                                      : std::to_string(bans) + " " + translate("скрыто из волны"),
                .trailing =
                    kit::row(std::move(end), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min}),
                .onTap = act(
                    [](WaveTabState& s) { showHiddenArtistsDialog(s.context(), &s.wave()); })})));

    kit::Children out;
    out.push_back(settingsSection(p, translate("Моя волна"), std::move(card)));
    out.push_back(settingsSection(p, translate("Настроение и характер"), std::move(mood)));
    out.push_back(settingsSection(p, translate("Фильтры и интерфейс волны"), std::move(filters)));
    return kit::column(staggeredBlocks(std::move(out), 20), stacked());
  }

  void setMood(int value) {
    kit::spawn([](WaveService* w, int v) -> kit::Task<void> {
      co_await w->setWaveMood(v);
      refillWaveIfActive();
    }(&wave(), value));
  }
  void setCharacter(int value, bool locked) {
    if (locked) {
      showAppSnackBar(context(),
                      translate("Послушайте ещё немного треков, чтобы открыть все режимы"));
      return;
    }
    kit::spawn([](WaveService* w, int v) -> kit::Task<void> {
      co_await w->setWaveCharacter(v);
      refillWaveIfActive();
    }(&wave(), value));
  }
  void setDurationFilter(bool on) {
    kit::spawn([](WaveService* w, bool on) -> kit::Task<void> {
      co_await w->setWaveDurationFilter(on);
      refillWaveIfActive();
    }(&wave(), on));
  }
  void reset() {
    kit::spawn([](WaveService* w) -> kit::Task<void> {
      co_await w->setWaveMood(0);
      co_await w->setWaveCharacter(0);
      co_await w->setWaveDurationFilter(true);
      refillWaveIfActive();
    }(&wave()));
  }
  void startWave() {
    PlayerController* c = playerController();
    if (!c) {
      showAppSnackBar(context(), translate("Плеер не инициализирован"));
      return;
    }
    scope_.spawn([](std::weak_ptr<WaveTabState> weak, WaveService* w,
                    PlayerController* c) -> kit::Task<void> {
      std::optional<std::string> failure;
      try {
        std::vector<Track> tracks = co_await w->fetchWave();
        if (!tracks.empty()) {
          PlayQueueOptions o;
          o.wave = true;
          o.nextBatch = [w]() -> kit::Task<std::vector<Track>> {
            co_return co_await w->fetchWave();
          };
          co_await c->playQueue(std::move(tracks), 0, std::move(o));
        }
      } catch (...) {
        failure = settingsErrorText(std::current_exception());
      }
      auto s = weak.lock();
      if (failure && s && s->mounted()) showAppSnackBar(s->context(), *failure);
    }(weakThis<WaveTabState>(), &wave(), c));
  }

 private:
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> WaveTabView::createState() const {
  return std::make_unique<WaveTabState>();
}

// ---- "Приватность" ------------------------------------------------------

class PrivacyTabView : public kit::StatefulView {
 public:
  PrivacyTabView(SettingsWriters w, DesktopNavState* n, PrivacyTabLinks l)
      : writers(std::move(w)), nav(n), links(std::move(l)) {}
  SettingsWriters writers;
  DesktopNavState* nav;
  PrivacyTabLinks links;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class PrivacyTabState : public kit::State<PrivacyTabView> {
 public:
  void initState() override {
    std::vector<const kit::Listenable*> sources{&i18n::uiLanguage()};
    if (view().writers.prefs) sources.push_back(&view().writers.prefs->incognitoMode);
    merged_ = std::make_unique<kit::MergedListenable>(std::move(sources));
    auto weak = weakThis<PrivacyTabState>();
    sub_ = merged_->listen([weak] {
      if (auto s = weak.lock()) s->setState();
    });
  }
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    const SettingsPalette p = settingsPalette(themeContextOf(ctx));
    const SettingsWriters& w = view().writers;
    const bool incognito = w.prefs && w.prefs->incognitoMode.value();
    auto weak = weakThis<PrivacyTabState>();
    auto feedback = [weak] {
      if (auto s = weak.lock(); s && s->mounted())
        openFeedbackView(s->context(), std::string("bug"));
    };
    const PrivacyTabLinks& links = view().links;
    // A row whose screen is not at hand is shown dimmed and takes no taps.
    auto waiting = [&](ViewPtr row) { return kit::opacity(0.45, kit::ignorePointer(true, row)); };
    auto openPrivacy = [weak] {
      if (auto s = weak.lock(); s && s->mounted() && s->view().links.privacy)
        s->view().links.privacy(s->context());
    };
    auto openFriends = [weak] {
      auto s = weak.lock();
      if (!s || !s->mounted() || !s->view().links.friendRequests) return;
      // The dialog has closed: the person opens in the settings' shell, else
      // as a page pushed over the window.
      DesktopNavState* nav = s->view().nav;
      s->view().links.friendRequests(s->context(), [nav](const std::string& handle) {
        if (nav) {
          nav->openUserProfile(handle);
        } else {
          pushUserProfile(handle);
        }
      });
    };

    kit::Children privacy;
    privacy.push_back(settingsRow(
        p, {.icon = glyphIcon("visibility_off"),
            .tint = p.primary,
            .title = translate("Режим инкогнито"),
            .subtitle = translate("Не сохранять историю прослушиваний и не обновлять вкус"),
            .trailing =
                kit::keyed(kit::Key("privacy_incognito"),
                           toggleSwitch(p, incognito, [w](bool on) { setIncognito(w, on); }))}));
    ViewPtr privacyRow = kit::keyed(
        kit::Key("privacy_settings"),
        settingsRow(
            p, {.icon = glyphIcon("lock"),
                .tint = p.primary,
                .title = translate("Настройки приватности"),
                .subtitle = translate("Кто видит профиль, статистику, плейлисты и приглашения"),
                .trailing = rowChevron(p),
                .onTap = links.privacy ? std::function<void()>(openPrivacy) : nullptr}));
    privacy.push_back(links.privacy ? privacyRow : waiting(privacyRow));
    kit::Children community;
    ViewPtr friendsRow = kit::keyed(
        kit::Key("privacy_friends"),
        settingsRow(
            p, {.icon = glyphIcon("group"),
                .tint = p.primary,
                .title = translate("Друзья и заявки"),
                .subtitle = translate("Поиск пользователей, друзья и заявки в друзья"),
                .trailing = rowChevron(p),
                .onTap = links.friendRequests ? std::function<void()>(openFriends) : nullptr}));
    community.push_back(links.friendRequests ? friendsRow : waiting(friendsRow));
    community.push_back(kit::keyed(
        kit::Key("privacy_feedback"),
        settingsRow(p, {.icon = glyphIcon("support_agent"),
                        .tint = p.primary,
                        .title = translate("Обратная связь"),
                        .subtitle = translate(
                            "Сообщить об ошибке, предложить улучшение или написать в поддержку"),
                        .trailing = rowChevron(p),
                        .onTap = feedback})));
    kit::Children out;
    out.push_back(settingsSection(p, translate("Приватность и профиль"), std::move(privacy)));
    out.push_back(settingsSection(p, translate("Сообщество и помощь"), std::move(community)));
    out.push_back(supportCard());
    return kit::column(staggeredBlocks(std::move(out), 20), stacked());
  }

 private:
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> PrivacyTabView::createState() const {
  return std::make_unique<PrivacyTabState>();
}

}  // namespace

kit::Children staggeredBlocks(kit::Children blocks, double gap) {
  kit::Children out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) out.push_back(kit::sizedBox(std::nullopt, gap));
    out.push_back(staggeredEntrance({.index = int(i)}, std::move(blocks[i])));
  }
  return out;
}

void setIncognito(const SettingsWriters& w, bool on) {
  if (w.prefs) w.prefs->incognitoMode.set(on);
  if (!w.store) return;
  kit::spawn([](SettingsStore* store, bool on) -> kit::Task<void> {
    try {
      co_await store->set("incognito", on ? "1" : "0");
    } catch (...) {
    }
  }(w.store, on));
}

kit::ViewPtr waveTab(SettingsWriters writers, WaveService* wave) {
  return std::make_shared<WaveTabView>(std::move(writers), wave);
}

kit::ViewPtr privacyTab(SettingsWriters writers, DesktopNavState* nav, PrivacyTabLinks links) {
  return std::make_shared<PrivacyTabView>(std::move(writers), nav, std::move(links));
}

}  // namespace zevo::ui
