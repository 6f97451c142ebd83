#pragma once
// Code points in and out of UTF-8 text, for the text generator and the input field.

#include <string>
#include <string_view>

namespace engine {

// Decodes one UTF-8 sequence at i (a broken byte counts as U+FFFD) and moves i past it.
char32_t NextCodePoint(std::string_view s, size_t& i);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace engine
