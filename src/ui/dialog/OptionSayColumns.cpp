/*
 * Splits one string over two text columns and switches the spacing objects for a first or later
 * line.
 */
#include "ui/dialog/OptionSayColumns.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

void OptionSayColumns::SetIsFirst(bool fFirst) {
  if (addFirst) addFirst->SetActive(fFirst);
  if (addNotFirst) addNotFirst->SetActive(!fFirst);
}

void OptionSayColumns::SetText(const std::optional<std::string>& strText) {
  std::string left, right;
  if (strText && !strText->empty()) {
    // Only the first slash divides: "a/b/c" gives "a" and "b/c". Without a slash the whole text
    // goes left.
    size_t slash = strText->find('/');
    if (slash == std::string::npos) {
      left = *strText;
    } else {
      left = strText->substr(0, slash);
      right = strText->substr(slash + 1);
    }
  }
  // Both columns are written even when empty, which clears text from an earlier call.
  if (textLeft) textLeft->SetText(left);
  if (textRight) textRight->SetText(right);
}

void OptionSayColumns::Reflect(engine::Reflector& r) {
  r.Ref("textLeft", textLeft);
  r.Ref("textRight", textRight);
  r.Ref("addFirst", addFirst);
  r.Ref("addNotFirst", addNotFirst);
}
