// The bodies of the generated figures: rounded, tapered limbs of several segments with balls
// at the joints, a torso of belly and chest, and a head with a face (eyes, brows, nose, mouth,
// ears) under hair, a hood, a helmet or horns. Every shape is a closed mesh, so the stencil
// shadows find clean silhouettes, and keeps the same vertex order in every frame. Each part
// also comes cut coarser, as the closed mesh its stencil shadow is cast from.
#include <algorithm>
#include <cmath>

#include "CharacterRig.h"
#include "Random.h"

namespace figure {

namespace {

constexpr int ATLAS = 128;
constexpr int CELL = 32;

// Texture rectangle of an atlas cell, inset so that filtering stays inside it.
void cellRect(int cell, float& u0, float& u1, float& t0, float& t1) {
  const int cx = cell % 4, cy = cell / 4;
  const float inset = 3.0f / ATLAS;
  u0 = cx * 0.25f + inset;
  u1 = (cx + 1) * 0.25f - inset;
  t1 = 1.0f - cy * 0.25f - inset;  // t = 1 is the top row of the picture
  t0 = 1.0f - (cy + 1) * 0.25f + inset;
}

void addSt(sMd3Surface& s, int cell, float u, float v) {
  float u0, u1, t0, t1;
  cellRect(cell, u0, u1, t0, t1);
  s.st.push_back(u0 + (u1 - u0) * u);
  s.st.push_back(-(t0 + (t1 - t0) * v));  // MD3 stores t downwards
}

// Clockwise seen from outside, as MD3 triangles wind: a, b, c given counter-clockwise.
void addTriangle(sMd3Surface& s, uint32_t a, uint32_t b, uint32_t c) {
  s.triangles.push_back(a);
  s.triangles.push_back(c);
  s.triangles.push_back(b);
}

// A closed surface of revolution along the local z axis of at: rings of the given radii
// (x and y half widths) at the given heights, closed by a pole below the first ring and one
// above the last, each set out by its own distance.
struct sRing {
  float z, rx, ry;
};

void lathe(sMd3Surface& s, bool first, const sXf& at, const std::vector<sRing>& rings, float capBelow, float capAbove,
           int cell, int sides, float shiftX = 0) {
  const uint32_t base = static_cast<uint32_t>(first ? s.st.size() / 2 : 0);
  const int n = static_cast<int>(rings.size());
  // Poles first, then the rings, each with a repeated seam vertex for the texture.
  s.positions.push_back(at.apply(v3(shiftX, 0, rings.front().z - capBelow)));
  s.positions.push_back(at.apply(v3(shiftX, 0, rings.back().z + capAbove)));
  for (int r = 0; r < n; ++r)
    for (int k = 0; k <= sides; ++k) {
      const float a = 2 * PI * k / sides;
      s.positions.push_back(at.apply(v3(shiftX + rings[r].rx * std::cos(a), rings[r].ry * std::sin(a), rings[r].z)));
    }
  if (!first) return;
  addSt(s, cell, 0.5f, 0.0f);
  addSt(s, cell, 0.5f, 1.0f);
  for (int r = 0; r < n; ++r)
    for (int k = 0; k <= sides; ++k) addSt(s, cell, static_cast<float>(k) / sides, (r + 1.0f) / (n + 1.0f));
  auto ring = [&](int r, int k) { return base + 2 + static_cast<uint32_t>(r * (sides + 1) + k); };
  for (int k = 0; k < sides; ++k) {
    // Seen from outside the angle grows counter-clockwise about +z; the bottom pole looks up.
    addTriangle(s, base, ring(0, k + 1), ring(0, k));
    addTriangle(s, base + 1, ring(n - 1, k), ring(n - 1, k + 1));
    for (int r = 0; r + 1 < n; ++r) {
      addTriangle(s, ring(r, k), ring(r, k + 1), ring(r + 1, k + 1));
      addTriangle(s, ring(r, k), ring(r + 1, k + 1), ring(r + 1, k));
    }
  }
}

// The shadow mesh takes the drawn shapes with fewer sides and rings: its outline is still the
// figure's, but its stencil volume has a fraction of the silhouette edges.
int shadowSides(int sides) { return sides >= 8 ? 6 : sides >= 6 ? 5 : 4; }

// Where the shapes of one frame go, and how finely they are cut.
struct sShaper {
  sMd3Surface& s;
  bool first;
  bool shadow;

