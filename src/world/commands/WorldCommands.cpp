#include "world/commands/WorldCommands.h"

#include "script/MCommand.h"
#include "script/MEvalContext.h"

bool WorldCommands::FPerform(MEvalContext&, MCommand&) { return false; }
