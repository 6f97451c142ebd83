#pragma once
// The log view: shows the game log's lines in a scrolling text panel as they arrive. Lines go
// into the first text element until it would pass maxCharactersPerArea characters, then into
// copies of it; a long line is split at line feeds. When the log drops lines (a trim or a
// clear) the view starts again from the first line; after lines arrive it scrolls to the bottom
// on the next frame, once the layout has grown.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ScrollRect;
class Text;
}  // namespace engine

class ModelLog : public engine::Component {
 public:
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::Text> textArea;
  int maxCharactersPerArea = 2000;

  const std::vector<engine::Ref<engine::Text>>& texts() const { return m_aryText; }
  int linesShown() const { return m_cLineCur; }

  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Place(std::string t);
  void NewElement();

  int m_cLineCur = 0;
  engine::Ref<engine::Text> m_textCur;
  bool m_fScrollDown = false;
  std::vector<engine::Ref<engine::Text>> m_aryText;
  int m_nCleanupVersionLast = -1;
};
