// Hierarchy helpers: child tests, descendant search by name or path, and tinting what is drawn.

#include <gtest/gtest.h>

#include "engine/core/Resets.h"
#include "world/ExtensionMethodsHierarchy.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneGraph.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

using engine::GameObject;
namespace EM = ExtensionMethods;

namespace {
// Rebuilds a small scene for each test and runs the hierarchy helpers on it. Root holds body and
// hat, body holds arm, arm holds hand, and other is a second tree with no link to the first. Depth
// is what most checks turn on: hand lies three levels below root, so a helper that looked at
// direct children alone would fail.
class HierarchyHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    root = GameObject::Create("root");
    body = GameObject::Create("body", &root->transform());
    arm = GameObject::Create("arm", &body->transform());
    hand = GameObject::Create("hand", &arm->transform());
    hat = GameObject::Create("hat", &root->transform());
    other = GameObject::Create("other");
  }
  void TearDown() override { engine::Resets::RunAll(); }
  GameObject *root, *body, *arm, *hand, *hat, *other;
};
}  // namespace

TEST_F(HierarchyHelpers, HasChild) {
  // A transform counts as its own child. The relation otherwise runs downward through any depth,
  // and a null on either side gives false.
  EXPECT_TRUE(EM::HasChild(&root->transform(), &root->transform()));
  EXPECT_TRUE(EM::HasChild(&root->transform(), &hand->transform()));
  EXPECT_FALSE(EM::HasChild(&hand->transform(), &root->transform()));
  EXPECT_FALSE(EM::HasChild(&root->transform(), &other->transform()));
  EXPECT_FALSE(EM::HasChild(nullptr, &root->transform()));
  EXPECT_FALSE(EM::HasChild(&root->transform(), nullptr));
}

TEST_F(HierarchyHelpers, FindDescendant) {
  engine::Transform* r = &root->transform();
  EXPECT_EQ(EM::FindDescendant(r, ""), r);
  // The search includes the start, so its own name finds it.
  EXPECT_EQ(EM::FindDescendant(r, "root"), r);
  EXPECT_EQ(EM::FindDescendant(r, "hat"), &hat->transform());           // a direct child
  EXPECT_EQ(EM::FindDescendant(r, "body/arm"), &arm->transform());      // a path
  EXPECT_EQ(EM::FindDescendant(r, "hand"), &hand->transform());         // depth first
  // The first part of a path may match below the start: arm is no child of root, so the path
  // resolves from body.
  EXPECT_EQ(EM::FindDescendant(r, "arm/hand"), &hand->transform());     // a path below a child
  EXPECT_EQ(EM::FindDescendant(r, "boot"), nullptr);
  EXPECT_EQ(EM::FindDescendant(nullptr, "hat"), nullptr);
}

TEST_F(HierarchyHelpers, SetAlphaReachesActiveDescendantsOnly) {
  auto* s1 = root->AddComponent<engine::SpriteRenderer>();
  auto* s2 = hand->AddComponent<engine::SpriteRenderer>();
  auto* mesh = arm->AddComponent<engine::MeshRenderer>();
  auto* hidden = hat->AddComponent<engine::SpriteRenderer>();
  // Three different colour parts show that the call changes alpha and leaves the rest.
  s1->color = {0.2f, 0.4f, 0.6f, 1.0f};
  // Hat is inactive when SetAlpha walks the tree, so its renderer keeps alpha 1.
  hat->SetActive(false);

  EM::SetAlpha(root, 0.25f);
  EXPECT_EQ(s1->color, (engine::Color{0.2f, 0.4f, 0.6f, 0.25f}));
  EXPECT_FLOAT_EQ(s2->color.a, 0.25f);
  EXPECT_FLOAT_EQ(mesh->color.a, 0.25f);
  EXPECT_FLOAT_EQ(hidden->color.a, 1.0f);
  // A null root is accepted; returning is the whole check.
  EM::SetAlpha(nullptr, 0.5f);
}
