// How the generated figures move: every animation is a pose as a function of its progress.
// Walks and runs place the feet on the ground (the legs reach their ankles' targets, so the
// stance foot stays planted and the heel strikes first) and swing the arms against the legs;
// the idle breathes and shifts the weight from foot to foot with the arms hanging at the
// sides. Motions that play once end in the resting pose, so the next one starts from it.
#include <algorithm>
#include <cmath>

#include "CharacterRig.h"

namespace figure {

namespace {

float wave(float p, float offset = 0) { return std::sin(2 * PI * (p + offset)); }
float ease(float p) {
  p = std::min(1.0f, std::max(0.0f, p));
  return p * p * (3 - 2 * p);
}
float bump(float p) { return std::sin(PI * std::min(1.0f, std::max(0.0f, p))); }
// 0 before a, rising to 1 at b.
float phase(float p, float a, float b) { return ease((p - a) / (b - a)); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Arms hanging at the sides, a little away from the hips, elbows soft.
void armsAtRest(sPose& s) {
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = 3;
    s.spread[i] = 8;
    s.elbow[i] = 12;
  }
}

// Both feet flat under the hips, the knees just soft.
void standOnGround(const sBuild& b, sPose& s, float leftX = 0.6f, float rightX = -0.4f, float down = 0.5f) {
  const float x[2] = {leftX, rightX}, up[2] = {0, 0};
  s.lift = -down;
  reachGround(b, s, x, up);
}

// One leg's place in a stride: q is the leg's own phase, 0 when its heel strikes.
struct sStep {
  float x, up, ankle;
};

// How far the ankle rises when the foot tilts on its heel (toes up, positive) or its toes.
float tiltLift(const sBuild& b, float ankle) {
  const float a = ankle * PI / 180, sa = std::sin(a), ca = std::cos(a);
  const float rx = FOOT_RX * b.footL, rz = FOOT_RZ * b.footH;
  const float lowest = sa * FOOT_X * b.footL + ca * FOOT_Z * b.footH - std::sqrt(rx * rx * sa * sa + rz * rz * ca * ca);
  return -b.footH - lowest;
}

sStep stride(const sBuild& b, float q, float length, float height, float stance) {
  q -= std::floor(q);
  sStep s{0, 0, 0};
  if (q < stance) {
    const float t = q / stance;
    s.x = length * (0.5f - t);
    // Heel first, then flat, then up on the toes before the foot leaves the ground.
    if (t < 0.15f) s.ankle = 14 * (1 - t / 0.15f);
    if (t > 0.7f) s.ankle = -30 * (t - 0.7f) / 0.3f;
    s.up = tiltLift(b, s.ankle);
  } else {
    const float t = (q - stance) / (1 - stance);
    s.x = length * (ease(t) - 0.5f);
    s.ankle = lerp(-30, 14, ease(t));
    s.up = tiltLift(b, s.ankle) + height * bump(std::pow(t, 0.8f));
  }
  return s;
}

void strideLegs(const sBuild& b, sPose& s, float p, float length, float height, float stance, float down) {
  const sStep left = stride(b, p, length, height, stance), right = stride(b, p + 0.5f, length, height, stance);
  const float x[2] = {left.x, right.x}, up[2] = {left.up, right.up};
  s.lift = -down;
  reachGround(b, s, x, up);
  s.ankle[0] = left.ankle;
  s.ankle[1] = right.ankle;
}

// The arms swing against the legs: the left arm forward while the left foot is back.
void swingArms(sPose& s, float p, float swing, float bend, float bendForward) {
  const float c = std::cos(2 * PI * p);
  s.shoulder[0] = -swing * c;
  s.shoulder[1] = swing * c;
  for (int i = 0; i < 2; ++i) {
    s.spread[i] = 9;
    s.elbow[i] = bend + bendForward * std::max(0.0f, s.shoulder[i]) / swing;
  }
}

sPose walkPose(const sBuild& b, float p) {
  sPose s;
  strideLegs(b, s, p, 20, 3.5f, 0.6f, 0.6f);
  const float c = std::cos(2 * PI * p);
  s.waistYaw = -6 * c;
  s.chestYaw = 9 * c;
  s.neckYaw = -3 * c;
  s.waistPitch = 3;
  s.sway = 0.7f * wave(p);
  s.waistRoll = -1.5f * wave(p);
  swingArms(s, p, 24, 12, 22);
  s.breath = 0.3f;
  s.tail = 18 * c;
  return s;
}

sPose runPose(const sBuild& b, float p) {
  sPose s;
  strideLegs(b, s, p, 30, 9, 0.38f, 2.2f);
  const float c = std::cos(2 * PI * p);
  s.waistYaw = -9 * c;
  s.chestYaw = 12 * c;
  s.neckYaw = -4 * c;
  s.waistPitch = 12;
  s.neckPitch = -8;
  s.sway = 0.5f * wave(p);
  swingArms(s, p, 42, 78, 20);
  s.breath = 0.6f;
  s.tail = 26 * c;
  return s;
}

sPose idlePose(const sBuild& b, float p) {
  sPose s;
  armsAtRest(s);
  // Weight slowly from the left foot to the right and back, the upper body leaning against it.
  s.sway = 0.7f * wave(p);
  standOnGround(b, s, 0.8f, -0.6f, 0.5f + 0.3f * std::fabs(wave(p)));
  s.waistRoll = -0.8f * wave(p);
  s.neckRoll = 0.6f * wave(p);
  // Two breaths in each shift.
  s.breath = 0.35f * (1 - std::cos(4 * PI * p));
  s.chestPitch = -0.6f * s.breath;
  for (int i = 0; i < 2; ++i) {
    s.spread[i] = 7 + 0.8f * s.breath;
    s.elbow[i] = 11 + 2 * s.breath;
  }
  s.neckYaw = 4 * wave(p, 0.15f);
  s.tail = 10 * wave(p);
  return s;
}

sPose jumpPose(const sBuild& b, float p) {
  // Crouch, spring off the toes, tuck in the air, reach down for the landing.
  sPose s;
  const float crouch = bump(p / 0.25f) * (p < 0.25f ? 1.0f : 0.0f);
  const float tuck = phase(p, 0.25f, 0.45f) * (1 - phase(p, 0.7f, 0.95f));
  const float x[2] = {1.5f + 3 * tuck, -1.5f + 2 * tuck};
  const float up[2] = {8 * tuck + 2 * phase(p, 0.18f, 0.28f) * (1 - tuck), 5 * tuck + 2 * phase(p, 0.18f, 0.28f)};
  s.lift = -6 * crouch;
  reachGround(b, s, x, up);
  s.ankle[0] = s.ankle[1] = -25 * phase(p, 0.15f, 0.3f) * (1 - phase(p, 0.7f, 0.95f));
  s.waistPitch = 14 * crouch + 6 * tuck;
  s.chestPitch = 6 * crouch;
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = -35 * crouch + 70 * phase(p, 0.15f, 0.35f) * (1 - phase(p, 0.6f, 1.0f)) + 15 * phase(p, 0.6f, 1.0f);
    s.spread[i] = 10 + 22 * phase(p, 0.6f, 0.9f);
    s.elbow[i] = 20 + 30 * tuck;
  }
  return s;
}

sPose landPose(const sBuild& b, float p) {
  sPose s;
  armsAtRest(s);
  const float k = bump(0.5f + 0.5f * p) * (1 - p * 0.2f);
  standOnGround(b, s, 2.5f, -1.5f, 0.5f + 6 * k);
  s.waistPitch = 16 * k;
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = 3 + 20 * k;
    s.spread[i] = 8 + 14 * k;
  }
  return s;
}

