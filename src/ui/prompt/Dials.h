#pragma once
// The dials window: a row of spinners over one list of entries and a submit button. Left and right
// move the selection between the dials and the button, up and down turn the selected dial
// (wrapping around the entries), and confirm on the button submits. A dial's arrows turn it by
// pointer too, repeating while held.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine

class Dial;

class Dials : public engine::Component {
 public:
  engine::Event<> onSubmit;
  // The spinner template Init makes each dial from (its root carries the Dial).
  engine::TemplateHandle dialPrefab;
  engine::Ref<engine::Transform> dialParent;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::Button> submitButton;
  engine::Ref<engine::Transform> controlPrompt;
  engine::Ref<engine::GameObject> dialPromptImage;
  engine::Ref<engine::GameObject> buttonPromptImage;
  std::vector<std::string> options;
  int optionCount = 0;
  std::optional<std::vector<std::string>> defaults;

  // Makes optionCount dials, each on its default entry (the first entry when it has none or it
  // is not among the entries), and selects the first.
  void Init();
  // Clamps i to [0, number of dials]; the number of dials selects the submit button.
  void SetSelected(int i);
  // The next index and its text: wraps around the entries both ways; without entries the index
  // moves freely and shows itself.
  void NextValue(int nCur, int dN, int& nOut, std::string& strOut) const;
  void Submit();
  void Relayout();

  std::string text() const;
  void SetText(const std::string& description);
  // Each dial's entry (empty outside the entries), and each dial's index.
  std::vector<std::string> currentValues() const;
  std::vector<int> currentIndexes() const;

  int selected() const { return m_iXfmSelected; }
  const std::vector<engine::Ref<Dial>>& dials() const { return m_aryDial; }

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  std::vector<engine::Ref<Dial>> m_aryDial;
  int m_iXfmSelected = -1;
  int m_ctrlgrp = 0;
  bool m_fPromptActive = false;
};
