#pragma once
// Names that come from game data or a save and pick a file in the asset packs (a template, a
// sprite): only plain relative names inside the packs are taken. A name that could climb out
// ("..", a leading "/", a drive or a backslash) is refused with a log line.

#include <string>

namespace PackName {

// Whether the name stays inside the packs; logs "<what>: name [<name>] ..." when it does not.
bool FCheck(const std::string& name, const std::string& what);

}  // namespace PackName
