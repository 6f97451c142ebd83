// Every object template of the demo's packs, read by the running game: each reference, event
// binding and field it names exists, so no template reports a name that points at nothing.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/BootedGame.h"
#include "app/assets/PrefabLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"

namespace {

namespace fs = std::filesystem;

class DemoTemplates : public gametest::BootedGame {};

// The templates' names as the game asks for them ("prefabs/ui/map_scrolling"), from every pack.
std::vector<std::string> TemplateNames() {
  std::vector<std::string> names;
  for (const auto& pack : fs::directory_iterator(fs::path(GULCH_CONTENT_DIR) / "packs")) {
    const fs::path root = pack.path() / "assets/assetbundleassets";
    if (!fs::is_directory(root)) continue;
    for (const auto& file : fs::recursive_directory_iterator(root))
      if (file.path().extension() == PrefabLoader::EXTENSION)
        names.push_back(fs::relative(file.path(), root).replace_extension().generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DemoTemplates, EveryTemplateNamesWhatItHolds) {
  StartGame("gulch_templates_", 640, 360);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(RunUntil([] { return gametest::TopState() == "title_waa"; })) << gametest::StateStack();
  const std::vector<std::string> names = TemplateNames();
  ASSERT_GT(names.size(), 100u) << "the demo's templates are found";
  // Made under a switched-off holder: every name is looked up while nothing starts to run.
  engine::GameObject* holder = engine::GameObject::Create("template_holder");
  holder->SetActive(false);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const size_t before = boot.log().size();
    engine::TemplateHandle tmpl = PrefabLoader::Load(name);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_NE(engine::Instantiate(*tmpl, &holder->transform()), nullptr);
    for (size_t i = before; i < boot.log().size(); ++i)
      EXPECT_EQ(boot.log()[i].find("Template ["), std::string::npos) << boot.log()[i];
  }
  engine::Destroy(holder);
  Frames(2);
}

}  // namespace
