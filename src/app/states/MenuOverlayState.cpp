#include "app/MenuOverlayState.h"

#include "app/Gulchward.h"

void MenuOverlayState::OnUpdate() {
  Gulchward::HandleMenuKeys();
}
