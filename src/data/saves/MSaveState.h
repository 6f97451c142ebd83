#pragma once
// A ready-made save carried in the game data ("savestates"): the whole save text and a name.

#include <string>

#include "data/records/MData.h"

class MSaveState : public MData {
 public:
  // The save text with its backslash-quotes and double backslashes unescaped.
  std::string savedata;

  MSaveState(std::string id, const std::string& text);
};
