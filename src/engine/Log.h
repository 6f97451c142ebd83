#pragma once
// The engine's log: info, warnings and errors written to standard error, or to a sink set by tests.
// Every line is valid UTF-8: ill-formed bytes in a text are replaced before it is written.

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
  static Sink SetSink(Sink sink);
};

}  // namespace engine
