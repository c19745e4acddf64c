// The game's characters as MD3 sets: the hero ("mainchar_noweapon\maincharfinal") and the
// people and creatures of the levels ("models\<name>\<name>"). Every figure is a jointed set of
// boxes posed frame by frame: legs and hips in the lower part (tag_torso at the waist), chest,
// arms and a hand tag for weapons in the upper part (tag_head first, then tag_weapon), and the
// head on its own. The animation list puts the whole-body animations first, the first torso
// animation on line 6 and the first legs animation on line 13, so the loader's legs offset
// turns the legs frames into the lower part's own numbering.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"
#include "Md3Writer.h"
#include "Random.h"
#include "Space.h"

namespace {

constexpr float PI = 3.14159265f;
// Figure units per game unit; the converter scales by the figure's size to game units.
constexpr float UNITS = 32.0f;
// The feet stand this far below the model origin (the middle of the player's capsule).
constexpr float GROUND = -1.25f * UNITS;
constexpr int ATLAS = 128;
constexpr int CELL = 32;

enum eCell { SKIN, SHIRT, TROUSERS, BOOTS, HAIR, FACE, TRIM, METAL, CLOTH };

enum class eHead { HAIR, HELMET, HORNS, BEARD };

struct sBuild {
  std::string folder;  // data folder below the game directory, slashes
  std::string name;
  float footH = 3, shin = 14, thigh = 14, legT = 3.2f, hipW = 4.2f;
  float waistUp = 4, torso = 19, chestW = 8.5f, chestD = 5, waistW = 7;
  float shoulderW = 11, upperArm = 11, foreArm = 10, armT = 2.8f;
  float neck = 2, head = 9;
  float hunch = 0;       // forward lean of the chest, degrees
  bool armourLegs = false;
  eHead headStyle = eHead::HAIR;
  sColour skin, shirt, trousers, boots, hair, trim, metal, eyes;
  uint64_t seed = 1;
};

// Joint angles in degrees; index 0 is the left side (+y), 1 the right side, which holds weapons.
struct sPose {
  float rise = 0;   // the whole figure lifted off the ground
  float fall = 0;   // tipped backwards about the feet (negative: forwards)
  float slide = 0;  // moved along its facing
  float lift = 0;   // hips lifted above standing height
  float hip[2] = {0, 0}, knee[2] = {0, 0};
  float waistPitch = 0, waistYaw = 0, waistRoll = 0;
  float chestPitch = 0, chestYaw = 0;
  float shoulder[2] = {0, 0}, spread[2] = {8, 8}, elbow[2] = {10, 10};
  float neckPitch = 0, neckYaw = 0;
};

enum class eKind { BOTH, TORSO, LEGS };

struct sAnimation {
  const char* name;
  eKind kind;
  int frames;
  bool loops;
  int fps;
  sPose (*pose)(float p);  // p in [0, 1): the share of the animation played
};

float wave(float p, float offset = 0) { return std::sin(2 * PI * (p + offset)); }
float ease(float p) { return p >= 1 ? 1 : p * p * (3 - 2 * p); }
float bump(float p) { return std::sin(PI * std::min(1.0f, std::max(0.0f, p))); }

sPose standing() { return sPose(); }

sPose deathBack(float p) {
  sPose s;
  const float t = ease(std::min(1.0f, p * 1.15f));
  s.fall = 88 * t;
  s.rise = 5 * t;
  s.knee[0] = 40 * bump(p);
  s.knee[1] = 25 * bump(p);
  s.hip[0] = 20 * bump(p);
  s.shoulder[0] = s.shoulder[1] = 110 * t;
  s.spread[0] = s.spread[1] = 10 + 40 * t;
  s.elbow[0] = s.elbow[1] = 20;
  s.neckPitch = -20 * t;
  return s;
}
sPose deadBack(float) { return deathBack(1); }
sPose deathForward(float p) {
  sPose s;
  const float t = ease(std::min(1.0f, p * 1.15f));
  s.fall = -86 * t;
  s.rise = 5 * t;
  s.knee[0] = s.knee[1] = 50 * bump(p);
  s.hip[0] = s.hip[1] = 30 * bump(p);
  s.shoulder[0] = s.shoulder[1] = 150 * t;
  s.spread[0] = s.spread[1] = 20;
  s.neckPitch = 25 * t;
  return s;
}
sPose deadForward(float) { return deathForward(1); }
sPose hitBack(float p) {
  sPose s;
  const float k = bump(p);
  s.waistPitch = -14 * k;
  s.chestPitch = -10 * k;
  s.neckPitch = -15 * k;
  s.knee[0] = s.knee[1] = 15 * k;
  s.hip[0] = s.hip[1] = 8 * k;
  s.spread[0] = s.spread[1] = 8 + 30 * k;
  s.shoulder[0] = s.shoulder[1] = 25 * k;
  return s;
}
sPose hitDoubled(float p) {
  sPose s;
  const float k = bump(p);
  s.waistPitch = 14 * k;
  s.chestPitch = 22 * k;
  s.neckPitch = 20 * k;
  s.waistRoll = 8 * k;
  s.knee[0] = s.knee[1] = 25 * k;
  s.hip[0] = s.hip[1] = 15 * k;
  s.shoulder[0] = s.shoulder[1] = 35 * k;
  s.elbow[0] = s.elbow[1] = 10 + 70 * k;
  return s;
}

sPose torsoGesture(float p) {
  sPose s;
  const float k = bump(p);
  s.shoulder[1] = 35 + 25 * k;
  s.elbow[1] = 40 + 80 * k;
  s.shoulder[0] = 40 + 10 * k;
  s.elbow[0] = 70;
  s.chestPitch = 8 * k;
  s.neckPitch = 15 * k;
  return s;
}
sPose torsoAttack(float p) {
  sPose s;
  const float kick = std::pow(1 - p, 2.0f);
  s.shoulder[1] = 85 + 18 * kick;
  s.elbow[1] = 5 + 10 * kick;
  s.spread[1] = 2;
  s.shoulder[0] = 60;
  s.elbow[0] = 45;
  s.spread[0] = 0;
  s.chestPitch = -4 * kick;
  s.chestYaw = -10;
  return s;
}
sPose torsoAttack2(float p) {
  sPose s;
  // Wind up behind, swing over the shoulder, follow through low in front.
  const float swing = p < 0.35f ? -45 * ease(p / 0.35f) : -45 + 215 * ease((p - 0.35f) / 0.4f);
  s.shoulder[1] = p < 0.75f ? swing : 170 - 110 * ease((p - 0.75f) / 0.25f);
  s.elbow[1] = p < 0.35f ? 90 * ease(p / 0.35f) : 90 * (1 - ease((p - 0.35f) / 0.4f));
  s.spread[1] = 12;
  s.chestYaw = p < 0.35f ? -25 * ease(p / 0.35f) : -25 + 45 * ease((p - 0.35f) / 0.65f);
  s.chestPitch = 10 * bump(p);
  s.shoulder[0] = 30;
  s.elbow[0] = 50;
  return s;
}
sPose torsoDrop(float p) {
  sPose s;
  s.shoulder[1] = 45 * (1 - ease(p));
  s.elbow[1] = 10 + 50 * (1 - ease(p));
  s.neckPitch = 10 * bump(p);
  return s;
}
sPose torsoRaise(float p) {
  sPose s;
  s.shoulder[1] = 45 * ease(p);
  s.elbow[1] = 10 + 50 * ease(p);
  s.neckPitch = 10 * bump(p);
  return s;
}
sPose torsoStand(float p) {
  sPose s;
  s.chestPitch = 1.5f * wave(p);
  s.shoulder[0] = 4 + 2 * wave(p, 0.25f);
  s.shoulder[1] = 4 + 2 * wave(p, 0.25f);
  s.elbow[0] = s.elbow[1] = 12 + 3 * wave(p);
  s.neckYaw = 6 * wave(p, 0.1f);
  return s;
}
sPose torsoStand2(float p) {
  sPose s = torsoStand(p);
  s.shoulder[1] = 40;
  s.elbow[1] = 60;
  s.shoulder[0] = 25;
  s.elbow[0] = 50;
  return s;
}

sPose legsWalk(float p) {
  sPose s;
  s.hip[0] = 26 * wave(p);
  s.hip[1] = -26 * wave(p);
  s.knee[0] = 5 + 40 * std::max(0.0f, wave(p, 0.35f));
  s.knee[1] = 5 + 40 * std::max(0.0f, wave(p, 0.85f));
  s.waistYaw = 6 * wave(p);
  s.waistPitch = 3;
  s.waistRoll = 2 * wave(p, 0.25f);
  return s;
}
sPose legsBack(float p) { return legsWalk(1 - p); }
sPose legsRun(float p) {
  sPose s;
  s.hip[0] = 42 * wave(p);
  s.hip[1] = -42 * wave(p);
  s.knee[0] = 15 + 75 * std::max(0.0f, wave(p, 0.3f));
  s.knee[1] = 15 + 75 * std::max(0.0f, wave(p, 0.8f));
  s.lift = 1.8f * std::fabs(wave(p, 0.25f));
  s.waistYaw = 9 * wave(p);
  s.waistPitch = 12;
  return s;
}
sPose legsWalkCrouched(float p) {
  sPose s;
  s.hip[0] = 62 + 16 * wave(p);
  s.hip[1] = 62 - 16 * wave(p);
  s.knee[0] = 105 + 15 * std::max(0.0f, wave(p, 0.35f));
  s.knee[1] = 105 + 15 * std::max(0.0f, wave(p, 0.85f));
  s.waistPitch = 18;
  s.waistYaw = 5 * wave(p);
  return s;
}
sPose legsIdleCrouched(float p) {
  sPose s;
  s.hip[0] = s.hip[1] = 64;
  s.knee[0] = s.knee[1] = 112 + 2 * wave(p);
  s.waistPitch = 18 + 1.5f * wave(p);
  return s;
}
sPose legsSwim(float p) {
  sPose s;
  s.hip[0] = 15 * wave(p);
  s.hip[1] = -15 * wave(p);
  s.knee[0] = s.knee[1] = 20;
  s.waistPitch = 30;
  s.lift = 2;
  return s;
}
sPose legsJump(float p) {
  sPose s;
  const float tuck = ease(p);
  s.hip[0] = 20 + 45 * tuck;
  s.hip[1] = 10 + 30 * tuck;
  s.knee[0] = 30 + 70 * tuck;
  s.knee[1] = 20 + 50 * tuck;
  s.lift = 6 * tuck;
  s.waistPitch = 8;
  return s;
}
sPose legsLand(float p) {
  sPose s;
  const float k = bump(0.5f + 0.5f * p);
  s.hip[0] = s.hip[1] = 50 * k;
  s.knee[0] = s.knee[1] = 90 * k;
  s.waistPitch = 15 * k;
  return s;
}
sPose legsFall(float p) {
  sPose s;
  s.hip[0] = 25 + 8 * wave(p);
  s.hip[1] = -12 - 8 * wave(p);
  s.knee[0] = 35 + 10 * wave(p, 0.25f);
  s.knee[1] = 20;
  s.lift = 4;
  s.waistPitch = -6;
  return s;
}
sPose legsIdle(float p) {
  sPose s;
  s.knee[0] = s.knee[1] = 4 + 1.5f * wave(p);
  s.hip[0] = 3 + 1.5f * wave(p);
  s.hip[1] = 3 + 1.5f * wave(p);
  s.waistRoll = 1.5f * wave(p);
  return s;
}
sPose legsTurn(float p) {
  sPose s;
  s.hip[0] = 15 * bump(p);
  s.knee[0] = 30 * bump(p);
  s.waistYaw = -15 * bump(p);
  return s;
}

// Lines 0-5 whole body, 6-12 torso, 13-24 legs.
const sAnimation ANIMATIONS[] = {
    {"BOTH_DEATH1", eKind::BOTH, 14, false, 15, deathBack},
    {"BOTH_DEAD1", eKind::BOTH, 1, false, 15, deadBack},
    {"BOTH_BODYHIT1", eKind::BOTH, 8, false, 18, hitBack},
    {"BOTH_BODYHIT2", eKind::BOTH, 8, false, 18, hitDoubled},
    {"BOTH_DEATH2", eKind::BOTH, 14, false, 15, deathForward},
    {"BOTH_DEAD2", eKind::BOTH, 1, false, 15, deadForward},
    {"TORSO_GESTURE", eKind::TORSO, 16, false, 16, torsoGesture},
    {"TORSO_ATTACK", eKind::TORSO, 8, false, 20, torsoAttack},
    {"TORSO_ATTACK2", eKind::TORSO, 12, false, 18, torsoAttack2},
    {"TORSO_DROP", eKind::TORSO, 6, false, 15, torsoDrop},
    {"TORSO_RAISE", eKind::TORSO, 6, false, 15, torsoRaise},
    {"TORSO_STAND", eKind::TORSO, 20, true, 10, torsoStand},
    {"TORSO_STAND2", eKind::TORSO, 20, true, 10, torsoStand2},
    {"LEGS_WALKCR", eKind::LEGS, 12, true, 14, legsWalkCrouched},
    {"LEGS_WALK", eKind::LEGS, 12, true, 15, legsWalk},
    {"LEGS_RUN", eKind::LEGS, 10, true, 18, legsRun},
    {"LEGS_BACK", eKind::LEGS, 12, true, 15, legsBack},
    {"LEGS_SWIM", eKind::LEGS, 12, true, 12, legsSwim},
    {"LEGS_JUMP", eKind::LEGS, 10, false, 18, legsJump},
    {"LEGS_LAND", eKind::LEGS, 6, false, 18, legsLand},
    {"LEGS_JUMPB", eKind::LEGS, 10, true, 12, legsFall},
    {"LEGS_LANDB", eKind::LEGS, 6, false, 18, legsLand},
    {"LEGS_IDLE", eKind::LEGS, 20, true, 10, legsIdle},
    {"LEGS_IDLECR", eKind::LEGS, 12, true, 10, legsIdleCrouched},
    {"LEGS_TURN", eKind::LEGS, 8, false, 15, legsTurn},
};

// Poses of a part in its own frame numbering, and the global first frame of every line.
struct sTimeline {
  std::vector<sPose> lower, upper;
  std::vector<int> first;
};

sTimeline makeTimeline() {
  sTimeline t;
  int both = 0, torso = 0;
  for (const sAnimation& a : ANIMATIONS) {
    if (a.kind == eKind::BOTH) both += a.frames;
    if (a.kind == eKind::TORSO) torso += a.frames;
  }
  int next[3] = {0, both, both + torso};
  for (const sAnimation& a : ANIMATIONS) {
    const int k = static_cast<int>(a.kind);
    t.first.push_back(next[k]);
    next[k] += a.frames;
    for (int f = 0; f < a.frames; ++f) {
      const sPose pose = a.pose(static_cast<float>(f) / a.frames);
      if (a.kind != eKind::TORSO) t.lower.push_back(pose);
      if (a.kind != eKind::LEGS) t.upper.push_back(pose);
    }
  }
  return t;
}

// ---- boxes ----

struct sBox {
  sV3 lo, hi;
  int cell;
  int frontCell;  // the +x face, for faces
  sXf at;
};

sBox box(sV3 lo, sV3 hi, int cell, const sXf& at, int frontCell = -1) {
  return sBox{lo, hi, cell, frontCell < 0 ? cell : frontCell, at};
}

// Texture rectangle of an atlas cell, inset so that filtering stays inside it.
void cellRect(int cell, float& u0, float& u1, float& t0, float& t1) {
  const int cx = cell % 4, cy = cell / 4;
  const float inset = 2.0f / ATLAS;
  u0 = cx * 0.25f + inset;
  u1 = (cx + 1) * 0.25f - inset;
  t1 = 1.0f - cy * 0.25f - inset;  // t = 1 is the top row of the picture
  t0 = 1.0f - (cy + 1) * 0.25f + inset;
}

// Six faces of the box. With first set the triangles and texture coordinates are added too.
void appendBox(sMd3Surface& s, const sBox& b, bool first) {
  struct sFace {
    sV3 normal, uAxis, vAxis;
  };
  const sFace faces[6] = {
      {v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)},   {v3(-1, 0, 0), v3(0, -1, 0), v3(0, 0, 1)},
      {v3(0, 1, 0), v3(-1, 0, 0), v3(0, 0, 1)},  {v3(0, -1, 0), v3(1, 0, 0), v3(0, 0, 1)},
      {v3(0, 0, 1), v3(0, 1, 0), v3(-1, 0, 0)},  {v3(0, 0, -1), v3(0, 1, 0), v3(1, 0, 0)},
  };
  const sV3 c = (b.lo + b.hi) * 0.5f, h = (b.hi - b.lo) * 0.5f;
  auto scaled = [&](sV3 axis) { return v3(axis.x * h.x, axis.y * h.y, axis.z * h.z); };
  for (int f = 0; f < 6; ++f) {
    const sFace& face = faces[f];
    const sV3 centre = c + scaled(face.normal);
    const sV3 du = scaled(face.uAxis), dv = scaled(face.vAxis);
    // Corners counter-clockwise seen from outside: u to the right, v up.
    const sV3 corners[4] = {centre - du - dv, centre + du - dv, centre + du + dv, centre - du + dv};
    const uint32_t base = static_cast<uint32_t>(s.positions.size());
    for (const sV3& p : corners) s.positions.push_back(b.at.apply(p));
    if (!first) continue;
    float u0, u1, t0, t1;
    cellRect(f == 0 ? b.frontCell : b.cell, u0, u1, t0, t1);
    const float uv[4][2] = {{u0, t0}, {u1, t0}, {u1, t1}, {u0, t1}};
    for (const auto& q : uv) {
      s.st.push_back(q[0]);
      s.st.push_back(-q[1]);  // MD3 stores t downwards
    }
    // Clockwise from outside, as MD3 triangles wind.
    const uint32_t tri[6] = {0, 2, 1, 0, 3, 2};
    for (uint32_t i : tri) s.triangles.push_back(base + i);
  }
}