  // An ellipsoid about centre c with half axes r, in the frame at.
  void ball(const sXf& at, sV3 c, sV3 r, int cell, int sides = 6, int rings = 4) {
    if (shadow) {
      sides = shadowSides(sides);
      rings = (rings + 1) / 2;
    }
    std::vector<sRing> list;
    for (int i = 1; i <= rings; ++i) {
      const float a = PI * i / (rings + 1) - PI / 2;
      list.push_back({r.z * std::sin(a), r.x * std::cos(a), r.y * std::cos(a)});
    }
    lathe(s, first, at * translation(c.x, c.y, c.z), list, list.front().z + r.z, r.z - list.back().z, cell, sides);
  }

  // A limb segment from z = top down to z = top - length, tapering through the given widths.
  void limb(const sXf& at, float top, float length, std::vector<float> widths, int cell, float depth = 1.0f,
            int sides = 6, float ends = 0.5f) {
    if (shadow) {
      sides = shadowSides(sides);
      // The widths at the two ends keep the taper.
      if (widths.size() > 2) widths = {widths.front(), widths.back()};
    }
    std::vector<sRing> list;
    const int n = static_cast<int>(widths.size());
    for (int i = n - 1; i >= 0; --i) {
      const float z = top - length * i / (n - 1);
      list.push_back({z, widths[i] * depth, widths[i]});
    }
    lathe(s, first, at, list, widths.back() * ends, widths.front() * ends, cell, sides);
  }
};

}  // namespace

// ---- joint frames ----

sXf pelvisFrame(const sBuild& b, const sPose& p) {
  // How far the hips sink so that the lower ankle stays at the foot's height.
  float reach = 0;
  for (int i = 0; i < 2; ++i) {
    const float h = p.hip[i] * PI / 180, k = (p.hip[i] - p.knee[i]) * PI / 180;
    reach = std::max(reach, b.thigh * std::cos(h) + b.shin * std::cos(k));
  }
  const float drop = b.thigh + b.shin - reach;
  return translation(0, 0, GROUND + p.rise) * rotationY(-p.fall) *
         translation(0, p.sway, hipHeight(b) - drop + p.lift);
}

sXf torsoTag(const sBuild& b, const sPose& p) {
  return pelvisFrame(b, p) * translation(0, 0, b.waistUp) * rotationZ(p.waistYaw) * lean(p.waistPitch) *
         rotationX(p.waistRoll);
}

// The upper part is drawn in the frame of tag_torso.
sXf chestFrame(const sBuild& b, const sPose& p) { return rotationZ(p.chestYaw) * lean(p.chestPitch + b.hunch); }

sXf shoulderFrame(const sBuild& b, const sPose& p, int i) {
  const float side = i == 0 ? 1.0f : -1.0f;
  return chestFrame(b, p) * translation(0, side * b.shoulderW, b.torso - 2.5f + p.breath) * forward(p.shoulder[i]) *
         rotationX(side * p.spread[i]);
}

sXf elbowFrame(const sBuild& b, const sPose& p, int i) {
  return shoulderFrame(b, p, i) * translation(0, 0, -b.upperArm) * forward(p.elbow[i]);
}

sXf handFrame(const sBuild& b, const sPose& p, int i) {
  return elbowFrame(b, p, i) * translation(0, 0, -b.foreArm) * forward(p.wrist[i]);
}

sXf headTag(const sBuild& b, const sPose& p) {
  return chestFrame(b, p) * translation(0, 0, b.torso + b.neck + p.breath * 0.5f) * rotationZ(p.neckYaw) *
         lean(p.neckPitch - b.hunch * 0.8f) * rotationX(p.neckRoll);
}

// An item's own axes (muzzle along -z, top along +y of the game, which is +x and +z here)
// line up with the hand: the muzzle along the fingers, the top towards the thumb.
sXf weaponTag(const sBuild& b, const sPose& p) {
  return handFrame(b, p, 1) * translation(0.4f, 0, -b.handR * 1.3f) * rotationY(90);
}

namespace {

sXf thighFrame(const sBuild& b, const sPose& p, int i) {
  const float side = i == 0 ? 1.0f : -1.0f;
  return pelvisFrame(b, p) * translation(0, side * b.hipW, 0) * rotationX(side * p.legSpread[i]) * forward(p.hip[i]);
}
sXf shinFrame(const sBuild& b, const sPose& p, int i) {
  return thighFrame(b, p, i) * translation(0, 0, -b.thigh) * forward(-p.knee[i]);
}
sXf footFrame(const sBuild& b, const sPose& p, int i) {
  // The foot keeps the pelvis's heading and tilts by the ankle alone.
  sXf foot = pelvisFrame(b, p) * forward(p.ankle[i]);
  foot.o = (shinFrame(b, p, i) * translation(0, 0, -b.shin)).o;
  return foot;
}

}  // namespace

float lowestSole(const sBuild& b, const sPose& p) {
  float low = 1e9f;
  for (int i = 0; i < 2; ++i) {
    const sXf f = footFrame(b, p, i);
    for (float x : {-b.footL * 0.3f, b.footL * 0.75f}) low = std::min(low, f.apply(v3(x, 0, -b.footH)).z);
  }
  return low;
}

void reachGround(const sBuild& b, sPose& p, const float footX[2], const float footUp[2]) {
  const float l1 = b.thigh, l2 = b.shin, most = (l1 + l2) * 0.995f;
  float hipZ = hipHeight(b) + p.lift;
  for (int i = 0; i < 2; ++i) {
    const float ankleZ = b.footH + footUp[i];
    const float dx = std::min(std::fabs(footX[i]), most * 0.95f);
    hipZ = std::min(hipZ, ankleZ + std::sqrt(most * most - dx * dx));
  }
  for (int i = 0; i < 2; ++i) {
    const float dx = footX[i], dz = hipZ - (b.footH + footUp[i]);
    const float d = std::min(std::sqrt(dx * dx + dz * dz), most);
    const float a = std::atan2(dx, dz);
    const float inner = std::acos(std::max(-1.0f, std::min(1.0f, (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d))));
    const float bend = PI - std::acos(std::max(-1.0f, std::min(1.0f, (l1 * l1 + l2 * l2 - d * d) / (2 * l1 * l2))));
    p.hip[i] = (a + inner) * 180 / PI;
    p.knee[i] = bend * 180 / PI;
  }
  // The pelvis frame takes the drop from the angles; only a lifted lower foot lifts the hips.
  p.lift = std::min(footUp[0], footUp[1]);
  // The sideways shift of the hips leans the legs so that the feet stay where they stood.
  const float legLength = l1 + l2;
  for (int i = 0; i < 2; ++i) p.legSpread[i] += (i == 0 ? -1.0f : 1.0f) * p.sway / legLength * 180 / PI;
}

// ---- the three parts ----
// With shadow set each part is cut coarser, and the details inside its outline (bands, cuffs,
// the face) are left out, for the mesh that only casts the stencil shadow.

void lowerShapes(const sBuild& b, const sPose& p, sMd3Surface& s, bool first, bool shadow) {
  sShaper sh{s, first, shadow};
  const sXf pelvis = pelvisFrame(b, p);
  const float w = b.hipW + b.legR * 0.6f;
  sh.ball(pelvis, v3(-0.3f, 0, 1.2f), v3(b.chestD * 0.85f, w, 4.6f), TROUSERS);
  if (!shadow)
    sh.limb(pelvis, b.waistUp + 0.6f, 2.4f, {b.waistW * 1.02f, b.waistW * 1.04f}, TRIM, b.chestD * 0.95f / b.waistW);
  if (b.skirt > 0) {
    const float top = b.waistUp - 1;
    // Nearly flat at the hem, so that a long robe ends above the ground.
    sh.limb(pelvis, top, b.skirt, {b.waistW * 1.0f, b.waistW * 1.15f, b.waistW * b.skirtFlare}, CLOTH,
            (b.chestD + 1.5f) / b.waistW, 10, 0.08f);
  }
  for (int i = 0; i < 2; ++i) {
    const sXf thigh = thighFrame(b, p, i);
    const float r = b.legR;
    sh.limb(thigh, 1.5f, b.thigh + 1.5f, {r * 1.05f, r * 1.0f, r * 0.8f}, b.armour ? METAL : TROUSERS);
    const sXf shin = shinFrame(b, p, i);
    if (shadow) {
      // Shin and boot as one, its top inside the knee so that no knee cap is needed: a ring
      // where the straight thigh's bottom ring lies would give those edges four faces, and the
      // volume no clean silhouette there.
      sh.limb(shin, 0.6f, b.shin + 1.1f, {r * 0.8f, r * 0.88f, r * 0.64f}, BOOTS);
    } else {
      sh.ball(shin, v3(0.3f, 0, 0), v3(r * 0.85f, r * 0.8f, r * 0.85f), b.armour ? METAL : TROUSERS, 5, 2);
      sh.limb(shin, 0, b.shin * 0.5f, {r * 0.8f, r * 0.88f, r * 0.72f}, TROUSERS);
      sh.limb(shin, -b.shin * 0.42f, b.shin * 0.58f + 0.5f, {r * 0.82f, r * 0.7f, r * 0.64f}, BOOTS);
    }
    const sXf foot = footFrame(b, p, i);
    // The sole lies footH below the ankle: on the ground when the foot is flat.
    sh.ball(foot, v3(b.footL * FOOT_X, 0, b.footH * FOOT_Z), v3(b.footL * FOOT_RX, r * 0.68f, b.footH * FOOT_RZ), BOOTS,
            8, 4);
  }
  if (b.tail) {
    sXf at = pelvis * translation(-b.chestD * 0.8f, 0, 1.5f) * rotationZ(p.tail) * forward(-125);
    float width = 2.2f;
    for (int k = 0; k < 4; ++k) {
      sh.limb(at, 0.8f, 6.8f, {width, width * 0.8f}, k == 3 ? HAIR : SKIN, 1.0f, 6);
      at = at * translation(0, 0, -6) * rotationZ(p.tail * 0.5f) * forward(18);
      width *= 0.75f;
    }
  }
}

void upperShapes(const sBuild& b, const sPose& p, sMd3Surface& s, bool first, bool shadow) {
  sShaper sh{s, first, shadow};
  const sXf chest = chestFrame(b, p);
  const int body = b.armour ? METAL : SHIRT;
  const float breathe = 1 + p.breath * 0.03f;
  sh.limb(chest, b.torso * 0.55f, b.torso * 0.55f + 1, {b.chestW * 0.9f, b.waistW * 0.98f, b.waistW * 0.95f},
          b.skirt > 0 && b.hair == eHair::BALD ? CLOTH : SHIRT, b.chestD * 0.9f / b.waistW, 10);
  sh.ball(chest, v3(0.2f, 0, b.torso * 0.66f), v3(b.chestD * breathe, b.chestW, b.torso * 0.4f), body, 10, 5);
  if (!shadow) {
    // A collar round the neck and a band down the front of the coat or shirt.
    sh.limb(chest, b.torso + 0.4f, 1.6f, {2.9f, 3.2f}, TRIM, 1.0f, 8);
    sh.ball(chest, v3(b.chestD * breathe - 0.6f, 0, b.torso * 0.6f), v3(1.0f, b.chestW * 0.22f, b.torso * 0.34f), TRIM,
            6, 4);
  }
  for (int i = 0; i < 2; ++i) {
    const float a = b.armR;
    const sXf shoulder = shoulderFrame(b, p, i);
    sh.ball(shoulder, v3(0, 0, -0.3f), v3(a * 1.12f, a * 1.12f, a * 1.1f), b.armour ? METAL : body, 8, 4);
    sh.limb(shoulder, 0.5f, b.upperArm + 0.5f, {a * 1.0f, a * 0.92f, a * 0.78f}, SHIRT);
    const sXf elbow = elbowFrame(b, p, i);
    // The rounded ends of the upper arm and the forearm fill the elbow's outline in a shadow.
    if (!shadow) sh.ball(elbow, v3(0, 0, 0), v3(a * 0.88f, a * 0.88f, a * 0.9f), SHIRT, 5, 2);
    sh.limb(elbow, 0, b.foreArm, {a * 0.9f, a * 0.82f, a * 0.58f}, b.bareArms ? SKIN : SHIRT);
    if (!b.bareArms && !shadow)
      sh.limb(elbow, -b.foreArm * 0.72f, b.foreArm * 0.3f, {a * 0.7f, a * 0.72f}, b.armour ? METAL : TRIM);
    const sXf hand = handFrame(b, p, i);
    const float h = b.handR;
    sh.ball(hand, v3(0.1f, 0, -h * 1.2f), v3(h * 0.85f, h * 1.05f, h * 1.5f), SKIN, 8, 4);
    if (!shadow) sh.ball(hand, v3(h * 0.9f, 0, -h * 0.6f), v3(h * 0.4f, h * 0.4f, h * 0.8f), SKIN, 4, 2);
  }
}

void headShapes(const sBuild& b, sMd3Surface& s, bool shadow) {
  sShaper sh{s, true, shadow};
  const sXf at;
  const float h = b.head;
  const bool beast = b.hair == eHair::HORNS;
  sh.limb(at, 1.5f, b.neck + 2.5f, {2.1f, 2.3f, 2.6f}, SKIN);
  // Skull and jaw; the face looks along +x.
  sh.ball(at, v3(0, 0, h * 0.56f), v3(h * 0.5f, h * 0.44f, h * 0.53f), SKIN, 10, 6);
  // The jaw lies within the skull's and the neck's shadow.
  if (!shadow) sh.ball(at, v3(h * 0.12f, 0, h * 0.27f), v3(h * 0.38f, h * 0.34f, h * 0.26f), SKIN, 8, 4);
  const float eyeZ = h * 0.56f, eyeY = h * 0.19f, faceX = h * 0.44f;
  if (beast) {
    // A snout with nostrils and a heavy brow ridge.
    sh.ball(at, v3(h * 0.45f, 0, h * 0.3f), v3(h * 0.32f, h * 0.26f, h * 0.2f), SKIN, 8, 4);
    if (!shadow) {
      sh.ball(at, v3(h * 0.74f, 0, h * 0.34f), v3(0.9f, h * 0.16f, 0.9f), DARK, 5, 2);
      sh.ball(at, v3(h * 0.5f, 0, h * 0.14f), v3(h * 0.24f, h * 0.22f, 0.5f), DARK, 5, 2);
    }
  } else if (!shadow) {
    sh.ball(at, v3(h * 0.52f, 0, h * 0.43f), v3(h * 0.1f, h * 0.07f, h * 0.12f), SKIN, 5, 2);
    sh.ball(at, v3(h * 0.43f, 0, h * 0.25f), v3(0.4f, h * 0.12f, 0.35f), LIP, 5, 2);
  }
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? 1.0f : -1.0f;
    if (!shadow) {
      sh.ball(at, v3(faceX - 0.2f, side * eyeY, eyeZ), v3(0.6f, h * 0.1f, h * 0.075f), WHITE, 5, 2);
      sh.ball(at, v3(faceX + 0.25f, side * eyeY, eyeZ - 0.05f), v3(0.35f, h * 0.05f, h * 0.055f), EYE, 5, 2);
      sh.ball(at, v3(faceX + 0.1f, side * eyeY, eyeZ + h * 0.12f), v3(0.5f, h * 0.12f, beast ? 0.8f : 0.35f),
              b.hair == eHair::BALD ? HAIR : beast ? DARK : HAIR, 5, 2);
    }
    // Ears, pointed on the beasts: only those stand out of the head's outline.
    if (!shadow || beast)
      sh.ball(at, v3(-h * 0.02f, side * h * 0.44f, h * 0.5f),
              beast ? v3(0.8f, 0.6f, h * 0.28f) : v3(h * 0.1f, 0.5f, h * 0.14f), SKIN, 5, 2);
  }
  switch (b.hair) {
    case eHair::SHORT:
      sh.ball(at, v3(-h * 0.06f, 0, h * 0.7f), v3(h * 0.5f, h * 0.47f, h * 0.43f), HAIR, 10, 5);
      if (!shadow) sh.ball(at, v3(h * 0.22f, 0, h * 0.94f), v3(h * 0.28f, h * 0.36f, h * 0.14f), HAIR, 8, 3);
      break;
    case eHair::LONG:
      sh.ball(at, v3(-h * 0.05f, 0, h * 0.7f), v3(h * 0.52f, h * 0.49f, h * 0.45f), HAIR, 10, 5);
      // Hair falls behind the shoulders and ends in a braid.
      sh.limb(at * translation(-h * 0.3f, 0, 0), h * 0.65f, h * 1.05f, {h * 0.44f, h * 0.42f, h * 0.26f}, HAIR, 0.55f,
              8);
      sh.limb(at * translation(-h * 0.38f, 0, 0) * forward(-10), -h * 0.35f, h * 0.9f, {1.6f, 1.3f, 0.8f}, HAIR, 1.0f,
              6);
      break;
    case eHair::BALD:
      // A ring of hair round the back of the head.
      sh.ball(at, v3(-h * 0.12f, 0, h * 0.52f), v3(h * 0.42f, h * 0.47f, h * 0.22f), HAIR, 10, 4);
      break;
    case eHair::HELMET:
      sh.ball(at, v3(0, 0, h * 0.72f), v3(h * 0.58f, h * 0.54f, h * 0.46f), METAL, 10, 5);
      if (!shadow) sh.limb(at, h * 0.72f, 1.2f, {h * 0.6f, h * 0.6f}, TRIM, 0.98f, 10);
      sh.ball(at, v3(-h * 0.05f, 0, h * 1.12f), v3(h * 0.42f, 0.8f, h * 0.22f), TRIM, 8, 3);
      if (!shadow) sh.ball(at, v3(h * 0.58f, 0, h * 0.52f), v3(0.5f, 0.6f, h * 0.18f), METAL, 4, 2);
      break;
    case eHair::HOOD:
      sh.ball(at, v3(-h * 0.1f, 0, h * 0.64f), v3(h * 0.56f, h * 0.54f, h * 0.56f), CLOTH, 10, 6);
      sh.ball(at, v3(-h * 0.5f, 0, h * 0.12f), v3(h * 0.3f, h * 0.5f, h * 0.4f), CLOTH, 8, 4);
      // A mask over the mouth and nose, up to just below the eyes.
      if (!shadow) sh.ball(at, v3(h * 0.2f, 0, h * 0.32f), v3(h * 0.37f, h * 0.39f, h * 0.2f), DARK, 8, 4);
      break;
    case eHair::HORNS:
      for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? 1.0f : -1.0f;
        sXf horn = translation(-h * 0.05f, side * h * 0.32f, h * 0.9f) * rotationX(side * -60) * forward(-30);
        float width = h * 0.14f;
        for (int k = 0; k < 3; ++k) {
          sh.limb(horn, h * 0.34f, h * 0.38f, {width * 0.7f, width}, HORN, 1.0f, 6);
          horn = horn * translation(0, 0, h * 0.32f) * rotationX(side * 35) * forward(-25);
          width *= 0.7f;
        }
      }
      sh.ball(at, v3(-h * 0.1f, 0, h * 0.72f), v3(h * 0.45f, h * 0.42f, h * 0.38f), HAIR, 8, 4);
      break;
  }
  if (b.beard) {
    sh.ball(at, v3(h * 0.26f, 0, h * 0.16f), v3(h * 0.3f, h * 0.34f, h * 0.34f), HAIR, 8, 5);
    if (!shadow) sh.ball(at, v3(h * 0.44f, 0, h * 0.33f), v3(0.8f, h * 0.24f, 0.7f), HAIR, 5, 2);
  }
}

