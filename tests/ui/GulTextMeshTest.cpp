// Texts in the world follow the font switcher like interface texts, from their base size; the
// world text mesh lays out one quad per drawn character.

#include "InterfaceTestScene.h"
#include "engine/render/RenderReflect.h"
#include "engine/text/TextMesh.h"
#include "ui/GulTextMesh.h"

namespace uitest {
namespace {

// Checks world text from two sides: a GulTextMesh takes its mesh's font and size from the
// FontSwitcher, and a TextMesh builds its geometry in step with the characters it draws. The
// fixture adds the render components to the interface scene but makes the switcher only on
// request, so a test can look at texts before one exists. A change of font mode goes through
// MPlayer's flag and is read after the next Step.
class WorldTexts : public InterfaceScene {
 protected:
  void SetUp() override {
    InterfaceScene::SetUp();
    engine::RegisterRenderComponents();
  }
  FontSwitcher* MakeSwitcher() {
    // Created inactive, so the font names and adjustments are all in place before SetActive brings
    // the component to life.
    GameObject* go = GameObject::Create("fonts", nullptr, false);
    auto* fs = go->AddComponent<FontSwitcher>();
    fs->mainFont = "DejaVuSerif";
    fs->alternateFont = "DejaVuSansMono";
    fs->alternateSizeAdjustment = 2;
    fs->arial = "DejaVuSans";
    fs->arialSizeAdjustment = -3;
    go->SetActive(true);
    return fs;
  }
};

TEST_F(WorldTexts, FollowTheFontModeFromTheirBaseSize) {
  Build(R"([{"name": "n", "components": [{"type": "TextMesh", "text": "12", "font": "DejaVuSerif", "fontSize": 16},
                                          {"type": "GulTextMesh"}]},
            {"name": "bare", "components": [{"type": "GulTextMesh"}]}])");
  auto* mesh = Get<engine::TextMesh>("n");
  auto* gul = Get<GulTextMesh>("n");
  ASSERT_EQ(gul->text(), mesh);
  EXPECT_EQ(gul->sizeBase(), 16);
  EXPECT_EQ(mesh->font(), "DejaVuSerif") << "no switcher yet: the template's font";
  EXPECT_EQ(FontSwitcher::textMeshes().size(), 2u) << "a text without a mesh registers too";

  FontSwitcher* fs = MakeSwitcher();
  struct Row {
    bool fBest;
    const char* font;
    int size;
  };
  // Alternate (the default), Arial forced by the player's flag, back to Alternate.
  for (const Row& r : {Row{false, "DejaVuSansMono", 18}, Row{true, "DejaVuSans", 13}, Row{false, "DejaVuSansMono", 18}}) {
    MPlayer::instance().bestFontMode(r.fBest);
    Step();
    EXPECT_EQ(mesh->font(), r.font) << r.fBest;
    // Both sizes start from the base of 16: 16 + 2 = 18 and 16 - 3 = 13. Adjusting the current
    // size instead would give 18, 15, 17.
    EXPECT_EQ(mesh->fontSize(), r.size) << "sizes never accumulate";
  }
  (void)fs;
  // The list is read after a Step because that ends by flushing destroyed objects; "bare" is the
  // one entry left.
  Destroy(Find("n"));
  Step();
  EXPECT_EQ(FontSwitcher::textMeshes().size(), 1u) << "a destroyed text leaves the list";
}

TEST_F(WorldTexts, LayOneQuadPerDrawnCharacterScaledToUnits) {
  GameObject* go = GameObject::Create("t");
  auto* mesh = go->AddComponent<engine::TextMesh>();
  struct Row {
    const char* text;
    int quads;
  };
  for (const Row& r : {Row{"", 0}, Row{"7", 1}, Row{"42", 2}, Row{"a b", 3}}) {
    mesh->SetText(r.text);
    // Two triangles of three indices over four corners per quad; the space counts too, so "a b"
    // gives 18 indices and 12 vertices.
    EXPECT_EQ(mesh->mesh().triangles.size(), static_cast<size_t>(r.quads) * 6) << r.text;
    EXPECT_EQ(mesh->mesh().vertices.size(), static_cast<size_t>(r.quads) * 4) << r.text;
  }
  mesh->SetText("42");
  const engine::Vec2 one = mesh->size();
  EXPECT_GT(one.x, 0);
  mesh->SetCharacterSize(2);
  EXPECT_NEAR(mesh->size().x, one.x * 2, 0.01);
  // The character size is still 2 here, so the comparison with twice the first width isolates the
  // effect of the font size.
  mesh->SetFontSize(28);
  EXPECT_GT(mesh->size().x, one.x * 2) << "a larger size lays out larger glyphs";
}

}  // namespace
}  // namespace uitest