sXf forward(float degrees) { return rotationY(-degrees); }

float hipHeight(const sBuild& b) { return b.footH + b.shin + b.thigh; }

// How far the hips sink so that the lower foot stays on the ground.
float legDrop(const sBuild& b, const sPose& p) {
  float reach = 0;
  for (int i = 0; i < 2; ++i) {
    const float h = p.hip[i] * PI / 180, k = (p.hip[i] - p.knee[i]) * PI / 180;
    reach = std::max(reach, b.thigh * std::cos(h) + b.shin * std::cos(k));
  }
  return b.thigh + b.shin - reach;
}

sXf pelvisFrame(const sBuild& b, const sPose& p) {
  return translation(p.slide, 0, GROUND + p.rise) * rotationY(-p.fall) *
         translation(0, 0, hipHeight(b) - legDrop(b, p) + p.lift);
}

sXf torsoTag(const sBuild& b, const sPose& p) {
  return pelvisFrame(b, p) * translation(0, 0, b.waistUp) * rotationZ(p.waistYaw) * forward(p.waistPitch) *
         rotationX(p.waistRoll);
}

void lowerBoxes(const sBuild& b, const sPose& p, std::vector<sBox>& out) {
  const sXf pelvis = pelvisFrame(b, p);
  const float w = b.hipW + b.legT;
  out.push_back(box(v3(-4, -w, -3), v3(4, w, b.waistUp + 0.5f), TROUSERS, pelvis));
  out.push_back(box(v3(-4.3f, -w - 0.3f, b.waistUp - 2), v3(4.3f, w + 0.3f, b.waistUp + 0.8f), TRIM, pelvis));
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? 1.0f : -1.0f;
    const sXf thigh = pelvis * translation(0, side * b.hipW, 0) * forward(p.hip[i]);
    out.push_back(box(v3(-b.legT, -b.legT, -b.thigh - 1), v3(b.legT, b.legT, 1.5f), b.armourLegs ? METAL : TROUSERS,
                      thigh));
    const sXf shin = thigh * translation(0, 0, -b.thigh) * forward(-p.knee[i]);
    const float t = b.legT * 0.85f;
    out.push_back(box(v3(-t, -t, -b.shin), v3(t, t, 1), TROUSERS, shin));
    out.push_back(box(v3(-t - 0.3f, -t - 0.3f, -b.shin), v3(t + 0.3f, t + 0.3f, -b.shin * 0.45f), BOOTS, shin));
    sXf foot = pelvis;
    foot.o = (shin * translation(0, 0, -b.shin)).o;
    out.push_back(box(v3(-2.5f, -t, -b.footH), v3(6.5f, t, 0.5f), BOOTS, foot));
  }
}