sPose fallPose(const sBuild& b, float p) {
  // Legs paddle, arms reach up and out for balance.
  sPose s;
  const float x[2] = {4 + 4 * wave(p), -2 - 4 * wave(p)};
  const float up[2] = {6 + 3 * wave(p, 0.25f), 3 - 2 * wave(p, 0.25f)};
  s.lift = 2;
  reachGround(b, s, x, up);
  s.lift += 2;
  s.ankle[0] = s.ankle[1] = -20;
  s.waistPitch = -5;
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = 70 + 15 * wave(p, i * 0.5f);
    s.spread[i] = 32 + 6 * wave(p, 0.25f + i * 0.5f);
    s.elbow[i] = 35;
  }
  s.neckPitch = -10;
  return s;
}

sPose crouchWalkPose(const sBuild& b, float p) {
  sPose s;
  strideLegs(b, s, p, 16, 3, 0.6f, 10);
  s.waistPitch = 24;
  s.neckPitch = -18;
  swingArms(s, p, 14, 40, 10);
  return s;
}

sPose crouchIdlePose(const sBuild& b, float p) {
  sPose s;
  armsAtRest(s);
  standOnGround(b, s, 3, -2, 11 + 0.4f * wave(p));
  s.waistPitch = 24 + 1.5f * wave(p);
  s.neckPitch = -18;
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = 30;
    s.elbow[i] = 40;
  }
  s.breath = 0.3f * (1 - std::cos(2 * PI * p));
  return s;
}

