// Leak-checker suppressions shared by the game and the test programs: leaks inside system
// libraries that SDL may load (display, desktop bus, fonts, graphics drivers), not ours. Only a
// sanitizer build reads them.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus\nleak:libX11\nleak:libfontconfig\n";
}
