#pragma once
// One parsed script command: its operation, its argument chunks, the blocks of IF, QUEUE and
// ASIDE, and the text substitution that every argument goes through.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "script/CommandLists.h"
#include "script/LazyOptional.h"
#include "script/MCommandChunks.h"
#include "script/MCommandOps.h"

class MRegEx;

class MCommand {
 public:
  enum Op : uint8_t {
#define MCOMMAND_ENUM(name) name,
    MCOMMAND_OPS(MCOMMAND_ENUM)
#undef MCOMMAND_ENUM
  };
  static constexpr int OP_COUNT = 152;

  enum MadlibType : int32_t { None = 0, Bucket = 1, Property = 2, State = 3, PassThrough = 4 };

  static constexpr bool LEVEL_ONE_SKILL_PER_ADDXP = true;
  static constexpr const char* KEY_COMMAND_ARGUMENT_NAMESPACE = "__command_args";
  static constexpr const char* KEY_GOTO_BUFFER = "__command_args.__GOTO";
  static constexpr const char* KEY_RUNSCRIPT_BUFFER = "__command_args.__RUNSCRIPT";
  static constexpr const char* KEY_EXIT_FLAG = "__command_args.__EXIT";
  static constexpr const char* KEY_EXIT_ARGUMENT = "__command_args.__EXIT_ARG";
  static constexpr const char* KEY_PUSHRANDOM_QUEUE = "__command_args.__PUSHRANDOM_QUEUE";
  static constexpr const char* KEY_SIZEOFRANDOM = "sizeofrandom";
  static constexpr const char* KEY_SIZEOFRANDOM_FULL = "dialog_state.sizeofrandom";
  static constexpr const char* KEY_NUM_OPTIONS = "numoptions";
  static constexpr const char* KEY_NUM_OPTIONS_FULL = "dialog_state.numoptions";
  static constexpr const char* KEY_LAST_OPTION = "lastoption";
  static constexpr const char* KEY_PROMPT_RESPONSE = "promptvalue";
  static constexpr const char* KEY_PROMPT_RESPONSE_INDEX = "dialvalue";
  static constexpr int MAX_MADLIB_DEPTH = 100;
  // The most units of an item that does not stack that one ADDITEM may add.
  static constexpr int32_t MAX_UNSTACKED_ITEM_COUNT = 1000;
  // The most entries ADDITEM lets the player's inventory reach with items that do not stack.
  static constexpr int32_t MAX_INVENTORY_ENTRIES = 5000;
  // Marks an integer argument that has not been evaluated yet.
  static constexpr int32_t NARG_UNRESOLVED = 2147483647;

  // The blocks of IF, QUEUE and ASIDE (a pointer's size in the many commands without one).
  CommandBlock m_aryCmdBlock;
  CommandBlock m_aryCmdElseBlock;
  MCommandChunks m_aryStrArg;
  Op op = NOP;
  bool isQueuified = false;

  static inline bool isCombatGoingOn = false;
  static inline int32_t invidLastAdded = 0;
  static constexpr std::string_view s_strVowels = "AEIOUaeiou";
  static inline int s_nMadlibDepth = 0;

  MCommand() = default;
  explicit MCommand(Op op);
  MCommand(Op op, const std::vector<std::string>& chunks);
  explicit MCommand(std::string_view opName);
  MCommand(std::string_view opName, const std::vector<std::string>& chunks);

  // The op of a name (case-insensitive, whitespace escapes resolved) or of a decimal 0..255;
  // INVALID for anything else.
  static Op StringToOp(std::string_view text);
  // The name of an op; values without a name give their decimal text.
  static std::string OpName(Op op);

  void AddArg(std::string_view text);
  // What AddArg adds to a command's chunks for text: a view into text, or into escaped when an
  // escape had to be resolved.
  static std::string_view ArgText(std::string_view text, std::string& escaped);
  void AddCommand(MCommand cmd);
  void AddCommandElse(MCommand cmd);
  int blockSize() const;
  // The block's command at index, or none after a report.
  MCommand* CmdBlock(int index);
  std::optional<std::string> argChunk() const;

  void Clear();
  void ClearArgs();
  // Empties the four argument caches.
  void UnresolveArgs();

  std::string OpString() const;
  std::string ToString() const;
  std::string DumpIndented(const std::string& indent) const;

  // Text substitution.
  static std::string MadlibString(const std::string& text);
  static std::string StrModifyText(const std::string& text);
  static std::string StrMadlibInternal(std::string text);
  // A text's substitution read once, for a text that is substituted on many runs; MadlibString of
  // the plan gives what MadlibString of the text gives.
  struct MadlibPlan;
  static std::shared_ptr<const MadlibPlan> PlanMadlib(const std::string& text);
  static std::string MadlibString(const MadlibPlan& plan);
  // What MadlibString gives for a text without substitution tokens (the same on every run, unless
  // substitutions nest too deeply); none when the text holds a token. A text with an unclosed
  // delimiter, for which MadlibString logs an error on every run, gives none too, unless unmatched
  // is given: it then receives the text that the error names.
  static std::optional<std::string> StrMadlibStatic(const std::string& text,
                                                    std::optional<std::string>* unmatched = nullptr);
  // The error MadlibString logs for a text whose last delimiter is not closed.
  static void LogUnmatchedDelimiters(std::string_view text);
  // Whether substitutions nest so deeply that MadlibString gives its recursion error.
  static bool FMadlibNestingFull();
  // The first complete token: kind, start and length (bytes); None when there is none.
  static MadlibType MtFind(std::string_view text, size_t& start, size_t& length);
  // MtFind without its error: open tells whether the text ends inside an unclosed token.
  static MadlibType MtFindQuiet(std::string_view text, size_t& start, size_t& length, bool& open);
  static std::string StrBucket(const std::string& key);
  static std::string StrProperty(const std::string& key);
  static std::string StrState(const std::string& key);
  static std::string StrPassThrough(const std::string& key);
  static std::string StrModify(std::string text, const std::vector<std::string>& pieces, size_t first);
  [[nodiscard]] static bool FTryParseBucketIndexing(std::string_view text, int32_t& index);
  static bool FIsVowel(char32_t c);
  static const MRegEx& s_mreBucketIndexing();

