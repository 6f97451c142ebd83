#pragma once
// Integer expressions: flag reads, arithmetic, comparisons, && and ||, parentheses and calls of
// the query functions. The evaluator does not tokenise: it replaces the innermost group or call
// by its value until none is left, then splits the flat text with the matcher's automata.
// All operators have the same precedence and group from the left.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MRegEx;

class MExpression {
 public:
  enum OPERATOR : int32_t {
    None = 0,
    Modulo = 1,
    Divide = 2,
    Multiply = 3,
    Subtract = 4,
    Add = 5,
    NotEqual = 6,
    Equal = 7,
    GreaterEqual = 8,
    Greater = 9,
    LessEqual = 10,
    Less = 11,
    Or = 12,
    And = 13,
  };

  struct Section {
    int32_t start = 0;
    int32_t length = 0;
  };

  static constexpr const char* FUNCTION_RAND = "rand";
  static constexpr const char* FUNCTION_ITEMROLL = "itemroll";
  static constexpr const char* FUNCTION_HASFLAG = "hasflag";
  static constexpr const char* FUNCTION_HASSTATE = "hasstate";
  static constexpr const char* FUNCTION_HASPROPERTY = "hasproperty";
  static constexpr const char* FUNCTION_ISSET = "isset";
  static constexpr const char* FUNCTION_HASSKILL = "hasskill";
  static constexpr const char* FUNCTION_HASITEM = "hasitem";
  static constexpr const char* FUNCTION_HASGEAR = "hasgear";
  static constexpr const char* FUNCTION_MATCHSTRING = "matchstring";
  static constexpr const char* FUNCTION_NODEEXISTS = "nodeexists";
  static constexpr const char* FUNCTION_DIVISIBLE = "divisible";
  static constexpr const char* FUNCTION_EMPTYSPACE = "emptyspace";
  static constexpr const char* FUNCTION_HASNPCSTOREITEM = "hasnpcstoreitem";
  static constexpr const char* FUNCTION_HASJOURNAL = "hasjournal";
  static constexpr const char* FUNCTION_HASEFFECT = "haseffect";
  static constexpr const char* FUNCTION_HASACHIEVEMENT = "hasachievement";
  static constexpr const char* FUNCTION_COUNTFLAGS = "countflags";
  static constexpr const char* FUNCTION_COUNTDAILYFLAGS = "countdailyflags";
  static constexpr const char* FUNCTION_COUNTPERMAFLAGS = "countpermaflags";

  std::string original;

  // The entry point: substitutes the text, then evaluates it, in the shared instance.
  static int32_t Evaluate(const std::string& text);
  int32_t Evaluate();
  int32_t EvaluateExpression(const std::string& text);
  // Evaluates without substitution.
  int32_t EvaluateInternal(std::string_view text);
  std::string ToString() const { return original; }

  static MExpression& s_exprStatic();

  // A text's evaluation made ready once, for texts whose substitution does not depend on the run
  // (no tokens): the flat text without parentheses becomes the tree of its splits, any other the
  // substituted text. Evaluating it gives what Evaluate gives on the text, state for state.
  class Prepared;
  // None when the text's substitution depends on the run.
  static std::shared_ptr<const Prepared> Prepare(const std::string& text);
  static int32_t Evaluate(const Prepared& prepared);

  // The substring without surrounding white space; a count below 0 runs to the end.
  static std::string TrimmedSubstring(std::string_view text, int32_t start, int32_t count);
  // Splits at commas outside nested parentheses; a ')' outside them ends the list.
  static std::vector<std::string> ParseFunctionArgs(std::string_view text);

  // The automata.
  static const MRegEx& s_mreFunction();
  static const MRegEx& s_mreBoolean();
  static const MRegEx& s_mreComparator();
  static const MRegEx& s_mreArithmetic();
  static const MRegEx& s_mreNumber();
  static const MRegEx& s_mreProperty();

  // The splits of a flat text (exposed for tests).
  static bool FFindFunction(std::string_view text, std::string_view& name, std::string_view& args);
  static bool FFindBoolean(std::string_view text, OPERATOR& op, std::string_view& left, std::string_view& right);
  static bool FFindComparator(std::string_view text, OPERATOR& op, std::string_view& left, std::string_view& right);
  static bool FFindArithmetic(std::string_view text, OPERATOR& op, std::string_view& left, std::string_view& right);
  static bool FFindNumber(std::string_view text, int32_t& value);
  static bool FFindProperty(std::string_view text, std::string_view& name, bool& fNot, bool& fNegate);

 private:
  int32_t EvaluateInternalParensFirst(std::string_view text);
  int32_t EvaluateInternalOperations(std::string_view text);
  int32_t EvaluateFunction(std::string_view text);
  void ReportArgumentCount(std::string_view name, int expected, size_t count);
};
