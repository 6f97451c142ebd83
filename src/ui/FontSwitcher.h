#pragma once
// One font mode for every interface text: the switcher keeps the lists of live rich texts (they
// exist for the whole run, so texts made before the switcher get its font once it exists) and
// applies the mode's font and size adjustment to all of them when the mode changes. Each frame it
// asks for the mode the player wants: the readable font when the "bestfontmode" flag is set.

#include <string>
#include <vector>

#include "engine/core/Component.h"

class GulText;
class GulTextMesh;

enum class GulFont { Nil = -1, Main = 0, Alternate = 1, Arial = 2 };

class FontSwitcher : public engine::Component {
 public:
  std::string mainFont = "DejaVuSans";
  int mainSizeAdjustment = 0;
  std::string alternateFont = "DejaVuSerif";
  int alternateSizeAdjustment = 0;
  std::string arial = "DejaVuSans";
  int arialSizeAdjustment = 0;
  GulFont defaultFont = GulFont::Alternate;
  bool allowAlternateFont = false;

  static inline FontSwitcher* instance = nullptr;

  GulFont fontRequested() const;
  GulFont mode() const { return m_gulfont; }

  static void SetFont(GulFont mode);
  static void AddText(GulText* text);
  static void RemoveText(GulText* text);
  static void AddTextMesh(GulTextMesh* mesh);
  static void RemoveTextMesh(GulTextMesh* mesh);
  static const std::vector<GulTextMesh*>& textMeshes() { return s_aryTextMesh; }
  static std::string StrFont();
  static void AdvanceToNext();
  static const std::vector<GulText*>& texts() { return s_aryText; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~FontSwitcher() override;

 private:
  bool FontOf(GulFont mode, std::string& font, int& adjustment) const;
  GulFont m_gulfont = GulFont::Nil;
  static inline std::vector<GulText*> s_aryText;
  static inline std::vector<GulTextMesh*> s_aryTextMesh;
};