  // Arguments (MCommandArgs.cpp). Argument i counts the comma arguments of the first chunk from 0;
  // the caches are filled on first use and emptied by UnresolveArgs after every execution.
  void ResolveArgs();
  const std::optional<std::vector<std::string>>& argsSplit();
  int argCount();
  const std::optional<std::string>& sayArg();
  std::string StrArgSay(const std::string& def = "");
  std::optional<std::string> StrArg(int i);
  // StrArg's text where it is kept for this execution, or none after the same report.
  const std::string* ArgRef(int i);
  std::optional<std::string> StrArgRaw(int i);
  int32_t NArg(int i);
  bool FArg(int i) { return NArg(i) != 0; }
  float DtArg(int i);
  float GArg(int i);
  std::string StrArgRest(int i);
  std::string StrArgRestRaw(int i);
  std::string StrArgRestSay(int i);
  [[nodiscard]] bool FTryParsePartAndOffset(int i, std::optional<std::string>& part, engine::Vec3& offset);
  // The freeze signature of the op, or none.
  std::optional<std::string> StrArgInfo() const;
  // The copy for the command queue, with the arguments that must keep their present value frozen.
  MCommand CmdQueuify();
  static std::vector<std::string> SplitArgs(const std::string& text);
  // Reports "Command [...] " + text to the top evaluation context's error sink.
  void LogError(const std::string& text) const;
  static std::string StrSay(const std::string& text);
  static std::string StrProcessPickOne(const std::string& text);
  static std::string StrProcessPopRandom(const std::string& text);
  static std::string StrProcessTranslate(const std::string& text);
  static std::string StrProcessArgFunctions(const std::string& text) {
    return StrProcessTranslate(StrProcessPopRandom(StrProcessPickOne(text)));
  }

  // Execution (MCommandExecute.cpp). The callback is the running context's command callback: it
  // gets every command this stage does not finish, and the reward commands after their effect.
  using Callback = std::function<void(MCommand&)>;
  // False only for STOP, EXIT, GOTO, RUNSCRIPT and an IF whose branch stopped. The op's entry in
  // the command table (CommandTable.h) says what runs: its argument counts are checked, then its
  // model step runs; an op without one goes to the callback.
  bool Execute(const Callback* callback);
  // An IF's branch; false when one of its commands stopped it.
  static bool ExecuteBlock(CommandBlock& block, const Callback* callback);
  // One step of automatic levelling after experience was added.
  static void AutoLevel(const Callback* callback);
  static void DeleteFlag(const std::string& text, const char* prefix);
  void SetFlagFromArgs(int i, bool increment, const char* prefix);
  void SetPropertyFromArgs(int i, const char* prefix);

 private:
  // The arguments as read once: the split, and for each argument and the say text whatever does
  // not change between executions (MCommandArgs.cpp).
  struct CompiledArgs;
  // What running a command keeps (MCommandArgs.cpp): the caches of one execution, filled on
  // first use and emptied by UnresolveArgs, and the arguments as read once. Commands that never
  // run (most of those a load reads) have none of it: one pointer.
  struct RunState {
    std::optional<std::vector<std::string>> argSplit;
    std::optional<std::string> sayArg;
    std::optional<std::vector<std::optional<std::string>>> argResolved;
    std::optional<std::vector<int32_t>> nArgResolved;
    // Set by UnresolveArgs when the split arguments stay for the next execution (see ResolveArgs).
    bool fSplitKept = false;
    // Set once this execution has found that compiled was made from the command as it stands
    // (the chunks only change through AddArg and ClearArgs, which drop compiled).
    bool fCompiledChecked = false;
    std::shared_ptr<const CompiledArgs> compiled;
  };
  LazyOptional<RunState> m_run;
  RunState& Run() { return m_run.has_value() ? *m_run : m_run.emplace(); }
  const CompiledArgs& Compiled();
  // Whether argument i exists; reported when it doesn't.
  bool FArgIndex(int i);

  // The substitution loop: the first complete token replaced until there is none.
  static std::string MadlibLoop(std::string text);
  static std::string RunPlan(const MadlibPlan& plan);
  // The replacement of one token.
  static std::string Substitute(MadlibType kind, const std::string& key);

  // How deeply substitutions nest through "eval" and translations.
  static inline int s_nMadlibNesting = 0;
};

inline size_t CommandList::size() const { return m_view ? m_viewSize : m_own.size(); }
inline MCommand* CommandList::begin() { return m_view ? m_view : m_own.data(); }
inline MCommand* CommandList::end() { return begin() + size(); }
inline const MCommand* CommandList::begin() const { return m_view ? m_view : m_own.data(); }
inline const MCommand* CommandList::end() const { return begin() + size(); }
inline MCommand& CommandList::operator[](size_t i) { return begin()[i]; }
inline const MCommand& CommandList::operator[](size_t i) const { return begin()[i]; }

inline std::span<MCommand> CommandBlock::operator*() {
  if (FViewing()) return {Viewed(), 1};
  if (m_bits) return {OwnedPtr()->data(), OwnedPtr()->size()};
  return {};
}
inline std::span<const MCommand> CommandBlock::operator*() const {
  if (FViewing()) return {Viewed(), 1};
  if (m_bits) return {OwnedPtr()->data(), OwnedPtr()->size()};
  return {};
}
