#include "app/SimulateKeyButton.h"

void SimulateKeyButton::OnClick() {
  if (keyHandler) keyHandler(hotkey, false);
}
