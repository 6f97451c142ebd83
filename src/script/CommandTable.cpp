/*
 * Decides whether a command may go on with the arguments it has: an accepted count passes at once,
 * another is reported and then judged by the refusal kind of the op's arity.
 */
#include "script/CommandTable.h"

#include <string>

int CommandArity::Least() const {
  for (int n = 0; n <= MANY_ARGS; ++n)
    if (accepted & Bit(n)) return n;
  return MANY_ARGS + 1;
}

int CommandArity::Most() const {
  for (int n = MANY_ARGS; n >= 0; --n)
    if (accepted & Bit(n)) return n == MANY_ARGS ? INT32_MAX : n;
  return -1;
}

bool CommandTable::FArgsAccepted(MCommand& cmd, const CommandArity& arity) {
  if (arity.accepted == CommandArity::Any().accepted) return true;
  const int count = cmd.argCount();
  if (arity.FAccepts(count)) return true;
  const char* text = count > arity.Most() && arity.textMore ? arity.textMore : arity.text;
  if (text) {
    std::string report(text);
    if (size_t at = report.find("{}"); at != std::string::npos) report.replace(at, 2, cmd.argChunk().value_or(""));
    cmd.LogError(report);
  }
  // Under Fewer, surplus arguments are reported but do not stop the command: with Between(1, 2), a
  // count of 3 returns true and a count of 0 returns false.
  switch (arity.refusal) {
    case CommandArity::Fewer: return count >= arity.Least();
    case CommandArity::Others: return false;
    case CommandArity::Never: return true;
  }
  return true;
}

bool CommandTable::FWorldArgsAccepted(MCommand& cmd) {
  if (cmd.op >= MCommand::OP_COUNT) return true;
  const CommandEntry& entry = Entry(cmd.op);
  return entry.model || FArgsAccepted(cmd, entry.arity);
}
