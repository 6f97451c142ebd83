// The demo's interface root in the main scene, its fonts and tooltip, and the digit templates.

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "InterfaceTestScene.h"
#include "ui/GulText.h"
#include "ui/UI.h"
#include "ui/Widgets.h"

namespace uitest {
namespace {

// Checks the game's own content files instead of templates written in the test: the interface root
// cut out of the main scene, and the digit prefabs. Their text goes through Template::Parse, and
// the tests then question the live components. The first test depends on its order, since
// instantiating the root is what fills the UI, FontSwitcher and Tooltip instances read after it. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using InterfaceContent = InterfaceScene;

TEST_F(InterfaceContent, TheMainSceneHoldsTheRootItsParentsFontsAndTooltip) {
  nlohmann::json scene = nlohmann::json::parse(ReadFile(GULCH_CONTENT_DIR "/packs/main_scene/assets/scenes/Gulchward.scene"));
  nlohmann::json node;
  // Only the top-level list is searched; the node stays null when no object has the name, which
  // the next assertion catches.
  for (const auto& o : scene["objects"])
    if (o.value("name", "") == "UI") node = o;
  ASSERT_FALSE(node.is_null());
  // The node is wrapped as the sole entry of a new object list, so the rest of the scene is not
  // instantiated.
  auto tmpl = Template::Parse(nlohmann::json{{"objects", {node}}}.dump(), "UI");
  ASSERT_NE(tmpl, nullptr);
  InstantiateScene(*tmpl);
  ASSERT_NE(UI::instance, nullptr);
  for (Transform* parent : {UI::dialogParent(), UI::worldTrayParent(), UI::speechBubbleParent()}) {
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->parent(), UI::uiParent());
  }
  ASSERT_NE(FontSwitcher::instance, nullptr);
  std::string fonts[] = {FontSwitcher::instance->mainFont, FontSwitcher::instance->alternateFont, FontSwitcher::instance->arial};
  for (const std::string& f : fonts) EXPECT_NE(GlyphAtlas::For(f), nullptr) << f;
  EXPECT_EQ(FontSwitcher::instance->arial, "DejaVuSans") << "the readable font";
  // The flag selects the switcher's arial font, and the Step lets the change reach the tooltip's
  // text before its font is read.
  MPlayer::instance().bestFontMode(true);
  Step();
  ASSERT_NE(Tooltip::instance, nullptr);
  EXPECT_EQ(Tooltip::instance->tipText->font(), "DejaVuSans");

  ModelManager::Instance().Parse(ReadFile(GULCH_CONTENT_DIR "/resources/game/static_data.json"), false);
  for (const char* e : {"muscle", "mysticality", "moxie", "glamour", "grit", "gumption", "maxhp", "damage"})
    EXPECT_FALSE(Tooltip::StrResolveTooltip(std::string("ench:") + e).empty()) << e;
  Tooltip::ShowTip("ench:grit", {10, 10, 20, 10});
  EXPECT_TRUE(Tooltip::instance->shown());
}

TEST_F(InterfaceContent, DigitTemplatesShowANumber) {
  Build("[]");
  GameObject* go = GameObject::Create("n", &m_root->transform(), false);
  go->AddComponent<RectTransform>();
  auto* d = go->AddComponent<DigitSprites>();
  // The order matters: index 0 to 9 holds the digit of that value, and index 10 the separator.
  for (int i = 0; i <= 10; ++i) {
    std::string name = i < 10 ? "digit_" + std::to_string(i) : "digit_separator";
    d->digits.push_back(Template::Parse(
        ReadFile(GULCH_CONTENT_DIR "/packs/core/assets/assetbundleassets/prefabs/ui/digits/" + name + ".prefab"), name));
    ASSERT_NE(d->digits.back(), nullptr) << name;
  }
  go->SetActive(true);
  d->SetNumber(1234567);
  std::string shown;
  // Joining the children in sibling order checks the sequence as well as the glyphs: seven digits
  // and two separators.
  for (Transform* c : go->transform().children()) shown += c->gameObject().GetComponent<GulText>()->text();
  EXPECT_EQ(shown, "1,234,567");
}

}  // namespace
}  // namespace uitest
