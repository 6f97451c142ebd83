/*
 * Ties the interface component classes to the string names under which templates ask for them. One
 * function does it all in a flat run of calls, with no state of its own, so a new component needs
 * both its header included here and a line in the function. The names are plain literals the
 * compiler can't check against the class, so a misspelt one still builds.
 */
#include "ui/InterfaceComponents.h"

#include "engine/core/Reflect.h"
#include "ui/FontSwitcher.h"
#include "ui/GulText.h"
#include "ui/GulTextMesh.h"
#include "ui/TiledImage.h"
#include "ui/UI.h"
#include "ui/helpers/Hoofprint.h"
#include "ui/helpers/LayoutHelpers.h"
#include "ui/confirm/ConfirmDialog.h"
#include "ui/prompt/Dial.h"
#include "ui/prompt/DialogPrompt.h"
#include "ui/prompt/Dials.h"
#include "ui/Widgets.h"
#include "ui/creator/CharacterCreator.h"
#include "ui/creator/ChooseClass.h"
#include "ui/title/PlayerWantedPoster.h"
#include "ui/title/TitleCard.h"
#include "ui/dialog/Dialog.h"
#include "ui/dialog/OptionButton.h"
#include "ui/dialog/OptionImage.h"
#include "ui/dialog/OptionSay.h"
#include "ui/dialog/OptionSayColumns.h"
#include "ui/dialog/OptionsContentBlock.h"
#include "ui/dialog/OptionsIconAndSay.h"
#include "ui/dialog/ProgressBar.h"
#include "ui/loadmenu/LastSavedGameNameText.h"
#include "ui/loadmenu/LoadMenu.h"
#include "ui/loadmenu/LoadMenuItem.h"
#include "ui/title/ExitGameButton.h"
#include "ui/title/TitleScreenUI.h"
#include "ui/variants/InventoryPopup.h"
#include "ui/variants/Popup.h"
#include "ui/variants/SilentMovieDialog.h"
#include "ui/variants/TopTitlePopup.h"

// Call this before building a template that uses these components, because a lookup by name can
// only find what has already been entered.
void RegisterInterfaceComponents() {
  using engine::ComponentRegistry;
  // Only the name is given here; the fields a template can fill come from the class's own Reflect
  // override, as UI does for its three parent references.
  ComponentRegistry::Register<UI>("UI");
  ComponentRegistry::Register<Hoofprint>("Hoofprint");
  // Each variant needs its own entry, since the template argument fixes the exact class that a
  // name stands for; the Hoofprint entry doesn't cover the others.
  ComponentRegistry::Register<HoofprintCrazy>("HoofprintCrazy");
  ComponentRegistry::Register<HoofprintDark>("HoofprintDark");
  ComponentRegistry::Register<HoofprintPale>("HoofprintPale");
  ComponentRegistry::Register<SizeToScreen>("SizeToScreen");
  ComponentRegistry::Register<SizeMatcherLayoutElement>("SizeMatcherLayoutElement");
  ComponentRegistry::Register<UIDrift>("UIDrift");
  ComponentRegistry::Register<Knotty>("Knotty");
  ComponentRegistry::Register<ConfirmDialog>("ConfirmDialog");
  ComponentRegistry::Register<DialogPrompt>("DialogPrompt");
  ComponentRegistry::Register<Dials>("Dials");
  ComponentRegistry::Register<Dial>("Dial");
  // GulText and GulTextMesh objects sign up with this component's class at run time through its
  // static functions, so the order of these lines doesn't matter to them.
  ComponentRegistry::Register<FontSwitcher>("FontSwitcher");
  ComponentRegistry::Register<GulText>("GulText");
  ComponentRegistry::Register<GulTextMesh>("GulTextMesh");
  // GulText makes Link children for its own mark-up; the entry here also lets a template carry a
  // Link directly, which GameScreenServices can then find and give an address.
  ComponentRegistry::Register<Link>("Link");
  ComponentRegistry::Register<Tooltip>("Tooltip");
  ComponentRegistry::Register<DigitSprites>("DigitSprites");
  ComponentRegistry::Register<GulDropdown>("GulDropdown");
  ComponentRegistry::Register<GulScrollRect>("GulScrollRect");
  ComponentRegistry::Register<ClickDetector>("ClickDetector");
  ComponentRegistry::Register<ScrollDetector>("ScrollDetector");
  ComponentRegistry::Register<RepeatingButton>("RepeatingButton");
  ComponentRegistry::Register<SliderShim>("SliderShim");
  ComponentRegistry::Register<InputCaretFixer>("InputCaretFixer");
  ComponentRegistry::Register<BasicMenu>("BasicMenu");
  ComponentRegistry::Register<HideUI>("HideUI");
  ComponentRegistry::Register<ReloadingSpinner>("ReloadingSpinner");
  ComponentRegistry::Register<TiledImage>("TiledImage");
  // Declared in the same header as TiledImage, so it has no include of its own.
  ComponentRegistry::Register<AdaptiveGridLayoutGroup>("AdaptiveGridLayoutGroup");
  ComponentRegistry::Register<Dialog>("Dialog");
  ComponentRegistry::Register<Popup>("Popup");
  ComponentRegistry::Register<InventoryPopup>("InventoryPopup");
  ComponentRegistry::Register<SilentMovieDialog>("SilentMovieDialog");
  ComponentRegistry::Register<TopTitlePopup>("TopTitlePopup");
  ComponentRegistry::Register<OptionButton>("OptionButton");
  ComponentRegistry::Register<OptionSay>("OptionSay");
  ComponentRegistry::Register<OptionSayColumns>("OptionSayColumns");
  ComponentRegistry::Register<OptionsContentBlock>("OptionsContentBlock");
  ComponentRegistry::Register<OptionsIconAndSay>("OptionsIconAndSay");
  // No include above bears this class's name; it comes in with one of the other headers, so check
  // for it before removing an include that seems unused.
  ComponentRegistry::Register<OptionsLevelSkill>("OptionsLevelSkill");
  ComponentRegistry::Register<ProgressBar>("ProgressBar");
  ComponentRegistry::Register<OptionImage>("OptionImage");
  ComponentRegistry::Register<TitleScreenUI>("TitleScreenUI");
  ComponentRegistry::Register<ExitGameButton>("ExitGameButton");
  ComponentRegistry::Register<LoadMenu>("LoadMenu");
  ComponentRegistry::Register<LoadMenuItem>("LoadMenuItem");
  ComponentRegistry::Register<LastSavedGameNameText>("LastSavedGameNameText");
  ComponentRegistry::Register<ChooseClass>("ChooseClass");
  ComponentRegistry::Register<PlayerWantedPoster>("PlayerWantedPoster");
  ComponentRegistry::Register<TitleCard>("TitleCard");
  ComponentRegistry::Register<CharacterCreator>("CharacterCreator");
}