// The upper part is drawn in the frame of tag_torso.
sXf chestFrame(const sBuild& b, const sPose& p) {
  return rotationZ(p.chestYaw) * forward(p.chestPitch + b.hunch);
}

sXf handFrame(const sBuild& b, const sPose& p, int i) {
  const float side = i == 0 ? 1.0f : -1.0f;
  const sXf shoulder = chestFrame(b, p) * translation(0, side * b.shoulderW, b.torso - 2.5f) *
                       forward(p.shoulder[i]) * rotationX(side * p.spread[i]);
  const sXf elbow = shoulder * translation(0, 0, -b.upperArm) * forward(p.elbow[i]);
  return elbow * translation(0, 0, -b.foreArm);
}

sXf headTag(const sBuild& b, const sPose& p) {
  return chestFrame(b, p) * translation(0, 0, b.torso + b.neck) * rotationZ(p.neckYaw) *
         forward(p.neckPitch - b.hunch * 0.7f);
}

sXf weaponTag(const sBuild& b, const sPose& p) { return handFrame(b, p, 1) * translation(0, 0, -1.8f) * rotationY(90); }

void upperBoxes(const sBuild& b, const sPose& p, std::vector<sBox>& out) {
  const sXf chest = chestFrame(b, p);
  out.push_back(box(v3(-b.chestD + 0.8f, -b.waistW, -1), v3(b.chestD - 0.5f, b.waistW, b.torso * 0.5f), SHIRT, chest));
  out.push_back(box(v3(-b.chestD, -b.chestW, b.torso * 0.42f), v3(b.chestD, b.chestW, b.torso), SHIRT, chest));
  out.push_back(box(v3(b.chestD - 0.2f, -b.chestW * 0.35f, b.torso * 0.35f), v3(b.chestD + 0.6f, b.chestW * 0.35f,
                    b.torso * 0.95f), TRIM, chest));
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? 1.0f : -1.0f;
    const sXf shoulder = chest * translation(0, side * b.shoulderW, b.torso - 2.5f) * forward(p.shoulder[i]) *
                         rotationX(side * p.spread[i]);
    const float a = b.armT;
    out.push_back(box(v3(-a - 0.6f, -a - 0.6f, -3), v3(a + 0.6f, a + 0.6f, 2.8f), TRIM, shoulder));
    out.push_back(box(v3(-a, -a, -b.upperArm - 0.5f), v3(a, a, 1.5f), SHIRT, shoulder));
    const sXf elbow = shoulder * translation(0, 0, -b.upperArm) * forward(p.elbow[i]);
    const float f = a * 0.85f;
    out.push_back(box(v3(-f, -f, -b.foreArm), v3(f, f, 0.8f), SKIN, elbow));
    const sXf hand = elbow * translation(0, 0, -b.foreArm);
    out.push_back(box(v3(-1.8f, -1.5f, -3.6f), v3(2.0f, 1.5f, 0.3f), SKIN, hand));
  }
}

