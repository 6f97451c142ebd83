/*
 * Loads and copies items, hands out their inventory ids and timestamps, orders them by name and
 * composes their descriptions. Plain properties live in the inherited text map, while enchantments
 * form a separate owned set that can be null and that ResolveSubData reaches through prefixed
 * keys. The id and timestamp counters are shared by the whole program. Sorting compares names as
 * displayed, without leading quotes and markup, and descriptions are assembled from optional parts
 * chosen by flags before templates are expanded.
 */
#include "data/records/MItem.h"

#include <simdjson.h>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include "data/store/DataJson.h"
#include "data/records/DescMethods.h"
#include "data/records/DescriptionText.h"
#include "data/util/ExtensionMethods.h"
#include "data/player/MPlayer.h"
#include "data/records/MSlotDescription.h"
#include "script/ScriptServices.h"
#include "data/text/NumberText.h"

// Starting at 1 keeps the first id apart from INVID_INVALID, which is 0.
int32_t MItem::s_invidNext = 1;
int32_t MItem::s_timestampNext = 1;

MItem::MItem(std::string id, simdjson::dom::object json) : MData(ITEM, std::move(id), DataJson::MapFromObject(json)) {
  simdjson::dom::object nested;
  if (json["enchantments"].get_object().get(nested) == simdjson::SUCCESS)
    enchantments = std::make_unique<MStatAdjustments>("enchantments", DataJson::MapFromObject(nested));
}

MItem::MItem(std::string id, StringMap&& map) : MData(ITEM, std::move(id), std::move(map)) {}

int32_t MItem::invidNew() {
  int32_t n = s_invidNext;
  // Unsigned arithmetic makes the counter wrap instead of overflowing a signed integer: 2147483647
  // is followed by -2147483648.
  s_invidNext = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
  return n;
}

int32_t MItem::timestampNew() {
  int32_t n = s_timestampNext;
  s_timestampNext = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
  return n;
}

// The owned enchantment set rules out a plain copy, so it is cloned separately. Values in the map,
// such as "invid" and "timestamp", come along, so a caller that needs a distinct item must assign
// new ones.
std::unique_ptr<MItem> MItem::Clone() const {
  auto clone = std::make_unique<MItem>(id, ExtensionMethods::Clone(data));
  if (enchantments) clone->enchantments = enchantments->Clone();
  return clone;
}

MData* MItem::ResolveSubData(const std::string& key, std::string& strKeyOut) {
  if (MData* set = MStatAdjustments::ResolveEnchantmentKey(enchantments, key, strKeyOut)) return set;
  return MData::ResolveSubData(key, strKeyOut);
}

int32_t MItem::buyValue() {
  // INT32_MIN serves as the "nothing stored" answer. Without a stored price the item costs ten
  // times its sell value: 30 gives 300.
  int32_t stored = GetInt("buyvalue", INT32_MIN);
  if (stored != INT32_MIN) return stored;
  return static_cast<int32_t>(static_cast<uint32_t>(sellValue()) * 10u);
}

// For "<b>Sword with its leading quote, the quote and the tag are passed and the result is 4. When
// nothing displayed remains the result is 0, so the whole text is compared.
size_t MItem::IchSkipNonDisplayed(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '"' || s[i] == '>') {
      ++i;
    } else if (s[i] == '<') {
      size_t close = s.find('>', i + 1);
      if (close == std::string::npos) return i;  // an unclosed '<' is shown as it is
      i = close + 1;
    } else {
      return i;
    }
  }
  return 0;
}

namespace {

// The en-US collator, comparing letters without regard to case.
icu::Collator* Collator() {
  // Created once on first use. A failed creation is remembered as null, and the name comparison
  // then falls back to bytes.
  static std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getUS(), status));
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    // Secondary strength ignores case but still tells accented letters from plain ones.
    c->setStrength(icu::Collator::SECONDARY);
    return c;
  }();
  return collator.get();
}

}  // namespace

int MItem::NCmpAlphaSortNames(const std::string& a, const std::string& b) {
  // Handled before collation, which would put an empty name first: two empty names are equal, and
  // a single empty one sorts last.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  std::string_view va = std::string_view(a).substr(IchSkipNonDisplayed(a));
  std::string_view vb = std::string_view(b).substr(IchSkipNonDisplayed(b));
  if (icu::Collator* collator = Collator()) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = collator->compareUTF8(icu::StringPiece(va.data(), static_cast<int32_t>(va.size())),
                                               icu::StringPiece(vb.data(), static_cast<int32_t>(vb.size())), status);
    if (U_SUCCESS(status)) return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }
  // Reached when there is no collator or its comparison failed; this byte order does distinguish
  // case.
  int c = va.compare(vb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int MItem::NCmpAlphaSort(MItem* a, MItem* b) {
  // A null item is treated as having an empty name and so sorts last.
  std::string nameA = a ? a->GetString("name", std::string()).value_or("") : std::string();
  std::string nameB = b ? b->GetString("name", std::string()).value_or("") : std::string();
  return NCmpAlphaSortNames(nameA, nameB);
}

std::optional<std::string> MItem::StrEnchantments() {
  if (!enchantments) return std::nullopt;
  std::string text;
  enchantments->Format(text, 1);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> MItem::StrBlueText() {
  // Blue text from the enchantments takes precedence over the item's own "bluetext".
  if (enchantments)
    if (std::optional<std::string> blue = enchantments->StrBlueText()) return blue;
  return GetString("bluetext", std::nullopt);
}

std::string MItem::StrFullDescriptionInternal(DescFlags flags) {
  using DescriptionText::AddBlue;
  using DescriptionText::AddParagraph;
  std::string text;
  if (DescMethods::F(flags, Name)) text = "<b>" + GetString("name", std::string()).value_or("") + "</b>";
  std::optional<std::string> description = StrDescription();
  // The description goes either here or at the very end, depending on DescriptionLast, never in
  // both places.
  if (!DescMethods::F(flags, DescriptionLast) && description) AddParagraph(text, *description);
  std::optional<std::string> slotDesc = MSlotDescription::StrDescribeSlot(slot());
  if (slotDesc && !slotDesc->empty()) AddParagraph(text, *slotDesc);
  if (std::optional<std::string> ench = StrEnchantments()) AddBlue(text, *ench);
  if (std::optional<std::string> blue = StrBlueText()) AddBlue(text, *blue);
  std::optional<int32_t> low = NumberText::ParseInt(GetString("damagelow", std::string()).value_or(""));
  std::optional<int32_t> high = NumberText::ParseInt(GetString("damagehigh", std::string()).value_or(""));
  // Damage needs both bounds to parse; 3 and 7 show as "Damage: 3-7", while one bound alone shows
  // nothing.
  if (low && high)
    AddParagraph(text, "<b>Damage: " + NumberText::FormatInt(*low) + "-" + NumberText::FormatInt(*high) + "</b>");
  // The sell value stays hidden until the tutorial is finished, and for items worth nothing.
  if (!DescMethods::F(flags, NoSellValue) && MPlayer::instance().finishedTutorial() && sellValue() > 0)
    AddParagraph(text, "<b>Sell Value: " + NumberText::FormatInt(sellValue()) + " Meat</b>");
  if (DescMethods::F(flags, DescriptionLast) && description) AddParagraph(text, *description);
  return ScriptServices::Instance().MadlibString(text);
}
