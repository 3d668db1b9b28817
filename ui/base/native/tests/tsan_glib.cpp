// GLib is not built for ThreadSanitizer: the hand-over of a posted source
// from a core thread to the main loop synchronises inside GLib's own futex
// locks, which TSan cannot see. Only races with a GLib frame are waived.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() { return "race:libglib-2.0.so\n"; }
