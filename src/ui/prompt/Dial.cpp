/*
 * Keeps one spinner's index and label in step: a listener decides the new index and text, and
 * without one the step is simply added.
 */
#include "ui/prompt/Dial.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

void Dial::ChangeValue(int dN) {
  engine::Text* text = label.get();
  std::string str = text ? text->text() : std::string();
  if (onValueChange) {
    int nOut = m_indexCur;
    onValueChange(m_indexCur, dN, nOut, str);
    m_indexCur = nOut;
  } else {
    m_indexCur += dN;
    str = std::to_string(m_indexCur);
  }
  if (text) text->SetText(str);
}

void Dial::SetIndex(int n) {
  m_indexCur = n;
  // A zero step still runs the listener, which may replace n.
  ChangeValue(0);
}

void Dial::Reflect(engine::Reflector& r) {
  r.Ref("label", label);
  // The spinner's arrows (press-and-hold buttons) turn it by their fixed step.
  r.Handler("ChangeValue", &Dial::ChangeValue);
}
