#pragma once
// The banner at the top of the screen: it disables interface keys, has no gutters, and its
// any-key option answers any dialog key, whichever screen holds the keys.

#include "ui/dialog/Dialog.h"

class TopTitlePopup : public Dialog {
 public:
  static inline TopTitlePopup* instance = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  ~TopTitlePopup() override;

 protected:
  void OnTrigger() override;
  void OnUntrigger() override;
  void OnPostRunScript() override;
};
