/*
 * Places two curtains outside the given edges, making each on first use and only moving it
 * afterwards.
 */
#include "render/Letterbox.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

engine::SpriteRenderer* Letterbox::MakeCurtain(const char* name, bool mirrored) {
  engine::GameObject* go = engine::GameObject::Create(name, &transform());
  auto* sr = go->AddComponent<engine::SpriteRenderer>();
  if (sprite && sprite->rect().width > 0 && sprite->rect().height > 0) {
    float ppu = sprite->pixelsPerUnit();
    // Scales any sprite size to 1024 units: 64 pixels at 100 per unit are 0.64 units wide, and
    // 0.64 times 1600 is 1024.
    go->transform().SetLocalScale({ppu * 1024.0f / sprite->rect().width, ppu * 1024.0f / sprite->rect().height, 1});
  }
  if (mirrored) go->transform().SetRotation(engine::Quat::Euler(0, 180, 0));
  sr->sprite = sprite;
  sr->SetSortingLayerName("Letterbox");
  sr->SetSortingOrder(32767);
  return sr;
}

void Letterbox::SetEdges(float xLeft, float xRight) {
  if (!m_sprendLeft) m_sprendLeft.reset(MakeCurtain("letterbox_left", true));
  if (!m_sprendRight) m_sprendRight.reset(MakeCurtain("letterbox_right", false));
  // Half of 1024 puts a centred curtain's inner side on the edge.
  m_sprendLeft->transform().SetPosition({xLeft - 512, 0, 0});
  m_sprendRight->transform().SetPosition({xRight + 512, 0, 0});
}