sPose swimPose(const sBuild& b, float p) {
  sPose s;
  const float x[2] = {-6 + 3 * wave(p), -6 - 3 * wave(p)};
  const float up[2] = {4, 4};
  s.lift = 2;
  reachGround(b, s, x, up);
  s.waistPitch = 30;
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = 90 + 40 * wave(p, i * 0.5f);
    s.spread[i] = 30;
    s.elbow[i] = 30;
  }
  return s;
}

sPose turnPose(const sBuild& b, float p) {
  sPose s;
  armsAtRest(s);
  const float x[2] = {0.6f + 2 * bump(p), -0.4f};
  const float up[2] = {3 * bump(p), 0};
  s.lift = -0.6f;
  reachGround(b, s, x, up);
  s.waistYaw = -15 * bump(p);
  return s;
}

sPose backPose(const sBuild& b, float p) { return walkPose(b, 1 - p); }

// ---- whole body: hits and deaths ----

void deathArms(sPose& s, float t, float shoulder, float spread, float elbow) {
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = lerp(3, shoulder + (i ? 8 : -6), t);
    s.spread[i] = lerp(8, spread + (i ? 6 : 0), t);
    s.elbow[i] = lerp(12, elbow, t);
  }
}

sPose deathBack(const sBuild&, float p) {
  sPose s;
  // The knees give first, then the body tips over backwards.
  const float t = phase(p, 0.15f, 0.85f);
  s.fall = 86 * t;
  s.rise = 4 * t;
  s.knee[0] = 50 * bump(p) + 10 * t;
  s.knee[1] = 30 * bump(p) + 5 * t;
  s.hip[0] = 25 * bump(p) + 5 * t;
  s.hip[1] = 12 * bump(p);
  s.waistPitch = -10 * bump(p);
  deathArms(s, phase(p, 0.1f, 0.7f), 75, 28, 35);
  s.neckPitch = -25 * t;
  s.neckYaw = 20 * t;
  return s;
}
sPose deadBack(const sBuild& b, float) { return deathBack(b, 1); }

sPose deathForward(const sBuild&, float p) {
  sPose s;
  const float t = phase(p, 0.2f, 0.9f);
  s.fall = -84 * t;
  s.rise = 4 * t;
  s.knee[0] = s.knee[1] = 70 * bump(p * 0.9f);
  s.hip[0] = s.hip[1] = 40 * bump(p * 0.9f);
  s.waistPitch = 20 * bump(p);
  deathArms(s, phase(p, 0.3f, 0.9f), 150, 18, 25);
  s.neckPitch = 20 * t;
  s.neckYaw = -30 * t;
  return s;
}
sPose deadForward(const sBuild& b, float) { return deathForward(b, 1); }

