/*
 * Builds and runs a character automaton whose states each own a contiguous run in one shared
 * transition list. A new transition joins the state added last, so a state's run must be complete
 * before the next state is added. The first match turns the runs into lookup tables, and adding a
 * state or transition marks them stale for the next match to rebuild. Matching starts at state 0
 * and follows one transition at a time without backtracking, until one ends the match or none
 * fits.
 */
#include "script/MRegEx.h"

#include "script/ScriptText.h"

void MRegEx::Compile() const {
  size_t n = m_aryState.size();
  m_aryAsciiFirst.assign(n * ASCII, -1);
  m_aryEndFirst.assign(n, -1);
  for (size_t st = 0; st < n; ++st) {
    const State& state = m_aryState[st];
    for (int c = 0; c < ASCII; ++c) {
      for (int32_t i = state.transitionFirst; i < state.transitionLast; ++i) {
        if (FMatches(m_aryTransition[static_cast<size_t>(i)], static_cast<char32_t>(c))) {
          // Stopping at the lowest index keeps the ordered choice; state 2 on 'A' (65) fills slot
          // 2 * 128 + 65 = 321.
          m_aryAsciiFirst[st * ASCII + static_cast<size_t>(c)] = i;
          break;
        }
      }
    }
    for (int32_t i = state.transitionFirst; i < state.transitionLast; ++i) {
      CharacterClass cc = m_aryTransition[static_cast<size_t>(i)].cc;
      if (cc == Nothing || cc == Eof) {
        m_aryEndFirst[st] = i;
        break;
      }
    }
  }
  m_fCompiled = true;
}

int32_t MRegEx::AddState() {
  m_fCompiled = false;
  int32_t id = static_cast<int32_t>(m_aryState.size());
  int32_t end = static_cast<int32_t>(m_aryTransition.size());
  // The run starts empty at the end of the list, and the id equals the state's index, which is
  // what idNext refers to.
  m_aryState.push_back(State{id, end, end});
  return id;
}

void MRegEx::Append(Transition t) {
  m_fCompiled = false;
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
      // The range check must precede the narrowing cast: U+013D would otherwise be cut to 0x3D and
      // pass as '='.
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
  if (!m_fCompiled) Compile();
  int32_t idState = 0;
  size_t pos = 0;
  while (true) {
    const Transition* taken = nullptr;
    if (pos >= text.size()) {
      int32_t i = m_aryEndFirst[static_cast<size_t>(idState)];
      if (i < 0) return false;
      taken = &m_aryTransition[static_cast<size_t>(i)];
    } else {
      unsigned char byte = static_cast<unsigned char>(text[pos]);
      char32_t c = byte;
      size_t len = 1;
      if (byte < ASCII) {
        int32_t i = m_aryAsciiFirst[static_cast<size_t>(idState) * ASCII + byte];
        if (i < 0) return false;
        taken = &m_aryTransition[static_cast<size_t>(i)];
      } else {
        len = ScriptText::Decode(text, pos, c);
        const State& state = m_aryState[static_cast<size_t>(idState)];
        // The tables cover ASCII only, so other characters scan the run in the same order.
        for (int32_t i = state.transitionFirst; i < state.transitionLast; ++i) {
          const Transition& t = m_aryTransition[static_cast<size_t>(i)];
          if (FMatches(t, c)) {
            taken = &t;
            break;
          }
        }
        if (!taken) return false;
      }
      // A Nothing transition leaves pos alone, so the next state tests the same character again.
      if (taken->cc != Nothing) {
        if (taken->nGroup >= 0 && handler) {
          iChCur = pos;
          cbChCur = len;
          (*handler)(c, taken->nGroup);
        }
        pos += len;
      }
    }
    if (taken->idNextState == ID_FAIL) return false;
    // Success may come with text left over; an automaton that must consume everything has to reach
    // it through an Eof transition.
    if (taken->idNextState == ID_SUCCEED) return true;
    idState = taken->idNextState;
  }
}
