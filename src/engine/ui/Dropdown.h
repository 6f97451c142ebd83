#pragma once
// A dropdown: shows the chosen option's text in its caption; a click or submit opens the list,
// made from the inactive template child (one copy of its toggle item per option) on a canvas of
// its own that sorts on top, with a full-screen blocker below it that closes the list when
// clicked outside. Choosing an item sets the value and closes the list.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Canvas;
class RectTransform;
class Text;
class Toggle;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
  };
  static constexpr int LIST_SORTING_ORDER = 30000;

  Ref<RectTransform> templateRect;
  Ref<Text> captionText;
  std::vector<OptionData> options;
  Event<int> onValueChanged;

  int value() const { return m_value; }
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  void RefreshShownValue();
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();

  // Opens the list (nothing when it is open or there is no template).
  virtual void Show();
  void Hide();
  bool isExpanded() const { return m_list.get() != nullptr; }
  GameObject* list() const { return m_list.get(); }
  GameObject* blocker() const { return m_blocker.get(); }

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override;
  void OnCancel() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 protected:
  // The full-screen click catcher under the root canvas, just below the list.
  virtual GameObject* CreateBlocker(Canvas& rootCanvas);
  virtual GameObject* CreateDropdownList(GameObject& templateObject);

 private:
  void Set(int v, bool notify);
  void OnSelectItem(int index);
  int m_value = 0;
  Ref<GameObject> m_list;
  Ref<GameObject> m_blocker;
};

}  // namespace engine
