#pragma once
// The player's body. Its own dress and face come from the player record; until they are built
// it is a body like any other, and marks the player's animator (the foley of the player's body
// is not positional).

#include "world/bodies/BodyBuilder.h"

class BodyBuilderPlayer : public BodyBuilder {};
