/*
 * Copies adjustment sets, routes prefixed keys to them and renders them as display lines. Format
 * takes each key's template from EnchantmentsLookup, puts the scaled value in place of its '*' and
 * wraps the line in a link that carries the key.
 */
#include "data/records/MStatAdjustments.h"

#include <string_view>

#include "data/records/EnchantmentsLookup.h"
#include "data/util/ExtensionMethods.h"
#include "data/text/NumberText.h"

std::unique_ptr<MStatAdjustments> MStatAdjustments::Clone() const {
  return std::make_unique<MStatAdjustments>(id, ExtensionMethods::Clone(data));
}

// "enchantments.grit" gives strKeyOut "grit". The returned pointer is still owned by set, and on
// nullptr strKeyOut is left untouched.
MData* MStatAdjustments::ResolveEnchantmentKey(std::unique_ptr<MStatAdjustments>& set, const std::string& key,
                                               std::string& strKeyOut) {
  static constexpr std::string_view PREFIX = "enchantments.";
  if (!key.starts_with(PREFIX)) return nullptr;
  if (!set) set = std::make_unique<MStatAdjustments>();
  strKeyOut = key.substr(PREFIX.size());
  return set.get();
}

void MStatAdjustments::Format(std::string& builder, int32_t nCount) {
  bool first = true;
  for (const std::string& key : GetDataKeys()) {
    // A key without a template is shown as its own name.
    std::string desc = EnchantmentsLookup::StrDescFromEnchantment(key).value_or(key);
    if (desc.empty()) continue;  // an empty display text hides the key
    if (!first) builder += "\n";
    first = false;
    builder += "<link=ench:" + key + ">";
    size_t star = desc.find('*');
    if (star == std::string::npos) {
      builder += desc;
    } else {
      // A run of '+' and '>' before the '*' asks for a plus sign and for the magnitude.
      size_t start = star;
      bool wantPlus = false;
      bool wantMagnitude = false;
      // With value -3 and count 1, "+*" gives "-3", ">*" gives "3" and "+>*" gives "+3"; the run
      // itself is cut from the output.
      while (start > 0 && (desc[start - 1] == '+' || desc[start - 1] == '>')) {
        --start;
        if (desc[start] == '+') wantPlus = true;
        if (desc[start] == '>') wantMagnitude = true;
      }
      std::string valueText = GetString(key, std::nullopt).value_or("");
      if (std::optional<int32_t> v = NumberText::ParseInt(valueText)) {
        // 64 bits hold any product of two 32-bit values, and its negation, without overflow.
        int64_t c = static_cast<int64_t>(*v) * nCount;
        int64_t shown = (c < 0 && wantMagnitude) ? -c : c;
        wantPlus = wantPlus && (c >= 0 || wantMagnitude);
        valueText = NumberText::FormatInt(shown);
      }
      builder.append(desc, 0, start);
      if (wantPlus) builder += '+';
      // Text that is not an integer gets here unscaled, just as stored.
      builder += valueText;
      builder.append(desc, star + 1, std::string::npos);
    }
    builder += "</link>";
  }
}