// ---- the picture ----

namespace {

void paintCell(cCanvas& c, cRandom& rng, int cell, sColour base, float grain) {
  const int x0 = (cell % 4) * CELL, y0 = (cell / 4) * CELL;
  for (int y = 0; y < CELL; ++y)
    for (int x = 0; x < CELL; ++x) {
      const float n = rng.spread() * grain;
      sColour p = base;
      p.r = std::min(1.0f, std::max(0.0f, p.r + n));
      p.g = std::min(1.0f, std::max(0.0f, p.g + n));
      p.b = std::min(1.0f, std::max(0.0f, p.b + n));
      p.a = 1;
      c.fillRect(x0 + x, y0 + y, x0 + x + 1, y0 + y + 1, solid(p));
    }
}

}  // namespace

void paintAtlas(const sBuild& b, cCanvas& c) {
  cRandom rng(b.seed);
  c.fill(rgba(0, 0, 0));
  paintCell(c, rng, SKIN, b.skin, 0.02f);
  paintCell(c, rng, SHIRT, b.shirt, 0.04f);
  paintCell(c, rng, TROUSERS, b.trousers, 0.04f);
  paintCell(c, rng, BOOTS, b.boots, 0.03f);
  paintCell(c, rng, HAIR, b.hairColour, 0.07f);
  paintCell(c, rng, WHITE, rgba(244, 242, 236), 0.01f);
  paintCell(c, rng, TRIM, b.trim, 0.03f);
  paintCell(c, rng, METAL, b.metal, 0.05f);
  paintCell(c, rng, CLOTH, b.cloth, 0.04f);
  paintCell(c, rng, EYE, b.eyes, 0.02f);
  paintCell(c, rng, LIP, mix(b.skin, rgba(150, 50, 50), 0.45f), 0.01f);
  paintCell(c, rng, HORN, b.horn, 0.05f);
  paintCell(c, rng, DARK, rgba(26, 22, 24), 0.02f);
  // Strands in the hair, weave in the cloth, a seam down the shirt.
  const sColour shade = withAlpha(rgba(0, 0, 0), 0.22f);
  for (int i = 0; i < 12; ++i) {
    const float x = 4 + rng.uniform() * 24;
    c.drawLine(x, 2, x + rng.spread() * 3, 30, 1.0f, solid(shade));
  }
  for (int i = 4; i < CELL; i += 6) c.drawLine(0, 2 * CELL + i, CELL, 2 * CELL + i, 0.8f, solid(shade));
  c.drawLine(CELL + 16, 3, CELL + 16, CELL - 3, 1.0f, solid(shade));
  // Rivets on the metal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c.fillCircle(3 * CELL + 6 + i * 10, CELL + 6 + j * 10, 1.4f, solid(rgba(235, 235, 240)));
}

}  // namespace figure