void headBoxes(const sBuild& b, std::vector<sBox>& out) {
  const sXf at;
  const float h = b.head / 2;
  out.push_back(box(v3(-2, -2.2f, -b.neck - 1), v3(2, 2.2f, 1), SKIN, at));
  out.push_back(box(v3(-h, -h, 0), v3(h, h, b.head), SKIN, at, FACE));
  out.push_back(box(v3(h - 0.2f, -1, b.head * 0.35f), v3(h + 1.4f, 1, b.head * 0.6f), SKIN, at));
  switch (b.headStyle) {
    case eHead::HAIR:
      out.push_back(box(v3(-h - 0.6f, -h - 0.6f, b.head * 0.72f), v3(h * 0.7f, h + 0.6f, b.head + 1.2f), HAIR, at));
      out.push_back(box(v3(-h - 0.8f, -h - 0.4f, b.head * 0.15f), v3(-h + 1.0f, h + 0.4f, b.head * 0.8f), HAIR, at));
      break;
    case eHead::BEARD:
      out.push_back(box(v3(-h - 0.5f, -h - 0.5f, b.head * 0.8f), v3(h * 0.5f, h + 0.5f, b.head + 0.8f), HAIR, at));
      out.push_back(box(v3(h - 1.5f, -h + 0.5f, -1.5f), v3(h + 0.8f, h - 0.5f, b.head * 0.3f), HAIR, at));
      break;
    case eHead::HELMET:
      out.push_back(box(v3(-h - 1, -h - 1, b.head * 0.62f), v3(h + 1, h + 1, b.head + 1.5f), METAL, at));
      out.push_back(box(v3(-1, -0.8f, b.head + 1.4f), v3(2, 0.8f, b.head + 3.5f), TRIM, at));
      out.push_back(box(v3(h - 0.2f, -0.6f, b.head * 0.2f), v3(h + 1.6f, 0.6f, b.head * 0.65f), METAL, at));
      break;
    case eHead::HORNS:
      for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? 1.0f : -1.0f;
        const sXf horn = translation(0, side * (h - 1), b.head - 0.5f) * rotationX(side * -35) * forward(-20);
        out.push_back(box(v3(-1.2f, -1.2f, 0), v3(1.2f, 1.2f, 6), TRIM, horn));
      }
      out.push_back(box(v3(h - 1, -h + 0.5f, -1.2f), v3(h + 2.5f, h - 0.5f, b.head * 0.3f), SKIN, at));
      break;
  }
}

