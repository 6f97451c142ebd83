#include "app/states/ChooseClassState.h"

#include "app/assets/PrefabLoader.h"
#include "engine/core/GameObject.h"
#include "ui/ScreenServices.h"

ChooseClassState::ChooseClassState() : GameState(NAME, GameStateFlags::Default) {}

void ChooseClassState::OnPush() {
  ScreenServices& screens = ScreenServices::Instance();
  m_cc = PrefabLoader::Instantiate("prefabs/ui/character_class_select_switch", screens.UIRoot());
  // The screen outlives nothing: the handler is dropped with the object at pop.
  if (engine::GameObject* go = m_cc.get()) screens.ChooseClassOnChose(*go, [this] { OnChose(); });
}

void ChooseClassState::OnPop() {
  if (engine::GameObject* go = m_cc.get()) engine::Destroy(*go);
}
