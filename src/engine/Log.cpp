/*
 * Passes each log text through Write, which repairs it if needed and hands it to the installed
 * sink or, without one, to standard error.
 */
#include "engine/Log.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/text/ValidUtf8.h"

namespace engine {

namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  // Lines may quote outside bytes (a damaged file's text): only valid UTF-8 leaves here.
  std::string repaired;
  // Valid text goes on without a copy. The repaired string is declared outside this block because
  // text views it until the line is written.
  if (!IsValidUtf8(text)) {
    repaired = ValidUtf8(text);
    text = repaired;
  }
  // An empty std::function tests false, which selects standard error.
  if (auto& sink = CurrentSink()) {
    sink(level, text);
    return;
  }
  const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
  // A string_view need not end in a NUL, so the length is passed with the pointer.
  std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
}

Log::Sink Log::SetSink(Sink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

}  // namespace engine
