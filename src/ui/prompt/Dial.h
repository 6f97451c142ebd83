#pragma once
// One spinner of the dials window: an index into the window's entries, shown by its label. Its
// listener turns (current index, step) into the new index and the text to show.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

class Dial : public engine::Component {
 public:
  // (current index, step, out new index, in-out text).
  using ValueChange = std::function<void(int nCur, int dN, int& nOut, std::string& strOut)>;

  engine::Ref<engine::Text> label;
  ValueChange onValueChange;

  int value() const { return m_indexCur; }
  // Moves by dN: through the listener when there is one, else by dN with the index shown.
  void ChangeValue(int dN);
  // Sets the index and refreshes the label.
  void SetIndex(int n);

  void Start() override { ChangeValue(0); }
  void Reflect(engine::Reflector& r) override;

 private:
  int m_indexCur = 0;
};
