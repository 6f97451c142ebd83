#pragma once
// A character's gender as the player record and the character creator keep it.

#include <cstdint>

enum class Gender : int32_t { Dunno = 0, Cowboy = 1, Cowgirl = 2, Player = 3 };