sMd3Surface makeSurface(const std::string& name, const std::string& shader) {
  sMd3Surface s;
  s.name = name;
  s.shader = shader;
  return s;
}

// ---- pictures ----

void paintCell(cCanvas& c, cRandom& rng, int cell, sColour base, float grain) {
  const int x0 = (cell % 4) * CELL, y0 = (cell / 4) * CELL;
  for (int y = 0; y < CELL; ++y)
    for (int x = 0; x < CELL; ++x) {
      const float n = rng.spread() * grain;
      const float edge = (x < 2 || y < 2 || x >= CELL - 2 || y >= CELL - 2) ? 0.8f : 1.0f;
      sColour p = base;
      p.r = std::min(1.0f, std::max(0.0f, (p.r + n) * edge));
      p.g = std::min(1.0f, std::max(0.0f, (p.g + n) * edge));
      p.b = std::min(1.0f, std::max(0.0f, (p.b + n) * edge));
      p.a = 1;
      c.fillRect(x0 + x, y0 + y, x0 + x + 1, y0 + y + 1, solid(p));
    }
}

void paintAtlas(const sBuild& b, cCanvas& c) {
  cRandom rng(b.seed);
  c.fill(rgba(0, 0, 0));
  paintCell(c, rng, SKIN, b.skin, 0.025f);
  paintCell(c, rng, SHIRT, b.shirt, 0.05f);
  paintCell(c, rng, TROUSERS, b.trousers, 0.05f);
  paintCell(c, rng, BOOTS, b.boots, 0.04f);
  paintCell(c, rng, HAIR, b.hair, 0.08f);
  paintCell(c, rng, FACE, b.skin, 0.02f);
  paintCell(c, rng, TRIM, b.trim, 0.04f);
  paintCell(c, rng, METAL, b.metal, 0.06f);
  paintCell(c, rng, CLOTH, mix(b.shirt, b.trousers, 0.5f), 0.05f);
  // Stitching down the shirt and a seam on the trousers.
  const sColour dark = withAlpha(rgba(0, 0, 0), 0.35f);
  c.drawLine(CELL + 16, 3, CELL + 16, CELL - 3, 1.2f, solid(dark));
  c.drawLine(2 * CELL + 16, 3, 2 * CELL + 16, CELL - 3, 1.0f, solid(dark));
  // Hair strands.
  for (int i = 0; i < 14; ++i) {
    const float x = 4 + rng.uniform() * 24;
    c.drawLine(x, 2, x + rng.spread() * 3, 30, 1.0f, solid(withAlpha(rgba(0, 0, 0), 0.25f)));
  }
  // Rivets on the metal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c.fillCircle(3 * CELL + 6 + i * 10, CELL + 6 + j * 10, 1.6f, solid(rgba(235, 235, 240)));
  // The face: brows, eyes and a mouth on the front of the head (cell 5 is column 1, row 1).
  const float fx = CELL, fy = CELL;
  c.fillRect(static_cast<int>(fx + 7), static_cast<int>(fy + 9), static_cast<int>(fx + 13),
             static_cast<int>(fy + 11), solid(b.hair));
  c.fillRect(static_cast<int>(fx + 19), static_cast<int>(fy + 9), static_cast<int>(fx + 25),
             static_cast<int>(fy + 11), solid(b.hair));
  c.fillCircle(fx + 10, fy + 14, 2.6f, solid(rgba(250, 250, 245)));
  c.fillCircle(fx + 22, fy + 14, 2.6f, solid(rgba(250, 250, 245)));
  c.fillCircle(fx + 10.5f, fy + 14.3f, 1.4f, solid(b.eyes));
  c.fillCircle(fx + 22.5f, fy + 14.3f, 1.4f, solid(b.eyes));
  c.drawLine(fx + 11, fy + 24, fx + 21, fy + 24, 1.6f, solid(mix(b.skin, rgba(90, 20, 20), 0.6f)));
}

