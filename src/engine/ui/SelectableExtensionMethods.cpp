/*
 * Searches the enabled controls for the one that focus should move to in a given direction. The
 * named helpers only fix a direction and a variant; apart from the single-argument ones, which ask
 * the control's own navigation, they all end in SelFind. That function measures each candidate's
 * centre along and across the direction, in world x and y, and its two switches decide how
 * sideways offset counts. A null starting control gives null throughout.
 */
#include "engine/ui/SelectableExtensionMethods.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"

namespace engine::SelectableExtensionMethods {

namespace {
// SelFind uses dir as a unit vector; a longer one would scale the distances it compares.
constexpr engine::Vec2 kUp{0, 1}, kDown{0, -1}, kLeft{-1, 0}, kRight{1, 0};

engine::Vec2 Center(const Selectable& s) {
  engine::Vec3 c = s.WorldCenter();
  return {c.x, c.y};
}

bool FIgnored(const Selectable& s, const IgnoreList* ignore) {
  return ignore && std::find(ignore->begin(), ignore->end(), &s.gameObject()) != ignore->end();
}
}  // namespace

Selectable* SelNavUp(Selectable* sel) { return sel ? sel->FindSelectableOnUp() : nullptr; }
Selectable* SelNavDown(Selectable* sel) { return sel ? sel->FindSelectableOnDown() : nullptr; }
Selectable* SelNavLeft(Selectable* sel) { return sel ? sel->FindSelectableOnLeft() : nullptr; }
Selectable* SelNavRight(Selectable* sel) { return sel ? sel->FindSelectableOnRight() : nullptr; }

// Unlike the single-argument form, this ignores the control's navigation mode and its explicit
// neighbours.
Selectable* SelNavUp(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirection(sel, kUp, root, ignore); }
Selectable* SelNavDown(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirection(sel, kDown, root, ignore); }
Selectable* SelNavLeft(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirection(sel, kLeft, root, ignore); }
Selectable* SelNavRight(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirection(sel, kRight, root, ignore); }

Selectable* SelNavUpWrap(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionWrap(sel, kUp, root, ignore); }
Selectable* SelNavDownWrap(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionWrap(sel, kDown, root, ignore); }
Selectable* SelNavLeftWrap(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionWrap(sel, kLeft, root, ignore); }
Selectable* SelNavRightWrap(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionWrap(sel, kRight, root, ignore); }

Selectable* SelNavNextUp(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionNext(sel, kUp, root, ignore); }
Selectable* SelNavNextDown(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionNext(sel, kDown, root, ignore); }
Selectable* SelNavNextLeft(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionNext(sel, kLeft, root, ignore); }
Selectable* SelNavNextRight(Selectable* sel, GameObject* root, const IgnoreList* ignore) { return SelInDirectionNext(sel, kRight, root, ignore); }

Selectable* SelInDirection(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore) {
  return SelFind(sel, dir, root, ignore, true, false);
}

// In a column A, B, C from top to bottom, going down from C finds nothing, so the search steps up
// to B, then A, and returns A.
Selectable* SelInDirectionWrap(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore) {
  if (Selectable* found = SelFind(sel, dir, root, ignore, false, false)) return found;
  engine::Vec2 back{-dir.x, -dir.y};
  Selectable* last = sel;
  // The limit ends the walk when steps go round in a circle, as with two controls of zero size at
  // the same place, which keep finding each other.
  for (int i = 0; i < 100; ++i) {
    Selectable* next = SelFind(last, back, root, ignore, false, false);
    if (!next) break;
    last = next;
  }
  return last;
}

Selectable* SelInDirectionNext(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore) {
  return SelFind(sel, dir, root, ignore, false, true);
}

Selectable* SelFind(Selectable* sel, engine::Vec2 dir, GameObject* root, const IgnoreList* ignore,
                    bool fAllowSideways, bool fIgnoreCross) {
  if (!sel) return nullptr;
  engine::Vec2 p0 = Center(*sel);
  // The control's own rectangle: its RectTransform's when it has one.
  engine::Rect r0 = sel->localRect();
  float w0 = r0.width, h0 = r0.height;
  // For a control 100 wide and 40 high and the direction up, the half size along is 20 and the
  // half size across is 50.
  float halfAlong0 = std::fabs(dir.x * w0 + dir.y * h0) / 2.0f;
  float halfCross0 = std::fabs(dir.y * w0 - dir.x * h0) / 2.0f;

  Selectable* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  float bestCross = std::numeric_limits<float>::max();
  bool aligned = false;

  for (Selectable* cand : Selectable::allSelectables()) {
    if (cand == sel || !cand->isActiveAndEnabled() || !cand->IsInteractable() || FIgnored(*cand, ignore)) continue;
    if (root && !cand->transform().IsChildOf(root->transform())) continue;

    engine::Vec2 offset = Center(*cand) - p0;
    float d = dir.x * offset.x + dir.y * offset.y;
    if (d < halfAlong0 - 0.000001f) continue;  // not beyond the reference's edge
    // For the four axis directions this is the signed sideways offset: going up, an offset of (30,
    // 80) gives d = 80 and cross = 30.
    float cross = (offset.x - dir.x * d) + (offset.y - dir.y * d);

    bool accept = false;
    if (fIgnoreCross) {
      // A candidate more than one unit nearer wins outright. Within about a unit the two count as
      // level and the smaller signed cross decides, which is the one further left when moving up
      // or down.
      accept = d < bestD - 1.0f || (d < bestD + 1.0f && cross < bestCross);
      if (accept) aligned = true;
    } else {
      engine::Rect rc = cand->localRect();
      float halfCross = std::fabs(dir.y * rc.width - dir.x * rc.height) / 2.0f;
      // The spans across the direction overlap or touch: with half sizes 50 and 20, a cross of 70
      // still counts and 71 doesn't.
      bool overlapping = !(cross - halfCross > halfCross0 || cross + halfCross < -halfCross0);
      if (overlapping) {
        // The first overlapping candidate replaces a sideways one even when it is further away;
        // from then on sideways ones are no longer considered.
        accept = d < bestD - 1.0f || !aligned || (d < bestD + 1.0f && cross < bestCross);
        if (accept) aligned = true;
      } else if (fAllowSideways && !aligned) {
        // Sideways candidates compete by distance along plus distance across, so 50 ahead and 30
        // aside (80) beats 90 ahead and 10 aside (100).
        accept = d + std::fabs(cross) < bestD + std::fabs(bestCross);
      }
    }
    if (accept) {
      best = cand;
      bestD = d;
      bestCross = cross;
    }
  }
  return best;
}

}  // namespace engine::SelectableExtensionMethods
