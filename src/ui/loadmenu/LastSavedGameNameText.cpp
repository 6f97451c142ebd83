#include "ui/loadmenu/LastSavedGameNameText.h"

#include "data/records/MData.h"
#include "data/saves/SavedGame.h"
#include "engine/core/Reflect.h"

std::optional<std::string> LastSavedGameNameText::StrNameFromSaveid(const std::string& id) {
  const size_t s = id.find("save");
  if (s == std::string::npos || id.size() - s < 6) return std::nullopt;
  size_t end = id.size();
  const char c = id[s + 4];
  if (c == '_') {
    if (end >= 5 && id.compare(end - 5, 5, ".json") == 0) end -= 5;
  } else if (c == '-') {
    end = id.rfind('-');
  }
  if (end < s + 5 || end == std::string::npos) return std::nullopt;
  return id.substr(s + 5, end - (s + 5));
}

void LastSavedGameNameText::UpdateName() {
  // Looking the last save up lists the save folder and, without a valid one, writes the flags:
  // done again only when the remembered flag changed, not on every frame.
  std::optional<std::string> stored = SavedGame::Permaflags().GetString(SavedGame::LAST_SAVED_NAME_KEY, std::nullopt);
  if (m_fLooked && stored == m_strStoredLast) return;
  m_fLooked = true;
  std::optional<std::string> id = SavedGame::StrLastSaved();
  m_strStoredLast = SavedGame::Permaflags().GetString(SavedGame::LAST_SAVED_NAME_KEY, std::nullopt);
  if (id == m_strSaveLast) return;
  m_strSaveLast = id;
  if (!id) return;
  if (auto name = StrNameFromSaveid(*id))
    if (engine::Text* text = nameText.get()) text->SetText(*name);
}

void LastSavedGameNameText::Reflect(engine::Reflector& r) { r.Ref("nameText", nameText); }
