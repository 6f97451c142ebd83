/*
 * Evaluates integer expressions written as text. Evaluate substitutes the text, then works on it
 * directly: the innermost group or function call is computed and replaced by its decimal value
 * until no complete group is left. Flat text is split at a boolean, comparison or arithmetic
 * operator, or read as a number or a property. Small automata find the splits, and their handlers
 * note the positions. Prepare does the splitting once and keeps a tree for repeated evaluation,
 * which falls back to the text route where the two could differ.
 */
#include "script/MExpression.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "combat/CombatServices.h"
#include "data/records/MData.h"
#include "engine/Random.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MRegEx.h"
#include "script/ScriptModel.h"
#include "script/ScriptText.h"

namespace {

using Re = MRegEx;

// 32-bit two's-complement arithmetic without signed overflow.
int32_t Wrap(uint32_t u) { return static_cast<int32_t>(u); }
// Conversion to unsigned makes overflow wrap: 2147483647 + 1 gives -2147483648.
int32_t AddWrap(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t SubWrap(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t MulWrap(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t NegWrap(int32_t a) { return Wrap(0u - static_cast<uint32_t>(a)); }

// A zero divisor leaves the dividend unchanged, so 7 / 0 is 7. Other quotients are cut towards
// zero: -7 / 2 is -3.
int32_t DivideSafe(int32_t a, int32_t b) {
  if (b == 0) return a;
  if (b == -1) return NegWrap(a);  // the smallest value divided by -1 gives itself
  return a / b;
}

int32_t ModuloSafe(int32_t a, int32_t b) {
  if (b == 0) return a;
  // Answered without the % operator, because the smallest value % -1 is undefined in C++. Any
  // other remainder takes the sign of a: -7 % 3 is -1.
  if (b == -1) return 0;
  return a % b;
}

// The operators on two operands, both evaluated already (neither side is skipped).
int32_t Logical(MExpression::OPERATOR op, int32_t a, int32_t b) {
  return (op == MExpression::Or ? (a != 0 || b != 0) : (a != 0 && b != 0)) ? 1 : 0;
}

int32_t Compare(MExpression::OPERATOR op, int32_t a, int32_t b) {
  switch (op) {
    case MExpression::NotEqual: return a != b;
    case MExpression::Equal: return a == b;
    case MExpression::GreaterEqual: return a >= b;
    case MExpression::Greater: return a > b;
    case MExpression::LessEqual: return a <= b;
    case MExpression::Less: return a < b;
    default: return 0;
  }
}

int32_t Arithmetic(MExpression::OPERATOR op, int32_t a, int32_t b) {
  switch (op) {
    case MExpression::Add: return AddWrap(a, b);
    case MExpression::Subtract: return SubWrap(a, b);
    case MExpression::Multiply: return MulWrap(a, b);
    case MExpression::Divide: return DivideSafe(a, b);
    case MExpression::Modulo: return ModuloSafe(a, b);
    default: return 0;
  }
}

// Records, for the split searches, where the characters of each group lie (byte offsets).
struct GroupSpans final : MRegEx::HandleCharacter {
  const MRegEx& re;
  explicit GroupSpans(const MRegEx& re) : re(re) {}
  static constexpr size_t NONE = static_cast<size_t>(-1);
  size_t lastEnd[3] = {NONE, NONE, NONE};
  size_t firstStart[3] = {NONE, NONE, NONE};
  void operator()(char32_t, int32_t group) override {
    // Only groups 0 to 2 have a slot in the arrays.
    if (group < 0 || group > 2) return;
    if (firstStart[group] == NONE) firstStart[group] = re.iChCur;
    // The end lies just past the character, counted in bytes: a two-byte character at offset 3
    // ends at 5.
    lastEnd[group] = re.iChCur + re.cbChCur;
  }
};

std::string_view TrimView(std::string_view s) { return ScriptText::Trim(s); }

// Whether text holds one of the ASCII characters of set (a quick test before running an automaton).
bool FContainsAny(std::string_view text, std::string_view set) {
  // Bytes of 128 and above are passed over in text, so parts of a multi-byte character can't
  // match. The characters of set index the table without a check and must be ASCII.
  bool table[128] = {};
  for (char c : set) table[static_cast<unsigned char>(c)] = true;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 128 && table[static_cast<unsigned char>(c)]) return true;
  return false;
}

// The first ')' (close) and the last '(' before it (open); npos for what is not there.
void InnermostGroup(std::string_view text, size_t& open, size_t& close) {
  open = std::string_view::npos;
  close = text.find(')');
  // In "a*(b+(c))" the first ')' is at 7 and the last '(' before it at 5, which encloses "c".
  // Without a ')' the whole text is searched for the '('.
  size_t upTo = close == std::string_view::npos ? text.size() : close;
  if (upTo > 0) open = text.substr(0, upTo).rfind('(');
}

enum class Fn {
  Rand,
  ItemRoll,
  HasFlag,
  HasState,
  HasProperty,
  HasSkill,
  HasItem,
  HasGear,
  MatchString,
  NodeExists,
  Divisible,
  EmptySpace,
  HasNpcStoreItem,
  HasJournal,
  HasEffect,
  HasAchievement,
  CountFlags,
  CountDailyFlags,
  CountPermaFlags,
};

// Names are matched exactly, case included. FUNCTION_HASPROPERTY and FUNCTION_ISSET lead to the
// same function.
const std::unordered_map<std::string_view, Fn>& FunctionTable() {
  static const std::unordered_map<std::string_view, Fn> table = {
      {MExpression::FUNCTION_RAND, Fn::Rand},
      {MExpression::FUNCTION_ITEMROLL, Fn::ItemRoll},
      {MExpression::FUNCTION_HASFLAG, Fn::HasFlag},
      {MExpression::FUNCTION_HASSTATE, Fn::HasState},
      {MExpression::FUNCTION_HASPROPERTY, Fn::HasProperty},
      {MExpression::FUNCTION_ISSET, Fn::HasProperty},
      {MExpression::FUNCTION_HASSKILL, Fn::HasSkill},
      {MExpression::FUNCTION_HASITEM, Fn::HasItem},
      {MExpression::FUNCTION_HASGEAR, Fn::HasGear},
      {MExpression::FUNCTION_MATCHSTRING, Fn::MatchString},
      {MExpression::FUNCTION_NODEEXISTS, Fn::NodeExists},
      {MExpression::FUNCTION_DIVISIBLE, Fn::Divisible},
      {MExpression::FUNCTION_EMPTYSPACE, Fn::EmptySpace},
      {MExpression::FUNCTION_HASNPCSTOREITEM, Fn::HasNpcStoreItem},
      {MExpression::FUNCTION_HASJOURNAL, Fn::HasJournal},
      {MExpression::FUNCTION_HASEFFECT, Fn::HasEffect},
      {MExpression::FUNCTION_HASACHIEVEMENT, Fn::HasAchievement},
      {MExpression::FUNCTION_COUNTFLAGS, Fn::CountFlags},
      {MExpression::FUNCTION_COUNTDAILYFLAGS, Fn::CountDailyFlags},
      {MExpression::FUNCTION_COUNTPERMAFLAGS, Fn::CountPermaFlags},
  };
  return table;
}

// A uniform integer in [lo, hi], both included.
int32_t RandInclusive(int32_t lo, int32_t hi) {
  if (hi < INT32_MAX) return engine::Random::Range(lo, hi + 1);
  // hi + 1 would overflow here, so the range is drawn one lower and the result moved up by one:
  // for lo = 5 the draw starts at 4 and 1 is added.
  if (lo > INT32_MIN) return engine::Random::Range(lo - 1, hi) + 1;
  return engine::Random::Range(lo, hi);
}

}  // namespace

// ---- automata ---------------------------------------------------------------------------------

namespace {

// One transition of an automaton written as a table: on a character, on each character of a set,
// on a character class, or on nothing (group and next state as MRegEx::AddTransition takes them).
struct Move {
  enum class Kind { Character, Characters, Class, Empty };
  Kind kind;
  char16_t ch = 0;
  std::u16string_view characters;
  Re::CharacterClass cc = Re::Nothing;
  int32_t group;
  int32_t next;
  // The type of the first argument picks the constructor and so the kind; a pair of integers is an
  // empty move. That lets the tables below mix characters, sets and classes in plain braces.
  Move(char16_t ch, int32_t group, int32_t next) : kind(Kind::Character), ch(ch), group(group), next(next) {}
  Move(std::u16string_view set, int32_t group, int32_t next)
      : kind(Kind::Characters), characters(set), group(group), next(next) {}
  Move(Re::CharacterClass cc, int32_t group, int32_t next) : kind(Kind::Class), cc(cc), group(group), next(next) {}
  Move(int32_t group, int32_t next) : kind(Kind::Empty), group(group), next(next) {}
};

// The automaton of a table: one row of moves per state, in order.
MRegEx Automaton(std::initializer_list<std::initializer_list<Move>> states) {
  // A state's number is its row's position, counted from 0, so inserting a row means renumbering
  // the next values. Moves are added in the order written, which puts particular characters ahead
  // of AnyCharacter in the tables below.
  MRegEx r;
  for (const auto& moves : states) {
    r.AddState();
    for (const Move& m : moves) {
      switch (m.kind) {
        case Move::Kind::Character: r.AddTransition(m.ch, m.group, m.next); break;
        case Move::Kind::Characters:
          for (char16_t c : m.characters) r.AddTransition(c, m.group, m.next);
          break;
        case Move::Kind::Class: r.AddTransition(m.cc, m.group, m.next); break;
        case Move::Kind::Empty: r.AddTransition(m.group, m.next); break;
      }
    }
  }
  return r;
}

constexpr int32_t NO_GROUP = Re::NO_GROUP;
constexpr int32_t FAIL = Re::ID_FAIL;
constexpr int32_t SUCCEED = Re::ID_SUCCEED;

}  // namespace

// Group 0 is the name with the white space around it, group 1 the '(' and group 2 the arguments.
// The match ends at the first ')', which is enough because the caller passes an innermost group.
const MRegEx& MExpression::s_mreFunction() {
  static const MRegEx re = Automaton({
      {{Re::Whitespace, 0, 0}, {Re::LetterOrDigit, 0, 1}},
      {{Re::LetterOrDigit, 0, 1}, {Re::Whitespace, 0, 2}, {u'(', 1, 3}},
      {{Re::Whitespace, 0, 2}, {u'(', 1, 3}},
      {{u')', NO_GROUP, SUCCEED}, {Re::AnyCharacter, 2, 3}},
  });
  return re;
}

// Group 0 is the left side, group 1 the two operator characters, group 2 the right side. The split
// falls at the first operator, and "&&" and "||" have equal rank: "0&&1||1" is 0 && (1||1), which
// gives 0. The left side must not be empty, but the right side may be.
const MRegEx& MExpression::s_mreBoolean() {
  static const MRegEx re = Automaton({
      {{Re::Whitespace, 0, 0}, {u"&|", NO_GROUP, FAIL}, {Re::AnyCharacter, 0, 1}},
      {{u'&', 1, 2}, {u'|', 2, 3}, {Re::AnyCharacter, 0, 1}},
      {{u'&', 1, 4}},
      {{u'|', 1, 4}},
      {{Re::AnyCharacter, 2, 4}, {Re::Eof, NO_GROUP, SUCCEED}},
  });
  return re;
}

// Group 1 collects the run of operator characters between the two sides; FFindComparator decides
// whether the run is a known operator. There is no match when the text starts with one of these
// characters, when the right side is missing, or when another such character follows inside the
// right side, as in "a<b<c".
const MRegEx& MExpression::s_mreComparator() {
  static constexpr std::u16string_view OPS = u"=<>!";
  static const MRegEx re = Automaton({
      {{OPS, NO_GROUP, FAIL}, {Re::AnyCharacter, 0, 1}},
      {{OPS, 1, 2}, {Re::AnyCharacter, 0, 1}},
      {{OPS, 1, 2}, {Re::AnyCharacter, 2, 3}},
      {{OPS, NO_GROUP, FAIL}, {Re::AnyCharacter, 2, 3}, {Re::Eof, NO_GROUP, SUCCEED}},
  });
  return re;
}

// A '-' before the first operand belongs to group 0 as a sign. An operator at the end of the text
// gives no match, since Eof is accepted only after an operand has begun.
const MRegEx& MExpression::s_mreArithmetic() {
  // After an operand each operator character starts the next one, its group naming the operator.
  static const MRegEx re = Automaton({
      {{u'+', NO_GROUP, FAIL}, {u'-', 0, 0}, {u"*/%", NO_GROUP, FAIL}, {Re::AnyCharacter, 0, 1}},
      {{u'+', Add, 2}, {u'-', Subtract, 2}, {u'*', Multiply, 2}, {u'/', Divide, 2}, {u'%', Modulo, 2},
       {Re::AnyCharacter, 0, 1}},
      {{u'+', Add, 2}, {u'-', Subtract, 2}, {u'*', Multiply, 2}, {u'/', Divide, 2}, {u'%', Modulo, 2},
       {Re::AnyCharacter, 0, 3}},
      {{u'+', Add, 2}, {u'-', Subtract, 2}, {u'*', Multiply, 2}, {u'/', Divide, 2}, {u'%', Modulo, 2},
       {Re::AnyCharacter, 0, 3}, {Re::Eof, NO_GROUP, SUCCEED}},
  });
  return re;
}

// White space, then '-' and '!' in any mix, then at least one digit. What follows the digits isn't
// looked at, so "12abc" reads as 12.
const MRegEx& MExpression::s_mreNumber() {
  static const MRegEx re = Automaton({
      {{Re::Whitespace, NO_GROUP, 0}, {u"-!", 0, 0}, {NO_GROUP, 1}},
      {{Re::Digit, 0, 2}},
      {{Re::Digit, 0, 2}, {NO_GROUP, SUCCEED}},
  });
  return re;
}

// Group 0 takes the leading white space and signs, group 1 the name. The first character of a name
// may be anything else; after it the name runs on through identifier characters and ':' and ends
// at the first character that is neither.
const MRegEx& MExpression::s_mreProperty() {
  static const MRegEx re = Automaton({
      {{Re::Whitespace, 0, 0}, {u"!-", 0, 0}, {Re::AnyCharacter, 1, 1}},
      {{Re::Identifier, 1, 1}, {u':', 1, 1}, {Re::AnyCharacter, NO_GROUP, SUCCEED}, {Re::Eof, NO_GROUP, SUCCEED}},
  });
  return re;
}

// ---- splits -----------------------------------------------------------------------------------

bool MExpression::FFindFunction(std::string_view text, std::string_view& name, std::string_view& args) {
  // For "f(1,6)" the name is "f" and args is "1,6". Both are views into text, so they hold only
  // while text does.
  const MRegEx& re = s_mreFunction();
  GroupSpans spans(re);
  if (!re.FTryMatch(text, &spans)) return false;
  size_t nameEnd = spans.lastEnd[0] == GroupSpans::NONE ? 0 : spans.lastEnd[0];
  name = TrimView(text.substr(0, nameEnd));
  // "f()" has no character in group 2, so its arguments are an empty view.
  if (spans.firstStart[2] == GroupSpans::NONE)
    args = std::string_view();
  else
    args = text.substr(spans.firstStart[2], spans.lastEnd[2] - spans.firstStart[2]);
  return true;
}

bool MExpression::FFindBoolean(std::string_view text, OPERATOR& op, std::string_view& left, std::string_view& right) {
  // The automaton can only succeed on a doubled '&' or '|'.
  if (text.find("&&") == std::string_view::npos && text.find("||") == std::string_view::npos) return false;
  const MRegEx& re = s_mreBoolean();
  GroupSpans spans(re);
  if (!re.FTryMatch(text, &spans)) return false;
  // The operator starts where group 0 ends. In "a && b" that is 2, and group 1 ends at 4, so the
  // sides trim to "a" and "b".
  size_t opStart = spans.lastEnd[0];
  size_t rightStart = spans.lastEnd[1];
  if (opStart == GroupSpans::NONE || rightStart == GroupSpans::NONE || opStart >= text.size()) return false;
  // One character is enough to tell the operators apart, as the automaton accepts only a doubled
  // one.
  char c = text[opStart];
  if (c == '&')
    op = And;
  else if (c == '|')
    op = Or;
  else
    return false;
  left = TrimView(text.substr(0, opStart));
  right = TrimView(text.substr(rightStart));
  return true;
}

bool MExpression::FFindComparator(std::string_view text, OPERATOR& op, std::string_view& left, std::string_view& right) {
  if (!FContainsAny(text, "=<>!")) return false;  // no operator character
  const MRegEx& re = s_mreComparator();
  GroupSpans spans(re);
  if (!re.FTryMatch(text, &spans)) return false;
  size_t opStart = spans.lastEnd[0];
  size_t opEnd = spans.lastEnd[1];
  if (opStart == GroupSpans::NONE || opEnd == GroupSpans::NONE || opEnd <= opStart) return false;
  std::string_view opText = text.substr(opStart, opEnd - opStart);
  // A lone '!' isn't a comparison, so "-!a" goes on to be read as a property with signs.
  if (opText.size() == 1) {
    switch (opText[0]) {
      case '<': op = Less; break;
      case '=': op = Equal; break;
      case '>': op = Greater; break;
      default: return false;
    }
  } else if (opText.size() == 2) {
    // Several spellings share a meaning: "<>", "><" and "!=" are NotEqual, and "!<" is
    // GreaterEqual. Pairs not listed, such as "=<", give no split.
    if (opText == "<=") op = LessEqual;
    else if (opText == "<>") op = NotEqual;
    else if (opText == "==") op = Equal;
    else if (opText == ">=") op = GreaterEqual;
    else if (opText == "><") op = NotEqual;
    else if (opText == "!<") op = GreaterEqual;
    else if (opText == "!=") op = NotEqual;
    else if (opText == "!>") op = LessEqual;
    else return false;
  } else {
    return false;
  }
  left = TrimView(text.substr(0, opStart));
  right = TrimView(text.substr(opEnd));
  return true;
}

namespace {

// Keeps the last operator met, which is where the text is split. Operators are thus taken from
// left to right without precedence: "10-2-3" is (10-2)-3 = 5, and "2+3*4" is (2+3)*4 = 20.
struct ArithmeticHandler final : MRegEx::HandleCharacter {
  const MRegEx& re;
  explicit ArithmeticHandler(const MRegEx& re) : re(re) {}
  static constexpr size_t NONE = static_cast<size_t>(-1);
  int32_t lastOp = 0;
  size_t lastOpPos = NONE;
  size_t lastOpEnd = NONE;
  void operator()(char32_t ch, int32_t group) override {
    if (group == 0) return;
    size_t pos = re.iChCur;
    // In "4*-2" the '*' ends at 2 and the '-' stands at 2, so it stays with the right side and the
    // result is -8. White space between the two would make the '-' an operator.
    if (ch == '-' && pos == lastOpEnd) return;  // a sign right after an operator
    lastOp = group;
    lastOpPos = pos;
    lastOpEnd = pos + re.cbChCur;
  }
};

struct NumberHandler final : MRegEx::HandleCharacter {
  bool fNot = false;
  bool fNegate = false;
  uint32_t value = 0;
  // Each '!' or '-' flips its flag, so "--5" is 5. The digits add up in unsigned arithmetic and
  // wrap instead of overflowing: "4294967297" gives 1.
  void operator()(char32_t ch, int32_t) override {
    if (ch == '!')
      fNot = !fNot;
    else if (ch == '-')
      fNegate = !fNegate;
    else
      value = value * 10u + static_cast<uint32_t>(ScriptText::DigitValue(ch));
  }
};

struct PropertyHandler final : MRegEx::HandleCharacter {
  const MRegEx& re;
  explicit PropertyHandler(const MRegEx& re) : re(re) {}
  static constexpr size_t NONE = static_cast<size_t>(-1);
  bool fNot = false;
  bool fNegate = false;
  size_t start = NONE;
  size_t end = NONE;
  // Signs flip their flags as in NumberHandler; white space in group 0 changes nothing. Group 1
  // characters widen the span of the name.
  void operator()(char32_t ch, int32_t group) override {
    if (group == 0) {
      if (ch == '!') fNot = !fNot;
      if (ch == '-') fNegate = !fNegate;
      return;
    }
    if (start == NONE) start = re.iChCur;
    end = re.iChCur + re.cbChCur;
  }
};

}  // namespace

bool MExpression::FFindArithmetic(std::string_view text, OPERATOR& op, std::string_view& left, std::string_view& right) {
  if (!FContainsAny(text, "+-*/%")) return false;  // no operator character
  const MRegEx& re = s_mreArithmetic();
  ArithmeticHandler handler(re);
  if (!re.FTryMatch(text, &handler) || handler.lastOpPos == ArithmeticHandler::NONE) return false;
  // The automaton's group numbers are the OPERATOR values themselves, so the cast needs no table.
  // These values must not be 0, which marks operand characters.
  op = static_cast<OPERATOR>(handler.lastOp);
  left = TrimView(text.substr(0, handler.lastOpPos));
  right = TrimView(text.substr(handler.lastOpEnd));
  return true;
}

bool MExpression::FFindNumber(std::string_view text, int32_t& value) {
  NumberHandler handler;
  if (!s_mreNumber().FTryMatch(text, &handler)) return false;
  int32_t n = Wrap(handler.value);
  if (handler.fNegate) n = NegWrap(n);
  // '-' is applied before '!', whatever their order in the text: "-!0" gives 1. A property applies
  // them the other way round, so "-!a" with a at 0 gives -1.
  if (handler.fNot) n = n == 0 ? 1 : 0;
  value = n;
  return true;
}

bool MExpression::FFindProperty(std::string_view text, std::string_view& name, bool& fNot, bool& fNegate) {
  const MRegEx& re = s_mreProperty();
  PropertyHandler handler(re);
  if (!re.FTryMatch(text, &handler) || handler.start == PropertyHandler::NONE) return false;
  // A view into text; callers that keep the name copy it.
  name = text.substr(handler.start, handler.end - handler.start);
  fNot = handler.fNot;
  fNegate = handler.fNegate;
  return true;
}

// ---- evaluation -------------------------------------------------------------------------------

MExpression& MExpression::s_exprStatic() {
  static MExpression shared;
  return shared;
}

int32_t MExpression::Evaluate(const std::string& text) {
  MExpression& shared = s_exprStatic();
  shared.original = text;
  return shared.Evaluate();
}

int32_t MExpression::Evaluate() {
  // Substitution comes before any splitting, so operators and parentheses in the substituted text
  // are evaluated like the rest.
  std::string substituted = MCommand::MadlibString(original);
  // TrimMore without its escape pass when there is no backslash to resolve.
  if (substituted.find('\\') != std::string::npos) substituted = MData::TrimMore(substituted);
  return EvaluateInternalParensFirst(ScriptText::Trim(substituted));
}

// An expression split ahead of time. Nodes refer to one another by index in one vector, and
// properties are kept by name and read at each evaluation. When fTree is false there is no usable
// tree and flat is evaluated as text.
class MExpression::Prepared {
 public:
  enum class Kind : uint8_t { Boolean, Comparator, Arithmetic, Number, Property, Group };
  // The defaults make a number of value 0, which is what text that is neither an operation, a
  // number nor a property evaluates to.
  struct Node {
    Kind kind = Kind::Number;
    OPERATOR op = None;
    bool fNot = false;
    bool fNegate = false;
    // The number itself, or for a Group node the index of its value among the groups.
    int32_t value = 0;
    uint32_t left = 0;
    uint32_t right = 0;
    std::string name;
  };

  std::string original;
  // The text the substitution's error names, logged on every evaluation as the substitution does.
  std::optional<std::string> unmatched;
  // The substituted, trimmed text, evaluated as it stands when it holds a parenthesis.
  std::string flat;
  bool fTree = false;
  std::vector<Node> nodes;
  uint32_t root = 0;
  // The parenthesised groups, innermost and leftmost first, as the text's evaluation takes them;
  // a Group node stands for the value of one. Each group's text is replaced by a stand-in number
  // while the rest is split, which splits it as the group's value splits it when that is not
  // negative (a negative value's sign can join the text around it: the text is evaluated then).
  std::vector<uint32_t> groupRoots;
  // Group g is written as GROUP_MARK + g, a plain positive number that still fits in 32 bits.
  static constexpr int32_t GROUP_MARK = 2000000000;

  static bool FIsOperatorChar(char c) { return std::string_view("&|<>=+-*/%").find(c) != std::string_view::npos; }

  // Splits a text with plain parenthesised groups; false (nothing kept) for anything else: a
  // function call, an unmatched ')', a group touching a name or a number.
  bool FBuildGrouped(std::string buf) {
    if (buf.find("200000000") != std::string::npos) return false;
    // The tests below look at single bytes, while the text route decodes whole characters;
    // non-ASCII text is left to that route.
    for (char c : buf)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    auto white = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (true) {
      size_t open, close;
      InnermostGroup(buf, open, close);
      if (close == std::string::npos) break;
      if (open == std::string::npos) return false;
      size_t j = open;
      while (j > 0 && white(buf[j - 1])) --j;
      if (j > 0 && buf[j - 1] != '(' && !FIsOperatorChar(buf[j - 1])) return false;
      size_t k = close + 1;
      while (k < buf.size() && white(buf[k])) ++k;
      // The same test on the right side, where '!' is allowed only as part of "!=".
      if (k < buf.size() && buf[k] != ')' && !FIsOperatorChar(buf[k]) &&
          !(buf[k] == '!' && k + 1 < buf.size() && buf[k + 1] == '='))
        return false;
      // Built before buf changes, because the view points into it; the nodes copy the names they
      // keep. Inner groups get lower indexes than the groups around them.
      groupRoots.push_back(Build(std::string_view(buf).substr(open + 1, close - open - 1)));
      // "(a+b)*(c-d)" becomes "2000000000*(c-d)" and on the next pass "2000000000*2000000001".
      buf.replace(open, close + 1 - open, std::to_string(GROUP_MARK + static_cast<int32_t>(groupRoots.size() - 1)));
    }
    root = Build(buf);
    // Every stand-in must have come out as a number of its own, once.
    std::vector<int> seen(groupRoots.size(), 0);
    for (Node& node : nodes) {
      if (node.kind != Kind::Number || node.value < GROUP_MARK) continue;
      int32_t g = node.value - GROUP_MARK;
      if (static_cast<size_t>(g) >= groupRoots.size()) return false;
      ++seen[static_cast<size_t>(g)];
      node.kind = Kind::Group;
      node.value = g;
    }
    // A sign in front of a group is caught here: "-(a)" becomes the number -2000000000, which lies
    // below GROUP_MARK and so isn't counted for its group.
    for (int n : seen)
      if (n != 1) return false;
    return true;
  }

  // The splits of a flat text without ')', in the order EvaluateInternalOperations tries them.
  uint32_t Build(std::string_view text) {
    // The slot is taken before the children are built, so a parent's index is lower than theirs
    // and the first Build of a flat text returns 0.
    uint32_t index = static_cast<uint32_t>(nodes.size());
    nodes.emplace_back();
    OPERATOR op = None;
    std::string_view left, right;
    Kind kind;
    if (FFindBoolean(text, op, left, right))
      kind = Kind::Boolean;
    else if (FFindComparator(text, op, left, right))
      kind = Kind::Comparator;
    else if (FFindArithmetic(text, op, left, right))
      kind = Kind::Arithmetic;
    else {
      int32_t number;
      std::string_view name;
      bool fNot = false, fNegate = false;
      if (FFindNumber(text, number)) {
        nodes[index].value = number;
      } else if (FFindProperty(text, name, fNot, fNegate)) {
        Node& node = nodes[index];
        node.kind = Kind::Property;
        node.name = std::string(name);
        node.fNot = fNot;
        node.fNegate = fNegate;
      }
      return index;
    }
    // Each side is shorter than text, since the operator is left out, so the recursion ends.
    uint32_t l = Build(left);
    uint32_t r = Build(right);
    // Taken only now: the nested Build calls grow the vector, and an earlier reference could point
    // to memory it has given up.
    Node& node = nodes[index];
    node.kind = kind;
    node.op = op;
    node.left = l;
    node.right = r;
    return index;
  }

  // groups may be null only for a tree without Group nodes. Both operands are evaluated even when
  // the left one already settles a boolean, as on the text route.
  int32_t Eval(uint32_t index, const int32_t* groups = nullptr) const {
    const Node& node = nodes[index];
    switch (node.kind) {
      case Kind::Number:
        return node.value;
      case Kind::Group:
        return groups[node.value];
      case Kind::Property: {
        // Read through the top context at each evaluation, so one prepared expression serves
        // different contexts and sees changed values.
        int32_t value = MEvalContext::GetInt(node.name, 0, false);
        if (node.fNot) value = value == 0 ? 1 : 0;
        if (node.fNegate) value = NegWrap(value);
        return value;
      }
      case Kind::Boolean:
      case Kind::Comparator:
      case Kind::Arithmetic: {
        int32_t a = Eval(node.left, groups);
        int32_t b = Eval(node.right, groups);
        if (node.kind == Kind::Boolean) return Logical(node.op, a, b);
        return node.kind == Kind::Comparator ? Compare(node.op, a, b) : Arithmetic(node.op, a, b);
      }
    }
    return 0;
  }
};

// Null means that StrMadlibStatic gave no text to prepare. A text that can't be made into a tree
// still gives a result, with fTree false.
std::shared_ptr<const MExpression::Prepared> MExpression::Prepare(const std::string& text) {
  std::optional<std::string> unmatched;
  std::optional<std::string> substituted = MCommand::StrMadlibStatic(text, &unmatched);
  if (!substituted) return nullptr;
  if (substituted->find('\\') != std::string::npos) substituted = MData::TrimMore(*substituted);
  auto prepared = std::make_shared<Prepared>();
  prepared->original = text;
  prepared->unmatched = std::move(unmatched);
  prepared->flat = std::string(ScriptText::Trim(*substituted));
  // Without a ')' there can be no complete group or call, so one Build covers the whole text.
  if (prepared->flat.find(')') == std::string::npos) {
    prepared->fTree = true;
    prepared->root = prepared->Build(prepared->flat);
  } else if (prepared->FBuildGrouped(prepared->flat)) {
    // FBuildGrouped worked on a copy, so flat still has its parentheses for the fallback on a
    // negative group.
    prepared->fTree = true;
  } else {
    // The attempt may have left nodes and groups behind before it gave up.
    prepared->nodes.clear();
    prepared->groupRoots.clear();
  }
  return prepared;
}

int32_t MExpression::Evaluate(const Prepared& prepared) {
  // A substitution nested too deeply gives its error text in place of the text: the full path.
  if (MCommand::FMadlibNestingFull()) return Evaluate(prepared.original);
  if (prepared.unmatched) MCommand::LogUnmatchedDelimiters(*prepared.unmatched);
  if (prepared.fTree && prepared.groupRoots.empty()) return prepared.Eval(prepared.root);
  if (prepared.fTree) {
    // Reading flags has no side effects, so a group found negative can be read again below.
    constexpr size_t SMALL = 8;
    // Up to eight group values fit on the stack; only a larger expression allocates.
    int32_t small[SMALL];
    std::vector<int32_t> large;
    int32_t* values = small;
    if (prepared.groupRoots.size() > SMALL) {
      large.resize(prepared.groupRoots.size());
      values = large.data();
    }
    bool fNegative = false;
    for (size_t g = 0; g < prepared.groupRoots.size() && !fNegative; ++g) {
      // Going upwards is required: a group may contain Group nodes, and these refer to lower
      // indexes whose values are already filled in.
      values[g] = prepared.Eval(prepared.groupRoots[g], values);
      fNegative = values[g] < 0;
    }
    if (!fNegative) return prepared.Eval(prepared.root, values);
  }
  // The text route starts from flat, which is already substituted and trimmed, so neither step is
  // repeated. original is set for the error texts.
  MExpression& shared = s_exprStatic();
  shared.original = prepared.original;
  return shared.EvaluateInternalParensFirst(prepared.flat);
}

int32_t MExpression::EvaluateExpression(const std::string& text) {
  original = text;
  return Evaluate();
}

int32_t MExpression::EvaluateInternal(std::string_view text) { return EvaluateInternalParensFirst(text); }

// A negative start counts as 0, a start past the end gives an empty string, and a negative count
// means up to the end. For " ab cd" with start 3 and count 2, the piece " c" is trimmed to "c".
std::string MExpression::TrimmedSubstring(std::string_view text, int32_t start, int32_t count) {
  if (start < 0) start = 0;
  if (static_cast<size_t>(start) > text.size()) return std::string();
  std::string_view rest = text.substr(static_cast<size_t>(start));
  if (count >= 0) rest = rest.substr(0, static_cast<size_t>(count));
  return std::string(TrimView(rest));
}

std::vector<std::string> MExpression::ParseFunctionArgs(std::string_view text) {
  std::vector<std::string> args;
  // "f()" thus has no arguments rather than one empty argument, which matters for the count check
  // in EvaluateFunction.
  if (text.empty()) return args;
  for (std::string_view piece : ScriptText::SplitTopLevel(text, true).pieces) args.emplace_back(piece);
  return args;
}

// Rewrites a copy of the text group by group: "2*(3+4)" becomes "2*7", which is then split and
// gives 14. A pass removes one ')' and adds none, so the loop ends.
int32_t MExpression::EvaluateInternalParensFirst(std::string_view text) {
  if (text.find(')') == std::string_view::npos) return EvaluateInternalOperations(text);
  std::string buf(text);
  while (true) {
    size_t open, close;
    InnermostGroup(buf, open, close);
    // An unpaired parenthesis ends the loop too, and the text goes on with it still inside.
    if (close == std::string::npos || open == std::string::npos) return EvaluateInternalOperations(buf);

    // A run of letters, digits and '_' left of the '(' (across white space) makes it a call.
    size_t j = open;
    // Steps back by whole characters, since white space and letters may take several bytes in
    // UTF-8.
    while (j > 0) {
      size_t prev = ScriptText::PrevStart(buf, j);
      char32_t c;
      ScriptText::Decode(buf, prev, c);
      if (!ScriptText::IsWhite(c)) break;
      j = prev;
    }
    size_t k = j;
    while (k > 0) {
      size_t prev = ScriptText::PrevStart(buf, k);
      char32_t c;
      ScriptText::Decode(buf, prev, c);
      if (!(c == '_' || ScriptText::IsLetterOrDigit(c))) break;
      k = prev;
    }
    int32_t value;
    size_t start;
    // In "x+f (1,6)" the '(' is at 4, j moves back to 3 and k to 2, so the call starts at 2. With
    // k equal to j there is no name and the parentheses only group.
    if (k < j) {
      start = k;
      value = EvaluateFunction(std::string_view(buf).substr(k, close + 1 - k));
    } else {
      start = open;
      value = EvaluateInternalOperations(std::string_view(buf).substr(open + 1, close - open - 1));
    }
    // The views into buf were last used above; this replacement makes them invalid. A negative
    // value brings its '-' into the text, where it is read as a sign or an operator according to
    // what stands before it.
    buf.replace(start, close + 1 - start, ScriptText::FormatInt(value));
  }
}

int32_t MExpression::EvaluateInternalOperations(std::string_view text) {
  OPERATOR op = None;
  std::string_view left, right;
  // Tried in order: the first split that applies gives the operator.
  using Operation = int32_t (*)(OPERATOR, int32_t, int32_t);
  using Split = bool (*)(std::string_view, OPERATOR&, std::string_view&, std::string_view&);
  // The order gives the ranks: in "a+1>2&&b" the split falls first at "&&", then at '>', and last
  // at '+'.
  static constexpr std::pair<Split, Operation> SPLITS[] = {
      {FFindBoolean, Logical}, {FFindComparator, Compare}, {FFindArithmetic, Arithmetic}};
  for (const auto& [split, operation] : SPLITS) {
    if (!split(text, op, left, right)) continue;
    // Both sides are evaluated before the operation, so "&&" and "||" skip neither.
    int32_t a = EvaluateInternalParensFirst(left);
    int32_t b = EvaluateInternalParensFirst(right);
    return operation(op, a, b);
  }
  int32_t number;
  // Tried before the property, so a text that starts with a digit is read as a number.
  if (FFindNumber(text, number)) return number;
  std::string_view name;
  bool fNot = false, fNegate = false;
  if (FFindProperty(text, name, fNot, fNegate)) {
    // A property without a value counts as 0, and no warning is asked for.
    int32_t value = MEvalContext::GetInt(std::string(name), 0, false);
    if (fNot) value = value == 0 ? 1 : 0;
    if (fNegate) value = NegWrap(value);
    return value;
  }
  return 0;
}

void MExpression::ReportArgumentCount(std::string_view name, int expected, size_t count) {
  MEvalContext::LogErrorStatic("in expression [" + original + "], function " + std::string(name) + " expects " +
                               ScriptText::FormatInt(expected) + (expected == 1 ? " argument, not " : " arguments, not ") +
                               ScriptText::FormatInt(static_cast<int32_t>(count)));
}

// Takes the text from the name to its ')'. A name that isn't in the table gives 0 without a
// message; a wrong argument count is reported.
int32_t MExpression::EvaluateFunction(std::string_view text) {
  std::string_view name, argText;
  if (!FFindFunction(text, name, argText)) return 0;
  std::vector<std::string> args = ParseFunctionArgs(argText);
  const auto& table = FunctionTable();
  auto it = table.find(name);
  if (it == table.end()) return 0;
  const Fn fn = it->second;

  // -1 marks functions whose arguments may be left out; they skip the count check and deal with
  // the count themselves.
  int arity = 1;
  switch (fn) {
    case Fn::Rand:
    case Fn::MatchString:
    case Fn::Divisible:
    case Fn::HasNpcStoreItem: arity = 2; break;
    case Fn::EmptySpace:
    case Fn::CountFlags:
    case Fn::CountDailyFlags:
    case Fn::CountPermaFlags: arity = -1; break;
    default: break;
  }
  if (arity > 0 && args.size() != static_cast<size_t>(arity)) {
    ReportArgumentCount(name, arity, args.size());
    // Too few arguments end the call, which is why args[0] and args[1] can be indexed below. With
    // too many, the call goes on after the report and the extra ones are ignored.
    if (args.size() < static_cast<size_t>(arity)) return 0;
  }

  ScriptModel& model = ScriptModel::Instance();
  // Used for arguments that are expressions; the other functions take the argument text as a key
  // or a name.
  auto eval = [this](const std::string& s) { return EvaluateInternalParensFirst(s); };
  switch (fn) {
    case Fn::Rand: {
      int32_t a = eval(args[0]);
      int32_t b = eval(args[1]);
      // The two limits may be given in either order.
      return RandInclusive(std::min(a, b), std::max(a, b));
    }
    case Fn::ItemRoll:
      // The draw is from 0 to 99, so an argument of 30 succeeds for 30 of 100 values, 0 or less
      // for none and 100 or more for all.
      return engine::Random::Range(0, 100) < eval(args[0]) ? 1 : 0;
    case Fn::HasFlag:
      // Gives the value itself rather than 1, with negative values raised to 0.
      return std::max<int32_t>(0, eval(args[0]));
    case Fn::HasState:
      return MEvalContext::HasKey("dialog_state." + args[0]) ? 1 : 0;
    case Fn::HasProperty:
      return MEvalContext::FIsSet(args[0]) ? 1 : 0;
    case Fn::HasSkill:
      return model.NSkillLevel(args[0]);
    case Fn::HasItem:
      return model.CItem(args[0]);
    case Fn::HasGear:
      return model.FHasGear(args[0]) ? 1 : 0;
    case Fn::MatchString:
      return ScriptText::EqualsIgnoreCase(TrimView(args[0]), TrimView(args[1])) ? 1 : 0;
    case Fn::NodeExists:
      return MEvalContext::FDoesScriptNodeExistInCurrentContext(std::string(TrimView(args[0]))) ? 1 : 0;
    case Fn::Divisible: {
      int32_t a = eval(args[0]);
      int32_t b = eval(args[1]);
      // 0 counts as divisible by 0, other values don't. Otherwise the remainder decides: 12 and 4
      // give 1, 12 and 5 give 0.
      if (b == 0) return a == 0 ? 1 : 0;
      return ModuloSafe(a, b) == 0 ? 1 : 0;
    }
    case Fn::EmptySpace:
      // Each missing argument is replaced by "middle".
      return CombatServices::Instance().EmptySpace(args.size() > 0 ? args[0] : "middle", args.size() > 1 ? args[1] : "middle");
    case Fn::HasNpcStoreItem:
      return model.CStoreItem(args[0], args[1]);
    case Fn::HasJournal: {
      MData* perma = model.PermaFlags(model.Player());
      return perma && perma->HasKey("journal_" + args[0]) ? 1 : 0;
    }
    case Fn::HasEffect:
      return model.CEffectStacks(args[0]);
    case Fn::HasAchievement:
      return model.FHasAchievement(args[0]) ? 1 : 0;
    case Fn::CountFlags:
    case Fn::CountDailyFlags:
    case Fn::CountPermaFlags: {
      // Extra arguments are reported, and the first is still used as the prefix.
      if (args.size() > 1) ReportArgumentCount(name, 1, args.size());
      std::string prefix = args.empty() ? std::string() : args[0];
      MData* player = model.Player();
      // The three functions differ only in the record they count in; a missing record counts as 0.
      MData* record = fn == Fn::CountFlags        ? player
                      : fn == Fn::CountDailyFlags ? model.DailyFlags(player)
                                                  : model.PermaFlags(player);
      return record ? record->CstrCountFlags(prefix) : 0;
    }
  }
  return 0;
}
