#pragma once
// The command table of the script language: one entry per op, in op order, with the step that
// MCommand::Execute runs for it (the model side: control flow and the commands that change the
// game's records), whether the world side performs it, and the argument counts it declares with
// the report a command with another count gets.
//
// The counts belong to the first stage that performs the op: the model side when the op has a
// model step, else the world side (world/commands/WorldCommands.cpp), which keeps the op's world
// step by op and takes the counts from here (FArgsAccepted). Ops that only a window or a fight
// performs declare nothing here; their handlers check what they read.

#include <cstdint>
#include <span>

#include "script/MCommand.h"

// The argument counts an op accepts, and what a command with another count gets.
struct CommandArity {
  // Counts from MANY_ARGS on share the last bit.
  static constexpr int MANY_ARGS = 15;
  enum Refusal : uint8_t {
    Fewer,   // fewer than the least accepted count: reported, and the command does nothing more
    Others,  // any count not accepted: reported, and the command does nothing more
    Never,   // reported only: the command goes on with what it has
  };

  // Bit n: n arguments are accepted.
  uint16_t accepted = 0xFFFF;
  Refusal refusal = Fewer;
  // The report of a count not accepted ("{}" stands for the command's first chunk); none: silent.
  const char* text = nullptr;
  // The report of more arguments than the most accepted, when it is not text.
  const char* textMore = nullptr;

  static constexpr uint16_t Bit(int n) { return static_cast<uint16_t>(1u << (n < MANY_ARGS ? n : MANY_ARGS)); }
  static constexpr CommandArity Any() { return {}; }
  static constexpr CommandArity AtLeast(int n, const char* text) {
    uint16_t bits = 0;
    for (int k = n; k <= MANY_ARGS; ++k) bits |= Bit(k);
    return {bits, Fewer, text, nullptr};
  }
  static constexpr CommandArity Exactly(int n, const char* text) { return {Bit(n), Fewer, text, nullptr}; }
  static constexpr CommandArity Between(int least, int most, const char* text, const char* textMore = nullptr) {
    uint16_t bits = 0;
    for (int k = least; k <= most; ++k) bits |= Bit(k);
    return {bits, Fewer, text, textMore};
  }
  static constexpr CommandArity OneOf(int a, int b, const char* text) { return {static_cast<uint16_t>(Bit(a) | Bit(b)), Fewer, text, nullptr}; }
  constexpr CommandArity Refusing(Refusal r) const {
    CommandArity copy = *this;
    copy.refusal = r;
    return copy;
  }

  bool FAccepts(int count) const { return (accepted & Bit(count)) != 0; }
  int Least() const;
  int Most() const;
};

struct CommandEntry {
  // The model side's step; what it returns is what Execute returns. None: the command goes to the
  // running context's callback as it is.
  using ModelStep = bool (*)(MCommand& cmd, const MCommand::Callback* callback);

  MCommand::Op op;
  ModelStep model = nullptr;
  // The world side performs the op when no window or fight took it.
  bool fWorld = false;
  CommandArity arity;
  // A command whose count is refused still ends the state (the jumps and exits).
  bool fEndsState = false;
};

namespace CommandTable {

// Every op's entry, in op order: entry i is op i.
std::span<const CommandEntry> Entries();
const CommandEntry& Entry(MCommand::Op op);

// Checks the command's argument count against what arity accepts and reports a count it does not
// accept; false when the command must do nothing more.
bool FArgsAccepted(MCommand& cmd, const CommandArity& arity);
// The same with the counts of the command's op, for the world side: true for ops whose counts
// the model side checked already.
bool FWorldArgsAccepted(MCommand& cmd);

}  // namespace CommandTable
