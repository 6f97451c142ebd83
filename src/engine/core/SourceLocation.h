#pragma once
// Where a call was made: std::source_location where the standard library has it, else the same
// few members over the compiler's built-ins (clang 14 with libstdc++ 12 lacks the library type).

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
namespace engine {
using SourceLocation = std::source_location;
}  // namespace engine
#else
#include <cstdint>
namespace engine {
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                                          std::uint_least32_t line = __builtin_LINE()) noexcept {
    SourceLocation where;
    where.m_file = file;
    where.m_function = function;
    where.m_line = line;
    return where;
  }
  constexpr const char* file_name() const noexcept { return m_file; }
  constexpr const char* function_name() const noexcept { return m_function; }
  constexpr std::uint_least32_t line() const noexcept { return m_line; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }

 private:
  const char* m_file = "";
  const char* m_function = "";
  std::uint_least32_t m_line = 0;
};
}  // namespace engine
#endif
