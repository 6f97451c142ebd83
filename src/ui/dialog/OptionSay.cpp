/*
 * Switches between two spacing objects so that one is active for a first line and the other for
 * any later line.
 */
#include "ui/dialog/OptionSay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

void OptionSay::SetIsFirst(bool fFirst) {
  if (addFirst) addFirst->SetActive(fFirst);
  if (addNotFirst) addNotFirst->SetActive(!fFirst);
}

void OptionSay::Reflect(engine::Reflector& r) {
  r.Ref("text", text);
  r.Ref("addFirst", addFirst);
  r.Ref("addNotFirst", addNotFirst);
}
