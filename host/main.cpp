// Minimal host: a single-instance GTK application that opens its window and
// quits when asked. The full host replaces this body.
#include <gtk/gtk.h>

#include <cstring>

namespace {

void activate(GtkApplication* app, gpointer) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_title(GTK_WINDOW(window), "Zevo Music");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  gtk_widget_show_all(window);
  if (g_getenv("ZEVO_QUIT_AFTER_MS")) {
    guint ms = static_cast<guint>(g_ascii_strtoull(g_getenv("ZEVO_QUIT_AFTER_MS"), nullptr, 10));
    g_timeout_add(ms, [](gpointer a) -> gboolean { g_application_quit(G_APPLICATION(a)); return G_SOURCE_REMOVE; }, app);
  }
}

}  // namespace

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new("com.quorvan.zevo_music", G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(activate), nullptr);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
