/*
 * Decides from the arguments whether the game runs. Handle returns no value for an empty list,
 * meaning go on, and otherwise an exit status after writing the help from StrHelp to one of the
 * two streams.
 */
#include "app/CommandLine.h"

namespace CommandLine {

std::string StrHelp() {
  return "Usage: gulchward [--help]\n"
         "\n"
         "Starts the game in a window. The game takes no other arguments; these environment\n"
         "variables change how it runs:\n"
         "\n"
         "  SDL_VIDEODRIVER   the video driver. Unset, the display's own (x11 or wayland) is used,\n"
         "                    and without a display the game stops with a message. offscreen or\n"
         "                    dummy run it without a window on purpose (nothing is shown).\n"
         "  SDL_AUDIODRIVER   the audio driver (pipewire, pulseaudio, alsa, ...); dummy plays no sound.\n"
         "  SDL_RENDER_DRIVER software draws without the graphics card.\n"
         "  XDG_DATA_HOME     the folder that holds the data folder (default ~/.local/share).\n"
         "\n"
         "Data folder: $XDG_DATA_HOME/Gulchward (default ~/.local/share/Gulchward). It holds the\n"
         "saved games (save-<name>-<number>.json, their .bak backups and _previous_ versions), the\n"
         "permanent flags and device settings (permaflags-<device id>.json), preferences.json and\n"
         "device_id. Deleting the folder starts the game afresh.\n"
         "\n"
         "The log goes to standard error.\n";
}

std::optional<int> Handle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  // The plain case of one help option; longer lists go through the loop below.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << StrHelp();
    return 0;
  }
  // The first argument that is not a help option causes the refusal, even after one: "--help foo"
  // names foo and gives 2. Only a list made up wholly of help options, such as "-h --help", gets
  // past the loop and gives 0.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") continue;
    err << "gulchward: unknown argument [" << arg << "]\n\n" << StrHelp();
    return 2;
  }
  out << StrHelp();  // "--help" given more than once
  return 0;
}

}  // namespace CommandLine
