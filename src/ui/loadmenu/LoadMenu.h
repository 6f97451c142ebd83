#pragma once
// The saved-game menu: one slot per saved character, ordered by name, in a scroll view. The
// highlighted slot (moved by the interface keys, wrapping at the ends) carries the controller
// hint and is scrolled smoothly into view; choosing a slot makes it the last saved game and closes
// the menu; a slot's delete asks first and then deletes its save.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/core/TemplateHandle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/loadmenu/LoadMenuItem.h"

class LoadMenu : public engine::Component {
 public:
  engine::TemplateHandle itemPrefab;
  engine::Ref<engine::RectTransform> contentParent;
  engine::Ref<engine::GameObject> scrollUpButton;
  engine::Ref<engine::GameObject> scrollDownButton;
  // The hint on the highlighted slot; without it the menu ignores keys.
  engine::Ref<engine::RectTransform> contextControls;
  // Smooth-scroll completions per second.
  float autoScrollSpeed = 2;
  engine::Event<const std::string&> onButton;

  // The save ids ordered as the menu lists them: by character name, then by the whole id.
  static void SortSaveIds(std::vector<std::string>& ids);

  void TrySelectSaveFile(const std::optional<std::string>& strSaveid);
  // The chosen slot's description, or none.
  std::optional<std::string> selected() const;
  void OnButton(const std::string& strName);
  void Close() { OnButton("back"); }
  void ScrollUp() { Scroll(-1); }
  void ScrollDown() { Scroll(1); }
  void SetHighlight(int i);
  void SetSelected(LoadMenuItem* item);
  void ConfirmDeleteSave();
  void DeleteSave(LoadMenuItem& item);
  void ScrollTo(LoadMenuItem& item);
  void SnapToScrollTarget();
  void Scroll(float u);

  const std::vector<engine::Ref<LoadMenuItem>>& items() const { return m_aryItem; }
  int highlight() const { return m_iItemHighlight; }
  LoadMenuItem* itemSelected() const { return m_itemSelected.get(); }
  bool isScrolling() const { return m_fScrollingToFocusedItem; }
  engine::Vec2 scrollTarget() const { return m_vecScrollTarget; }
  engine::ScrollRect* scroll() const { return m_scroll.get(); }

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  int IndexOf(const LoadMenuItem* item) const;
  bool FHandlesKeys() const;
  void UpdateScrollButtons();
  // The normalised position the arrows and the steps measure from.
  engine::Vec2 PosScrollNow() const;

  std::vector<engine::Ref<LoadMenuItem>> m_aryItem;
  engine::Ref<LoadMenuItem> m_itemSelected;
  int m_iItemHighlight = -1;
  engine::Ref<engine::ScrollRect> m_scroll;
  bool m_fScrollingToFocusedItem = false;
  float m_uScrollingToFocusedItem = 0;
  engine::Vec2 m_vecScrollTarget{0, 0};
  int m_ctrlgrp = 0;
};

// Shows the name of the character whose save was last played.
class LastSavedGameNameText : public engine::Component {
 public:
  engine::Ref<engine::Text> nameText;

  // The character name in a save id ("save-Amy-3" gives Amy, "save_Bob.json" Bob); none when
  // the id holds no name.
  static std::optional<std::string> StrNameFromSaveid(const std::string& id);
  void UpdateName();

  void Awake() override { UpdateName(); }
  void Update() override { UpdateName(); }
  void Reflect(engine::Reflector& r) override;

 private:
  std::optional<std::string> m_strSaveLast;
};
