#pragma once
// The dialog over the inventory screen for item scripts: it only disables interface keys, and a
// page without options gets an "OK" button that closes it, so an item's text can be read.

#include "ui/dialog/Dialog.h"

class InventoryPopup : public Dialog {
 public:
  static inline InventoryPopup* instance = nullptr;

  void Awake() override;
  void OnDestroy() override;
  ~InventoryPopup() override;

 protected:
  void OnTrigger() override;
  void OnUntrigger() override;
  void OnPostRunScript() override;
};