sPose hitBack(const sBuild& b, float p) {
  sPose s;
  armsAtRest(s);
  const float k = bump(std::pow(p, 0.6f));
  standOnGround(b, s, 1.5f, -3.0f, 0.5f + 2.5f * k);
  s.waistPitch = -12 * k;
  s.chestPitch = -10 * k;
  s.neckPitch = -18 * k;
  for (int i = 0; i < 2; ++i) {
    s.spread[i] = 8 + 25 * k;
    s.shoulder[i] = 3 + 30 * k;
    s.elbow[i] = 12 + 25 * k;
  }
  return s;
}

sPose hitDoubled(const sBuild& b, float p) {
  sPose s;
  armsAtRest(s);
  const float k = bump(std::pow(p, 0.6f));
  standOnGround(b, s, 1.0f, -1.0f, 0.5f + 4 * k);
  s.waistPitch = 16 * k;
  s.chestPitch = 22 * k;
  s.neckPitch = 18 * k;
  s.waistRoll = 6 * k;
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = 3 + 40 * k;
    s.spread[i] = 8 - 6 * k;
    s.elbow[i] = 12 + 75 * k;
  }
  return s;
}

// ---- torso ----

void breathe(sPose& s, float p) {
  s.breath = 0.35f * (1 - std::cos(2 * PI * p));
  s.chestPitch = -0.6f * s.breath;
}

sPose torsoStand(const sBuild&, float p) {
  sPose s;
  armsAtRest(s);
  breathe(s, p);
  for (int i = 0; i < 2; ++i) {
    s.spread[i] = 7 + 0.8f * s.breath;
    s.elbow[i] = 11 + 2.5f * s.breath;
  }
  s.neckYaw = 6 * wave(p * 0.5f, 0.1f) * bump(p);
  return s;
}

// On guard: the right hand forward and low with whatever it holds, the left at the belt.
void readyArms(sPose& s) {
  s.shoulder[1] = 35;
  s.elbow[1] = 45;
  s.spread[1] = 6;
  s.shoulder[0] = 8;
  s.spread[0] = 24;
  s.elbow[0] = 75;
}

sPose torsoStand2(const sBuild& b, float p) {
  sPose s = torsoStand(b, p);
  readyArms(s);
  s.shoulder[1] += 2 * s.breath;
  return s;
}

sPose torsoGesture(const sBuild&, float p) {
  // Both hands meet in front of the chest (reloading, or making a point), with a nod.
  sPose s;
  armsAtRest(s);
  const float k = bump(p);
  const float busy = std::sin(6 * PI * p) * k;
  s.shoulder[1] = 3 + 42 * k;
  s.elbow[1] = 12 + 70 * k;
  s.spread[1] = 8 - 14 * k;
  s.shoulder[0] = 3 + 38 * k + 6 * busy;
  s.elbow[0] = 12 + 80 * k;
  s.spread[0] = 8 - 18 * k;
  s.chestPitch = 6 * k;
  s.neckPitch = 14 * k + 4 * busy;
  return s;
}

// A beast's attack: both claws raised high and raked down together, the head thrust forwards.
sPose clawRake(float p) {
  sPose s;
  armsAtRest(s);
  const float up = phase(p, 0.0f, 0.35f), down = phase(p, 0.35f, 0.55f), back = phase(p, 0.7f, 1.0f);
  for (int i = 0; i < 2; ++i) {
    const float shoulder = lerp(lerp(3, 140 - 15 * i, up), 35, down);
    s.shoulder[i] = lerp(shoulder, 3, back);
    s.elbow[i] = lerp(lerp(lerp(12, 70, up), 25, down), 12, back);
    s.spread[i] = lerp(8, 22 - 14 * down, 1 - back);
    s.wrist[i] = 30 * down * (1 - back);
  }
  s.chestPitch = lerp(-10 * up + 18 * down, 0, back);
  s.neckPitch = -s.chestPitch * 0.5f;
  return s;
}

