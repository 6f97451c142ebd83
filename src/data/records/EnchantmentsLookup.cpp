/*
 * Turns the lines of the enchantments bucket into a table on the first lookup and answers later
 * lookups from memory. Clear must run when the data changes, since nothing else makes the table
 * fill again.
 */
#include "data/records/EnchantmentsLookup.h"

#include "data/store/ModelManager.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"

StringMap EnchantmentsLookup::s_mpIdDesc;
bool EnchantmentsLookup::s_fLoaded = false;

std::optional<std::string> EnchantmentsLookup::StrDescFromEnchantment(const std::string& key) {
  if (!s_fLoaded) Fill();
  if (const std::string* text = s_mpIdDesc.Find(key)) return *text;
  return std::nullopt;
}

void EnchantmentsLookup::Clear() {
  s_mpIdDesc.clear();
  s_fLoaded = false;
}

void EnchantmentsLookup::Fill() {
  // Set before the bucket is fetched, so a missing bucket is not looked for again on each call.
  s_fLoaded = true;
  MBucket* bucket = ModelManager::GetBucket("enchantments");
  if (!bucket) return;
  for (const std::string& line : bucket->lines) {
    // Only the first comma separates: "a, b, c" gives key "a" and text "b, c". Lines without a
    // comma are ignored.
    size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    std::string key(NumberText::TrimWhite(std::string_view(line).substr(0, comma)));
    std::string text(NumberText::TrimWhite(std::string_view(line).substr(comma + 1)));
    // A repeated key is a data error: report it, keep the first line and go on with the rest.
    if (s_mpIdDesc.Contains(key)) {
      engine::Log::Error("Repeated key [" + key + "] in the bucket \"enchantments\"; its first line is kept");
      continue;
    }
    s_mpIdDesc.Set(key, std::move(text));
  }
}
