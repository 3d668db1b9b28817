/*
 * Hands out one process-wide integer notifier per function, each a separate function-local static
 * that starts at 0 on its first call. Later calls return the same object, so a value set by one
 * caller is what the others read.
 */
#include "ui/base/app_revisions.h"

namespace zevo::ui {

kit::ValueNotifier<int>& favouritesRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}
kit::ValueNotifier<int>& libraryRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}
kit::ValueNotifier<int>& listenStatsRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}
kit::ValueNotifier<int>& syncRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}
kit::ValueNotifier<int>& downloadsRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}
kit::ValueNotifier<int>& profileRevision() {
  static kit::ValueNotifier<int> n{0};
  return n;
}
kit::ValueNotifier<int>& unreadNotificationsCount() {
  static kit::ValueNotifier<int> n{0};
  return n;
}
kit::ValueNotifier<int>& rewindSignal() {
  static kit::ValueNotifier<int> n{0};
  return n;
}

}  // namespace zevo::ui
