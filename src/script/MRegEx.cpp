#include "script/MRegEx.h"

#include "script/ScriptText.h"

int32_t MRegEx::AddState() {
  int32_t id = static_cast<int32_t>(m_aryState.size());
  int32_t end = static_cast<int32_t>(m_aryTransition.size());
  m_aryState.push_back(State{id, end, end});
  return id;
}

void MRegEx::Append(Transition t) {
  if (m_aryState.empty()) AddState();
  m_aryTransition.push_back(t);
  m_aryState.back().transitionLast = static_cast<int32_t>(m_aryTransition.size());
}

void MRegEx::AddTransition(char16_t ch, int32_t group, int32_t idNext) { Append({SingleCharacter, ch, group, idNext}); }
void MRegEx::AddTransition(CharacterClass cc, int32_t group, int32_t idNext) { Append({cc, u'?', group, idNext}); }
void MRegEx::AddTransition(int32_t group, int32_t idNext) { Append({Nothing, u'?', group, idNext}); }

bool MRegEx::FMatches(const Transition& t, char32_t c) {
  switch (t.cc) {
    case Nothing:
      return true;
    case Eof:
      return false;
    case Whitespace:
      return ScriptText::IsWhite(c);
    case Digit:
      return ScriptText::IsDigit(c);
    case LetterOrDigit:
      return ScriptText::IsLetterOrDigit(c);
    case Identifier:
      return c == '.' || c == '_' || ScriptText::IsLetterOrDigit(c);
    case Operator:
      return c < 0x80 && OPERATOR_CHARACTERS.find(static_cast<char>(c)) != std::string_view::npos;
    case SingleCharacter:
      return c == static_cast<char32_t>(t.ch);
    case AnyCharacter:
      return true;
  }
  return false;
}

bool MRegEx::FTryMatch(std::string_view text, HandleCharacter* handler) const {
  if (m_aryState.empty()) return false;
  int32_t idState = 0;
  size_t pos = 0;
  while (true) {
    const State& state = m_aryState[static_cast<size_t>(idState)];
    const Transition* taken = nullptr;
    if (pos >= text.size()) {
      for (int32_t i = state.transitionFirst; i < state.transitionLast; ++i) {
        const Transition& t = m_aryTransition[static_cast<size_t>(i)];
        if (t.cc == Nothing || t.cc == Eof) {
          taken = &t;
          break;
        }
      }
      if (!taken) return false;
    } else {
      iChCur = pos;
      char32_t c;
      size_t len = ScriptText::Decode(text, pos, c);
      cbChCur = len;
      for (int32_t i = state.transitionFirst; i < state.transitionLast; ++i) {
        const Transition& t = m_aryTransition[static_cast<size_t>(i)];
        if (FMatches(t, c)) {
          taken = &t;
          break;
        }
      }
      if (!taken) return false;
      if (taken->cc != Nothing) {
        pos += len;
        if (taken->nGroup >= 0 && handler) (*handler)(c, taken->nGroup);
      }
    }
    if (taken->idNextState == ID_FAIL) return false;
    if (taken->idNextState == ID_SUCCEED) return true;
    idState = taken->idNextState;
  }
}
