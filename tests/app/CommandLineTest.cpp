// The program's arguments: none runs the game, --help prints what a player can set, anything else
// is refused with that text.

#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"

TEST(CommandLine, HelpRunsOrRefuses) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;
    bool helpOnOut, helpOnErr;
    const char* refusal;
  } cases[] = {
      {{}, std::nullopt, false, false, nullptr},
      {{"--help"}, 0, true, false, nullptr},
      {{"-h"}, 0, true, false, nullptr},
      {{"--help", "-h"}, 0, true, false, nullptr},
      {{"--fullscreen"}, 2, false, true, "gulchward: unknown argument [--fullscreen]"},
      {{"--help", "save-1"}, 2, false, true, "gulchward: unknown argument [save-1]"},
      {{""}, 2, false, true, "gulchward: unknown argument []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    std::ostringstream out, err;
    EXPECT_EQ(CommandLine::Handle(c.args, out, err), c.status);
    EXPECT_EQ(out.str().find("Usage: gulchward") != std::string::npos, c.helpOnOut);
    EXPECT_EQ(err.str().find("Usage: gulchward") != std::string::npos, c.helpOnErr);
    if (c.refusal) {
      EXPECT_EQ(err.str().rfind(c.refusal, 0), 0u) << err.str();
    }
  }
  // The text names what a player can set and where the data goes.
  for (const char* needed : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "XDG_DATA_HOME", "~/.local/share/Gulchward",
                             "permaflags-", "preferences.json", "standard error"})
    EXPECT_NE(CommandLine::StrHelp().find(needed), std::string::npos) << needed;
}