sPose torsoFire(const sBuild& b, float p) {
  if (b.hair == eHair::HORNS) return clawRake(p);
  // Raise the right arm to aim, fire with a kick of the wrist and elbow, lower it again.
  sPose s;
  armsAtRest(s);
  const float aim = phase(p, 0.0f, 0.25f) * (1 - phase(p, 0.7f, 1.0f));
  const float kick = p > 0.3f ? std::exp(-(p - 0.3f) * 14) * (p < 0.7f ? 1.0f : 0.0f) : 0.0f;
  s.shoulder[1] = lerp(3, 86, aim) + 12 * kick;
  s.elbow[1] = lerp(12, 4, aim) + 18 * kick;
  s.wrist[1] = -14 * kick;
  s.spread[1] = lerp(8, 2, aim);
  s.shoulder[0] = 3 + 12 * aim;
  s.spread[0] = 8 + 10 * aim;
  s.elbow[0] = 12 + 30 * aim;
  s.chestYaw = -12 * aim;
  s.chestPitch = -4 * kick;
  s.neckYaw = 10 * aim;
  return s;
}

sPose torsoSwing(const sBuild&, float p) {
  // Wind up over the right shoulder, swing down across the body, come back to rest.
  sPose s;
  armsAtRest(s);
  const float up = phase(p, 0.0f, 0.35f), down = phase(p, 0.35f, 0.6f), back = phase(p, 0.7f, 1.0f);
  const float shoulder = lerp(lerp(3, 150, up), 25, down);
  s.shoulder[1] = lerp(shoulder, 3, back);
  s.elbow[1] = lerp(lerp(lerp(12, 95, up), 10, down), 12, back);
  s.spread[1] = lerp(8, 18 * (1 - down) - 10 * down, 1 - back);
  s.chestYaw = lerp(lerp(-28 * up, 22, down), 0, back);
  s.chestPitch = lerp(-6 * up + 16 * down, 0, back);
  s.shoulder[0] = lerp(3, 30, bump(p));
  s.spread[0] = lerp(8, 25, bump(p));
  s.elbow[0] = 12 + 40 * bump(p);
  return s;
}

sPose torsoThrow(const sBuild&, float p) {
  // Reach back, lean in and throw over the top, follow through low in front.
  sPose s;
  armsAtRest(s);
  const float back = phase(p, 0.0f, 0.35f), over = phase(p, 0.35f, 0.55f), after = phase(p, 0.55f, 0.75f),
              rest = phase(p, 0.75f, 1.0f);
  float shoulder = lerp(3, -55, back);
  shoulder = lerp(shoulder, 150, over);
  shoulder = lerp(shoulder, 40, after);
  s.shoulder[1] = lerp(shoulder, 3, rest);
  s.elbow[1] = lerp(lerp(lerp(12, 100, back), 20, over), 12, rest);
  s.spread[1] = lerp(8, 22, back * (1 - after));
  s.chestYaw = lerp(lerp(-30 * back, 25, over), 0, rest);
  s.chestPitch = lerp(lerp(-10 * back, 18, over), 0, rest);
  s.shoulder[0] = lerp(3, 55, back * (1 - rest));
  s.elbow[0] = 12 + 30 * back * (1 - rest);
  s.neckPitch = -s.chestPitch * 0.6f;
  return s;
}

