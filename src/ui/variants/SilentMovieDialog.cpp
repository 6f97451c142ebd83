/*
 * Recolours the dialog's content after each script run and keeps a static pointer to the dialog
 * that awoke last. Recolour first turns black text white, then passes each option line to
 * GreyWhiteGraphics, which skips text and so leaves the newly whitened text alone. Both steps
 * match on the source colour, so running them again changes nothing already converted.
 */
#include "ui/variants/SilentMovieDialog.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/GulText.h"
#include "ui/dialog/OptionSay.h"
#include "ui/dialog/OptionsIconAndSay.h"

namespace {

// The interface toolkit's colour equality: the squared channel differences sum below 1e-10.
bool FSameColour(engine::Color a, engine::Color b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

constexpr engine::Color BLACK{0, 0, 0, 1};
constexpr engine::Color WHITE{1, 1, 1, 1};

void GreyWhiteGraphics(engine::GameObject& line) {
  for (engine::Graphic* g : line.GetComponentsInChildren<engine::Graphic>(true)) {
    // Alpha counts in the match: white at alpha 0.5 is off by 0.25 once squared, far above 1e-10,
    // so it keeps its colour.
    if (dynamic_cast<GulText*>(g) || !FSameColour(g->color(), WHITE)) continue;
    engine::Color grey = SilentMovieDialog::GREY;
    grey.a = g->color().a;
    g->SetColor(grey);
  }
}

}  // namespace

void SilentMovieDialog::Awake() {
  Dialog::Awake();
  instance = this;
}

void SilentMovieDialog::OnDestroy() {
  // A newer dialog may have taken the pointer in its own Awake, so only the current holder clears
  // it.
  if (instance == this) instance = nullptr;
  Dialog::OnDestroy();
}

SilentMovieDialog::~SilentMovieDialog() {
  if (instance == this) instance = nullptr;
}

void SilentMovieDialog::OnTrigger() {
  Dialog::OnTrigger();
  m_fNoGutters = true;
}

void SilentMovieDialog::OnPostRunScript() {
  Dialog::OnPostRunScript();
  if (m_fTriggered) Recolour();
}

void SilentMovieDialog::Recolour() {
  engine::GameObject& root = gameObject();
  for (GulText* text : root.GetComponentsInChildren<GulText>(true))
    if (FSameColour(text->color(), BLACK)) text->SetColor(WHITE);
  for (OptionSay* say : root.GetComponentsInChildren<OptionSay>(true)) GreyWhiteGraphics(say->gameObject());
  for (OptionsIconAndSay* line : root.GetComponentsInChildren<OptionsIconAndSay>(true))
    GreyWhiteGraphics(line->gameObject());
}
