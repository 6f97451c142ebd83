#pragma once
// The dialog drawn as a silent-film card: it opens like the main window but without gutters, and
// after each run black text turns white and white pictures of its lines turn grey.

#include "ui/dialog/Dialog.h"

class SilentMovieDialog : public Dialog {
 public:
  static inline SilentMovieDialog* instance = nullptr;
  static constexpr engine::Color GREY{0.25f, 0.25f, 0.25f, 1};

  // Black rich texts become white; the other white graphics of paragraph and reward lines grey.
  void Recolour();

  void Awake() override;
  void OnDestroy() override;
  ~SilentMovieDialog() override;

 protected:
  void OnTrigger() override;
  void OnPostRunScript() override;
};
