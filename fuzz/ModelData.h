#pragma once
// A small store for the targets that evaluate text: items, a skill, an effect, buckets and a
// player with flags of every kind, loaded once.

#include "FuzzSetup.h"

namespace fuzz {

inline constexpr const char* MODEL_DATA = R"({
  "items": {"hat": {"name": "Hat", "category": "gear", "slot": "hat", "onacquire": "acquired"},
            "beans": {"name": "Beans", "stackable": 1, "description": "Some %adjective% beans"}},
  "effects": {"sunburn": {"name": "Sunburn", "moxie": "-1"}},
  "skills": {"moxie": {"name": "Moxie"}},
  "buckets": {"adjective": ["dusty", "rusty", "trusty"], "keymappings2": ["Arrows:Movement_Up=UpArrow,Interact=E"],
              "names": ["Ann", "Bart", "Cal"]},
  "scripts": {"acquired": {"start": [["INCFLAG", "acquired"]]},
              "other": {"start": [["ADDFLAG", "visited"]], "second": [["SAY", "@name@"]]}}
})";

// Loads the store and fills the player once; later inputs share them.
inline void LoadModel() {
  static bool done = false;
  if (done) return;
  done = true;
  Init();
  ResetModel();
  ModelManager::Instance().Parse(MODEL_DATA, true);
  MPlayer& player = MPlayer::instance();
  player.SetString("name", "Ann Oakley");
  player.SetInt("gold", 12);
  player.SetString("list", "a,b,c");
  player.AddItem("beans", 3, TFN::Nil);
  player.AddItem("hat", 1, TFN::Nil);
  player.AddEffect("sunburn");
  player.AddSkill("moxie", 2);
  player.dailyflags->SetString("met", "1");
  player.permaflags->SetString("seen", "2");
}

}  // namespace fuzz