// ---- files ----

std::string animationList(const sTimeline& t) {
  std::string text = "// animation list: first frame, frames, looping frames, frames per second\nsex m\n\n";
  for (size_t i = 0; i < sizeof ANIMATIONS / sizeof ANIMATIONS[0]; ++i) {
    const sAnimation& a = ANIMATIONS[i];
    char line[128];
    std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t\t// %s\n", t.first[i], a.frames, a.loops ? a.frames : 0, a.fps,
                  a.name);
    text += line;
  }
  return text;
}

bool writeCharacter(const sContext& ctx, const sBuild& b) {
  const sTimeline t = makeTimeline();
  const std::string dir = ctx.out(b.folder) + "/";
  const std::string picture = b.folder + "/" + b.name + ".tga";

  sMd3Surface lower = makeSurface("l_legs", picture);
  std::vector<sMd3Tag> lowerTags;
  for (size_t f = 0; f < t.lower.size(); ++f) {
    std::vector<sBox> boxes;
    lowerBoxes(b, t.lower[f], boxes);
    for (const sBox& x : boxes) appendBox(lower, x, f == 0);
    lowerTags.push_back(sMd3Tag{"tag_torso", torsoTag(b, t.lower[f])});
  }
  sMd3Surface upper = makeSurface("u_torso", picture);
  std::vector<sMd3Tag> upperTags;
  for (size_t f = 0; f < t.upper.size(); ++f) {
    std::vector<sBox> boxes;
    upperBoxes(b, t.upper[f], boxes);
    for (const sBox& x : boxes) appendBox(upper, x, f == 0);
    // The head's tag comes first: the draw walk hands out channels in tag order.
    upperTags.push_back(sMd3Tag{"tag_head", headTag(b, t.upper[f])});
    upperTags.push_back(sMd3Tag{"tag_weapon", weaponTag(b, t.upper[f])});
  }
  sMd3Surface head = makeSurface("h_head", picture);
  std::vector<sBox> headParts;
  headBoxes(b, headParts);
  for (const sBox& x : headParts) appendBox(head, x, true);
  const std::vector<sMd3Tag> headTags = {sMd3Tag{"tag_head", sXf()}};

  cCanvas atlas(ATLAS, ATLAS);
  paintAtlas(b, atlas);
  const std::string skinLine = "," + picture + ",\r\n";
  return writeMd3(dir + b.name + "_lower.md3", b.name + "_lower", static_cast<int>(t.lower.size()), lowerTags,
                  {lower}) &&
         writeMd3(dir + b.name + "_upper.md3", b.name + "_upper", static_cast<int>(t.upper.size()), upperTags,
                  {upper}) &&
         writeMd3(dir + b.name + "_head.md3", b.name + "_head", 1, headTags, {head}) &&
         writeTextFile(dir + "lower_default.skin", "tag_torso,\r\nl_legs" + skinLine) &&
         writeTextFile(dir + "upper_default.skin", "tag_head,\r\ntag_weapon,\r\nu_torso" + skinLine) &&
         writeTextFile(dir + "head_default.skin", "tag_head,\r\nh_head" + skinLine) &&
         writeTextFile(dir + "animation.cfg", animationList(t)) && writeTga(dir + b.name + ".tga", atlas, false);
}

