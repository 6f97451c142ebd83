#pragma once
// Word-by-word translation of text into the game's invented languages, from the buckets
// "language_" + name (each line a word, a comma and its translation).

#include <optional>
#include <string>

class MBucket;

class MLanguage {
 public:
  static constexpr const char* BUCKET_PREFIX = "language_";

  // The text expanded by text substitution, with every run of letters and digits translated.
  static std::string TranslateString(const std::string& language, const std::optional<std::string>& text);
  // One word's translation: none for a missing or empty word, the word itself for an empty
  // language, a marker text when the language has no bucket.
  static std::optional<std::string> TranslateWord(const std::string& language, const std::optional<std::string>& word);
  // The language's bucket when it exists and has lines; otherwise none, after a script error report.
  static MBucket* BucketFind(const std::string& language);
  // The word unchanged when the player has learnt it, else its translation from the bucket, else a
  // marker text (with a script error report).
  static std::string StrXlat(const std::string& language, const std::string& word, const MBucket& bucket);
};
