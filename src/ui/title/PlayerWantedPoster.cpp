/*
 * Refresh first compares the name of the last save with the one already handled, and only on a
 * difference loads that file and fills the portrait and names from the player record.
 */
#include "ui/title/PlayerWantedPoster.h"

#include "app/Gulchward.h"
#include "data/player/Gender.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Text.h"

void PlayerWantedPoster::Start() { Refresh(); }
// Looking the last save up lists the data folder and may write the permanent flags: done again
// only when a file there changed, not on every frame.
void PlayerWantedPoster::Update() {
  if (SavedGame::changeCount() != m_cChangesSeen) Refresh();
}

void PlayerWantedPoster::Refresh() {
  std::string save;
  const bool fAllowed = !Gulchward::SHOWFLOORDEMO && (!Gulchward::instance || Gulchward::instance->allowContinueOnTitleScreen);
  if (fAllowed) save = SavedGame::StrLastSaved().value_or("");
  // Read after the lookup, which may itself write a file; taken earlier, that write would set off
  // another refresh on the next frame.
  m_cChangesSeen = SavedGame::changeCount();
  if (save == m_strSave) return;
  // Remembered before the load, so a file that fails to load hides the poster and is not tried
  // again while it stays the last save.
  m_strSave = save;
  const bool fShow = !save.empty() && SavedGame::LoadFileNoTeleport(save);
  if (fShow) {
    portrait.Invoke(static_cast<int>(Gender::Player));
    MPlayer& player = MPlayer::instance();
    if (engine::Text* t = firstName.get()) t->SetText(player.GetStr("firstname"));
    if (engine::Text* t = lastName.get()) t->SetText(player.GetStr("lastname"));
  }
  if (engine::GameObject* root = disableRoot.get()) root->SetActive(fShow);
}

void PlayerWantedPoster::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("disableRoot", disableRoot);
  r.Event("portrait", portrait);
  r.Ref("firstName", firstName);
  r.Ref("lastName", lastName);
}