std::vector<sBuild> builds() {
  std::vector<sBuild> list;
  sBuild hero;
  hero.folder = "mainchar_noweapon";
  hero.name = "maincharfinal";
  hero.skin = rgba(232, 190, 150);
  hero.shirt = rgba(40, 120, 130);
  hero.trousers = rgba(92, 70, 52);
  hero.boots = rgba(60, 40, 28);
  hero.hair = rgba(120, 70, 30);
  hero.trim = rgba(190, 60, 40);
  hero.metal = rgba(170, 170, 180);
  hero.eyes = rgba(40, 90, 160);
  hero.seed = 11;
  list.push_back(hero);

  sBuild villager;
  villager.folder = "models/villager";
  villager.name = "villager";
  villager.shin = 12.5f;
  villager.thigh = 12.5f;
  villager.torso = 17;
  villager.chestW = 9.5f;
  villager.chestD = 6;
  villager.waistW = 9;
  villager.shoulderW = 11.5f;
  villager.upperArm = 10;
  villager.foreArm = 9;
  villager.headStyle = eHead::BEARD;
  villager.skin = rgba(214, 168, 128);
  villager.shirt = rgba(96, 128, 52);
  villager.trousers = rgba(120, 96, 60);
  villager.boots = rgba(80, 56, 36);
  villager.hair = rgba(200, 200, 196);
  villager.trim = rgba(150, 110, 60);
  villager.metal = rgba(150, 130, 100);
  villager.eyes = rgba(70, 50, 30);
  villager.seed = 23;
  list.push_back(villager);

  sBuild guard;
  guard.folder = "models/guard";
  guard.name = "guard";
  guard.shin = 15;
  guard.thigh = 15;
  guard.legT = 3.8f;
  guard.hipW = 4.6f;
  guard.torso = 21;
  guard.chestW = 10.5f;
  guard.chestD = 6;
  guard.waistW = 8.5f;
  guard.shoulderW = 13.5f;
  guard.upperArm = 12;
  guard.foreArm = 11;
  guard.armT = 3.4f;
  guard.armourLegs = true;
  guard.headStyle = eHead::HELMET;
  guard.skin = rgba(196, 150, 116);
  guard.shirt = rgba(70, 84, 120);
  guard.trousers = rgba(50, 54, 70);
  guard.boots = rgba(36, 36, 40);
  guard.hair = rgba(40, 30, 24);
  guard.trim = rgba(170, 40, 40);
  guard.metal = rgba(176, 184, 196);
  guard.eyes = rgba(60, 60, 60);
  guard.seed = 37;
  list.push_back(guard);

  sBuild creature;
  creature.folder = "models/creature";
  creature.name = "creature";
  creature.footH = 2.5f;
  creature.shin = 9;
  creature.thigh = 9;
  creature.legT = 3.6f;
  creature.torso = 16;
  creature.chestW = 9;
  creature.chestD = 6.5f;
  creature.waistW = 7;
  creature.shoulderW = 12;
  creature.upperArm = 12;
  creature.foreArm = 12;
  creature.armT = 3;
  creature.head = 10;
  creature.hunch = 28;
  creature.headStyle = eHead::HORNS;
  creature.skin = rgba(96, 150, 70);
  creature.shirt = rgba(80, 128, 60);
  creature.trousers = rgba(110, 80, 50);
  creature.boots = rgba(70, 110, 50);
  creature.hair = rgba(40, 60, 30);
  creature.trim = rgba(220, 210, 170);
  creature.metal = rgba(120, 100, 80);
  creature.eyes = rgba(240, 200, 20);
  creature.seed = 41;
  list.push_back(creature);
  return list;
}

}  // namespace

bool makeCharacters(const sContext& ctx) {
  bool ok = true;
  for (const sBuild& b : builds()) {
    if (!writeCharacter(ctx, b)) {
      std::fprintf(stderr, "character %s failed\n", b.name.c_str());
      ok = false;
    }
  }
  return ok;
}
