#pragma once
// The panel of class buttons: a button stores its class number on the player record and runs
// the confirming script, which decides; once the player record holds "class" the chooser raises
// onChose. Interface keys move a hint between the buttons and press the selected one.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

class ChooseClass : public engine::Component {
 public:
  engine::Ref<engine::GameObject> classButtons;
  std::string tempClassFlag = "classchoice";
  std::string confirmScriptName = "cre_confirmclass";
  engine::Ref<engine::RectTransform> contextControls;
  engine::Event<> onChose;

  void OnClassButton(int classNumber);
  engine::Selectable* selectedButton() const { return m_selCur.get(); }

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void MoveHint(engine::Selectable& sel);

  engine::Ref<engine::Selectable> m_selCur;
  int m_ctrlgrp = 0;
};
