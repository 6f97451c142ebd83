/*
 * Reads the player's gender from the record and turns an expression into a face sprite by filling
 * a name template.
 */
#include "world/player/PlayerLook.h"

#include "app/assets/SpriteLoader.h"
#include "data/records/MData.h"
#include "data/player/MPlayer.h"

Gender PlayerGender() { return static_cast<Gender>(MPlayer::instance().gender()); }

std::shared_ptr<engine::Sprite> SprFaceFromTemplates(const std::string& cowboyTemplate,
                                                     const std::string& cowgirlTemplate,
                                                     const std::string& expression, Gender gender) {
  if (gender == Gender::Dunno) return nullptr;
  std::string name = gender == Gender::Cowgirl ? cowgirlTemplate : cowboyTemplate;
  std::string text = MData::TrimMore(expression);
  // The search resumes after the inserted text, so an expression that itself contains the
  // placeholder is not expanded again and the loop ends.
  for (size_t at = name.find("{0}"); at != std::string::npos; at = name.find("{0}", at + text.size()))
    name.replace(at, 3, text);
  return SpriteLoader::SpriteLocalForName(name);
}
