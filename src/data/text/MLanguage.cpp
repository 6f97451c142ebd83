/*
 * Translates text through the word list of a language's bucket. TranslateString expands the text,
 * cuts it into alternating runs of word and other characters, sends the word runs to StrXlat and
 * copies the rest. TranslateWord looks its word up whole, neither expanding nor cutting it. A
 * missing bucket or word is reported as a script error and leaves a bracketed marker in the
 * result.
 */
#include "data/text/MLanguage.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "data/store/ModelManager.h"
#include "script/ScriptServices.h"

namespace {
std::string UnknownLanguage(const std::string& language, const std::string& text) {
  return "[UNKNOWN LANGUAGE " + language + ":" + text + "]";
}

// Whether the code point is a Unicode letter or decimal digit.
bool FIsWordChar(UChar32 c) { return c >= 0 && (u_isalpha(c) || u_isdigit(c)); }
}  // namespace

MBucket* MLanguage::BucketFind(const std::string& language) {
  MBucket* bucket = ModelManager::GetBucket(BUCKET_PREFIX + language);
  if (!bucket) {
    ScriptServices::Instance().LogError("Missing language bucket for [" + language + "]");
    return nullptr;
  }
  if (bucket->lines.empty()) {
    ScriptServices::Instance().LogError("Empty language bucket for [" + language + "]");
    return nullptr;
  }
  return bucket;
}

std::string MLanguage::StrXlat(const std::string& language, const std::string& word, const MBucket& bucket) {
  if (ScriptServices::Instance().GetBool("word_" + language + "_" + word)) return word;
  // The first matching line wins, and case counts. For "sun", the line "sunny,x" fails the comma
  // test, and "sun," fails the size test because its translation is empty.
  for (const std::string& line : bucket.lines)
    if (line.size() > word.size() + 1 && line.compare(0, word.size(), word) == 0 && line[word.size()] == ',')
      return line.substr(word.size() + 1);
  ScriptServices::Instance().LogError("Missing translation for [" + word + "] in language [" + language + "]");
  return "[MISSING WORD IN " + language + ":" + word + "]";
}

std::optional<std::string> MLanguage::TranslateWord(const std::string& language, const std::optional<std::string>& word) {
  if (!word || word->empty()) return std::nullopt;
  if (language.empty()) return word;
  MBucket* bucket = BucketFind(language);
  if (!bucket) return UnknownLanguage(language, *word);
  return StrXlat(language, *word, *bucket);
}

std::string MLanguage::TranslateString(const std::string& language, const std::optional<std::string>& text) {
  if (!text || text->empty()) return "";
  std::string expanded = ScriptServices::Instance().MadlibString(*text);
  MBucket* bucket = BucketFind(language);
  // Tested before emptiness, so a text that expands to nothing still gives the marker when the
  // bucket is missing.
  if (!bucket) return UnknownLanguage(language, expanded);
  if (expanded.empty()) return expanded;

  std::string out;
  const auto* s = reinterpret_cast<const uint8_t*>(expanded.data());
  auto length = static_cast<int32_t>(expanded.size());
  int32_t runStart = 0;
  bool runIsWord = false;
  int32_t i = 0;
  auto flush = [&](int32_t end) {
    std::string run = expanded.substr(static_cast<size_t>(runStart), static_cast<size_t>(end - runStart));
    out += runIsWord ? StrXlat(language, run, *bucket) : run;
  };
  // For "Hi, Bob" the kind of character changes at bytes 2 and 4, so flush runs with 2 and 4, then
  // with 7 after the loop for the last run.
  while (i < length) {
    int32_t at = i;
    UChar32 c;
    // Moves i past a whole code point, so runs are cut only at the first byte kept in at.
    // Ill-formed bytes give a negative c, which counts as a non-word character.
    U8_NEXT(s, i, length, c);
    bool isWord = FIsWordChar(c);
    if (at == 0) {
      runIsWord = isWord;
    } else if (isWord != runIsWord) {
      flush(at);
      runStart = at;
      runIsWord = isWord;
    }
  }
  flush(length);
  return out;
}
