#pragma once
// A named keyboard mapping: up to three key codes per logical key. The static current mapping is the
// one in force; while it has no keys every lookup gives KeyCode::None.

#include <optional>
#include <string>
#include <vector>

#include "data/keys/Key.h"
#include "engine/KeyCode.h"

struct KeyMapping {
  using KeyCode = engine::KeyCode;

  struct KeyInfo {
    Key key = Key::Movement_Up;
    KeyCode keyMapped1 = KeyCode::None;
    KeyCode keyMapped2 = KeyCode::None;
    KeyCode keyMapped3 = KeyCode::None;

    // Adds the code in the first free slot; refuses a code already held in slot one or two, a
    // fourth code, and the empty code. Returns whether the entry changed.
    bool FMap(KeyCode code);
    // Removes the code, moving later slots up; a code not held changes nothing.
    void Unmap(KeyCode code);
    // Slot i (1 the second, 2 the third, any other value the first).
    KeyCode Slot(int i) const;

    bool operator==(const KeyInfo&) const = default;
  };

  std::string name;
  std::optional<std::vector<KeyInfo>> keys;

  static KeyMapping current;

  bool isNull() const { return !keys.has_value(); }

  // The i-th code of the key in the current mapping.
  static KeyCode Keycode(Key key, int i);
  // The i-th code of the key in this mapping; None without keys or without an entry for the key.
  KeyCode KeycodeForKey(Key key, int i) const;
  // Maps the code to the key (a new entry when the key has none). Returns whether the mapping changed.
  bool FMapKey(Key key, KeyCode code);
  // Removes the code from the key's first entry.
  void UnmapKey(Key key, KeyCode code);

  // The first entry of the key, or none.
  const KeyInfo* Find(Key key) const;
  KeyInfo* Find(Key key);

  bool operator==(const KeyMapping&) const = default;
};
