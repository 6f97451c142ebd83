#pragma once
// The area fixture with the real player: the demo's player template (or a bare controller without
// a body), scripted keyboard input, the walkable mesh of the loaded area and the world camera.

#include <gtest/gtest.h>

#include "app/input/Controls.h"
#include "engine/input/FakeInputDevice.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "world/WaaTestFixture.h"
#include "world/DepthSortingComponents.h"
#include "world/bodies/BodyComponents.h"
#include "world/paths/PathComponents.h"
#include "world/paths/PathMesh.h"
#include "world/player/BodyBuilderPlayer.h"
#include "world/player/FollowCamera.h"
#include "world/player/PlayerController.h"

namespace playertest {

using engine::KeyCode;
using engine::Vec3;

class PlayerFixture : public waatest::WaaFixture {
 protected:
  void SetUp() override {
    RegisterPathComponents();  // the area's template holds the walkable mesh
    RegisterDepthSortingComponents();
    WaaFixture::SetUp();
    WaaPlayer::Set(nullptr);
    keys = &engine::FakeInputDevice::Install();
    engine::Input::instance().Attach(driver.engine());
    Controls::instance();
    Controls::InitializeKeyMappings();
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimationComponents();
    RegisterBodyComponents();
    mesh = PathMesh::s_pm;  // on the area's object
  }

  // The demo's player, or a bare controller without a body.
  PlayerController* MakePlayer(bool fWithBody = true) {
    engine::GameObject* go = fWithBody ? PrefabLoader::Instantiate("prefabs/player")
                                       : engine::GameObject::Create("bare_player");
    if (!go) return nullptr;
    player = fWithBody ? go->GetComponent<PlayerController>() : go->AddComponent<PlayerController>();
    return player;
  }

  // Loads an area and lets its walkable mesh be built.
  void Load(const std::string& id) {
    Request(id);
    FramesUntilLoaded();
    Frames(2);
  }

  void Place(Vec3 pos) { player->transform().SetPosition(pos); }
  Vec3 Pos() const { return player->transform().position(); }
  FollowCamera* Camera() const {
    engine::Camera* cam = waa->worldCamera.get();
    return cam ? cam->GetComponent<FollowCamera>() : nullptr;
  }

  engine::FakeInputDevice* keys = nullptr;
  PathMesh* mesh = nullptr;
  PlayerController* player = nullptr;
};

}  // namespace playertest
