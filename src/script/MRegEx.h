#pragma once
// A small deterministic automaton with ordered choice: states own runs of transitions, and the
// first transition that matches the current character is taken. The expression evaluator and
// the bucket-index reader are built from these.

#include <cstdint>
#include <string_view>
#include <vector>

class MRegEx {
 public:
  enum CharacterClass : int32_t {
    Nothing = 0,  // consumes nothing; also taken at the end of the input
    Eof = 1,      // only at the end of the input
    Whitespace = 2,
    Digit = 3,
    LetterOrDigit = 4,
    Identifier = 5,  // '.', '_', a letter or a digit
    Operator = 6,    // one of OPERATOR_CHARACTERS
    SingleCharacter = 7,
    AnyCharacter = 8,
  };

  struct State {
    int32_t id;
    int32_t transitionFirst;
    int32_t transitionLast;
  };

  struct Transition {
    CharacterClass cc;
    char16_t ch;
    int32_t nGroup;
    int32_t idNextState;
  };

  static constexpr int32_t ID_FAIL = -2;
  static constexpr int32_t ID_SUCCEED = -1;
  static constexpr int32_t NO_GROUP = -1;
  static constexpr std::string_view OPERATOR_CHARACTERS = "=><!|&*/+-%";

  // Called for each consumed character whose transition has a group of 0 or more.
  // iChCur holds the byte position of that character while the handler runs.
  class HandleCharacter {
   public:
    virtual void operator()(char32_t ch, int32_t group) = 0;

   protected:
    ~HandleCharacter() = default;
  };

  std::vector<State> m_aryState;
  std::vector<Transition> m_aryTransition;
  // Byte position and length of the character being handed to the handler.
  mutable size_t iChCur = 0;
  mutable size_t cbChCur = 0;

  int32_t AddState();
  void AddTransition(char16_t ch, int32_t group, int32_t idNext);
  void AddTransition(CharacterClass cc, int32_t group, int32_t idNext);
  void AddTransition(int32_t group, int32_t idNext);

  bool FTryMatch(std::string_view text, HandleCharacter* handler = nullptr) const;

 private:
  void Append(Transition t);
  static bool FMatches(const Transition& t, char32_t c);
  // Per state, the first transition taken on each ASCII character and at the end of the input
  // (-1 for none), built on first match; the automaton itself stays the ordered list above.
  void Compile() const;
  static constexpr int ASCII = 128;
  mutable std::vector<int32_t> m_aryAsciiFirst;
  mutable std::vector<int32_t> m_aryEndFirst;
  mutable bool m_fCompiled = false;
};