sPose torsoDrop(const sBuild&, float p) {
  sPose s;
  armsAtRest(s);
  readyArms(s);
  const float t = ease(p);
  for (int i = 0; i < 2; ++i) {
    s.shoulder[i] = lerp(s.shoulder[i], 3, t);
    s.elbow[i] = lerp(s.elbow[i], 12, t);
    s.spread[i] = lerp(s.spread[i], 8, t);
  }
  s.neckPitch = 10 * bump(p);
  return s;
}

sPose torsoRaise(const sBuild& b, float p) { return torsoDrop(b, 1 - p); }

// The whole figure in one: the legs' motion with the arms and the torso that go with it.
sPose bothIdle(const sBuild& b, float p) { return idlePose(b, p); }
sPose bothWalk(const sBuild& b, float p) { return walkPose(b, p); }
sPose bothRun(const sBuild& b, float p) { return runPose(b, p); }
sPose bothJump(const sBuild& b, float p) { return jumpPose(b, p); }
sPose bothFall(const sBuild& b, float p) { return fallPose(b, p); }

}  // namespace

const std::vector<sAnimation>& animations() {
  static const std::vector<sAnimation> list = {
      {"BOTH_DEATH1", eKind::BOTH, 16, false, 15, deathBack},
      {"BOTH_DEAD1", eKind::BOTH, 1, false, 15, deadBack},
      {"BOTH_BODYHIT1", eKind::BOTH, 8, false, 18, hitBack},
      {"BOTH_BODYHIT2", eKind::BOTH, 8, false, 18, hitDoubled},
      {"BOTH_DEATH2", eKind::BOTH, 16, false, 15, deathForward},
      {"BOTH_DEAD2", eKind::BOTH, 1, false, 15, deadForward},
      {"TORSO_GESTURE", eKind::TORSO, 16, false, 16, torsoGesture},
      {"TORSO_ATTACK", eKind::TORSO, 12, false, 20, torsoFire},
      {"TORSO_ATTACK2", eKind::TORSO, 12, false, 18, torsoSwing},
      {"TORSO_DROP", eKind::TORSO, 6, false, 15, torsoDrop},
      {"TORSO_RAISE", eKind::TORSO, 6, false, 15, torsoRaise},
      {"TORSO_STAND", eKind::TORSO, 24, true, 8, torsoStand},
      {"TORSO_STAND2", eKind::TORSO, 24, true, 8, torsoStand2},
      {"LEGS_WALKCR", eKind::LEGS, 14, true, 14, crouchWalkPose},
      {"LEGS_WALK", eKind::LEGS, 16, true, 16, walkPose},
      {"LEGS_RUN", eKind::LEGS, 12, true, 18, runPose},
      {"LEGS_BACK", eKind::LEGS, 16, true, 16, backPose},
      {"LEGS_SWIM", eKind::LEGS, 12, true, 12, swimPose},
      {"LEGS_JUMP", eKind::LEGS, 12, false, 18, jumpPose},
      {"LEGS_LAND", eKind::LEGS, 6, false, 18, landPose},
      {"LEGS_JUMPB", eKind::LEGS, 12, true, 12, fallPose},
      {"LEGS_LANDB", eKind::LEGS, 6, false, 18, landPose},
      {"LEGS_IDLE", eKind::LEGS, 64, true, 8, idlePose},
      {"LEGS_IDLECR", eKind::LEGS, 12, true, 10, crouchIdlePose},
      {"LEGS_TURN", eKind::LEGS, 8, false, 15, turnPose},
      {"BOTH_IDLE", eKind::BOTH, 64, true, 8, bothIdle},
      {"BOTH_WALK", eKind::BOTH, 16, true, 16, bothWalk},
      {"BOTH_RUN", eKind::BOTH, 12, true, 18, bothRun},
      {"BOTH_JUMP", eKind::BOTH, 14, false, 18, bothJump},
      {"BOTH_FALL", eKind::BOTH, 12, true, 12, bothFall},
      {"TORSO_THROW", eKind::TORSO, 14, false, 18, torsoThrow},
  };
  return list;
}

}  // namespace figure
