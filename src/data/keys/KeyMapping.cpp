/*
 * Edits and looks up the key codes held for each logical key. Instance lookups and edits go
 * through Find, which stops at the first entry of a key, so a later duplicate entry has no effect
 * on them. Keycode reads the shared current mapping, which the registered reset puts back to an
 * empty one.
 */
#include "data/keys/KeyMapping.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register([] { KeyMapping::current = KeyMapping{}; });
}  // namespace

KeyMapping KeyMapping::current;

bool KeyMapping::KeyInfo::FMap(KeyCode code) {
  if (code == KeyCode::None) return false;
  if (keyMapped1 == KeyCode::None) {
    keyMapped1 = code;
    return true;
  }
  if (keyMapped1 == code) return false;
  if (keyMapped2 == KeyCode::None) {
    keyMapped2 = code;
    return true;
  }
  // A code already in slot three needs no test of its own, because the slot is then occupied and
  // the call is refused anyway.
  if (keyMapped2 == code || keyMapped3 != KeyCode::None) return false;
  keyMapped3 = code;
  return true;
}

void KeyMapping::KeyInfo::Unmap(KeyCode code) {
  if (code == KeyCode::None) return;
  // With A, B, C held, removing A leaves B, C and an empty third slot.
  if (keyMapped1 == code) {
    keyMapped1 = keyMapped2;
    keyMapped2 = keyMapped3;
  } else if (keyMapped2 == code) {
    keyMapped2 = keyMapped3;
  } else if (keyMapped3 != code) {
    return;
  }
  keyMapped3 = KeyCode::None;
}

KeyMapping::KeyCode KeyMapping::KeyInfo::Slot(int i) const {
  return i == 1 ? keyMapped2 : i == 2 ? keyMapped3 : keyMapped1;
}

KeyMapping::KeyCode KeyMapping::Keycode(Key key, int i) { return current.KeycodeForKey(key, i); }

KeyMapping::KeyCode KeyMapping::KeycodeForKey(Key key, int i) const {
  const KeyInfo* info = Find(key);
  return info ? info->Slot(i) : KeyCode::None;
}

const KeyMapping::KeyInfo* KeyMapping::Find(Key key) const {
  if (!keys) return nullptr;
  for (const KeyInfo& info : *keys)
    if (info.key == key) return &info;
  return nullptr;
}

KeyMapping::KeyInfo* KeyMapping::Find(Key key) {
  return const_cast<KeyInfo*>(static_cast<const KeyMapping*>(this)->Find(key));
}

bool KeyMapping::FMapKey(Key key, KeyCode code) {
  if (KeyInfo* info = Find(key)) return info->FMap(code);
  // Refused before keys is created, so a failed call leaves a null mapping null.
  if (code == KeyCode::None) return false;
  if (!keys) keys.emplace();
  keys->push_back(KeyInfo{key, code, KeyCode::None, KeyCode::None});
  return true;
}

void KeyMapping::UnmapKey(Key key, KeyCode code) {
  if (KeyInfo* info = Find(key)) info->Unmap(code);
}
