/*
 * Shows and fades the start-up picture. Start puts the picture on a sprite renderer of this
 * object, and Update then steps the fade; both end in Apply, which carries the fade to the sprites
 * and switches the children.
 */
#include "app/SplashScreen.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

void SplashScreen::Start() {
  if (picture && engine::Assets::isInitialised()) {
    auto bytes = engine::Assets::ReadResource(*picture, {".png", ".svg"});
    auto texture = bytes ? engine::Texture::FromMemory(bytes->data(), bytes->size(), *picture) : nullptr;
    if (texture) {
      auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>();
      if (!sprite) sprite = gameObject().AddComponent<engine::SpriteRenderer>();
      sprite->sprite = engine::Sprite::Create(
          texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}, {0.5f, 0.5f},
          pixelsPerUnit, engine::SpriteMeshType::FullRect);
    } else {
      // A missing picture is only logged; the fade still runs for the other sprites.
      engine::Log::Warning("SplashScreen: picture [" + *picture + "] not found");
    }
  }
  Apply();
}

void SplashScreen::Update() {
  float target = show ? 1.0f : 0.0f;
  // At rate 4 a frame of 0.1 s adds 0.4, so the fade goes 0, 0.4, 0.8 and then 1, where std::min
  // stops it.
  float step = fadeRate * static_cast<float>(engine::Time::unscaledDeltaTime());
  if (fadeRate <= 0) step = 1.0f;  // no rate: switch at once
  fade = fade < target ? std::min(target, fade + step) : std::max(target, fade - step);
  Apply();
}

void SplashScreen::Apply() {
  for (auto* sprite : GetComponentsInChildren<engine::SpriteRenderer>(true)) sprite->color.a = fade;
  // Children come on as soon as show is set, even at fade 0, and stay on until a fade-out has
  // ended.
  bool visible = show || fade > 0.000001f;
  // Only the children are switched; this object stays active so that Update can bring them back.
  for (engine::Transform* child : transform().children())
    if (child->gameObject().activeSelf() != visible) child->gameObject().SetActive(visible);
}

void SplashScreen::Reflect(engine::Reflector& r) {
  r.Field("show", show);
  r.Field("fadeRate", fadeRate);
  r.Field("fade", fade);
  r.Field("picture", picture);
  r.Field("pixelsPerUnit", pixelsPerUnit);
}
