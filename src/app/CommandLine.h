#pragma once
// The program's arguments: the game takes none but --help, which tells a player what can be set.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CommandLine {

// The help text: the environment variables a player may set and where the data folder is.
std::string StrHelp();

// Reads the arguments after the program name. None: the game runs (no result). "--help" or "-h":
// the help on out, status 0. Anything else: a refusal naming the argument and the help on err,
// status 2.
std::optional<int> Handle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace CommandLine
