#pragma once

// What the character generator's shapes and motions share: a figure's build (proportions,
// costume, colours), the joint angles of one pose, and the joint frames both derive from.
// Figure space: x forward, y to the figure's left, z up, 32 units to the game's unit.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Md3Writer.h"
#include "Space.h"

namespace figure {

constexpr float PI = 3.14159265f;
constexpr float UNITS = 32.0f;
// The feet stand this far below the model origin (the middle of the player's capsule).
constexpr float GROUND = -1.25f * UNITS;

// Cells of the 4 x 4 picture every figure is painted from.
enum eCell { SKIN, SHIRT, TROUSERS, BOOTS, HAIR, WHITE, TRIM, METAL, CLOTH, EYE, LIP, HORN, DARK, CELL_COUNT };

enum class eHair { SHORT, LONG, BALD, HELMET, HOOD, HORNS };

struct sBuild {
  std::string folder;  // data folder below the game directory, slashes
  std::string name;
  float footH = 3, footL = 9, shin = 14, thigh = 14, legR = 3.2f, hipW = 4.2f;
  float waistUp = 4, torso = 19, chestW = 8.5f, chestD = 5, waistW = 7;
  float shoulderW = 11, upperArm = 11, foreArm = 10, armR = 2.6f, handR = 1.6f;
  float neck = 2, head = 9;
  float hunch = 0;      // forward lean of the chest, degrees
  float skirt = 0;      // length of a skirt or coat below the belt, 0 for none
  float skirtFlare = 1.3f;
  bool armour = false;  // metal breastplate, shoulder plates and greaves
  bool beard = false;
  bool tail = false;
  bool bareArms = false;  // forearms in skin rather than sleeves
  eHair hair = eHair::SHORT;
  sColour skin, shirt, trousers, boots, hairColour, trim, metal, eyes, cloth, horn;
  uint64_t seed = 1;
};

// Joint angles in degrees; index 0 is the left side (+y), 1 the right side, which holds items.
struct sPose {
  float rise = 0;   // the whole figure lifted off the ground
  float fall = 0;   // tipped backwards about the feet (negative: forwards)
  float lift = 0;   // hips lifted above their standing height
  float sway = 0;   // hips moved sideways (+y)
  float hip[2] = {0, 0}, knee[2] = {0, 0}, ankle[2] = {0, 0}, legSpread[2] = {0, 0};
  float waistPitch = 0, waistYaw = 0, waistRoll = 0;
  float chestPitch = 0, chestYaw = 0, breath = 0;
  float shoulder[2] = {0, 0}, spread[2] = {9, 9}, elbow[2] = {12, 12}, wrist[2] = {0, 0};
  float neckPitch = 0, neckYaw = 0, neckRoll = 0;
  float tail = 0;  // tail swing, degrees
};

// A limb that hangs down (-z) swings its end forwards (+x) by a positive angle.
inline sXf forward(float degrees) { return rotationY(-degrees); }
// The body above a joint (+z) leans forwards by a positive angle.
inline sXf lean(float degrees) { return rotationY(degrees); }
inline float hipHeight(const sBuild& b) { return b.footH + b.shin + b.thigh; }

// The foot is an ellipsoid about (FOOT_X footL, FOOT_Z footH) from the ankle with half axes
// FOOT_RX footL and FOOT_RZ footH: flat, its sole is footH below the ankle.
constexpr float FOOT_X = 0.22f, FOOT_Z = -0.4f, FOOT_RX = 0.55f, FOOT_RZ = 0.6f;

// Joint frames of a pose, shared by the shapes and the tags.
sXf pelvisFrame(const sBuild& b, const sPose& p);
sXf torsoTag(const sBuild& b, const sPose& p);
sXf chestFrame(const sBuild& b, const sPose& p);
sXf shoulderFrame(const sBuild& b, const sPose& p, int side);
sXf elbowFrame(const sBuild& b, const sPose& p, int side);
sXf handFrame(const sBuild& b, const sPose& p, int side);
sXf headTag(const sBuild& b, const sPose& p);
sXf weaponTag(const sBuild& b, const sPose& p);
// The lowest point of the soles in figure space, for the ground contact the motions keep.
float lowestSole(const sBuild& b, const sPose& p);

// Shapes of the three parts, appended as one more frame of the surface; first adds the
// triangles and texture coordinates too. shadow cuts them coarser and leaves out the details
// inside the outline: the closed mesh that only casts the part's stencil shadow.
void lowerShapes(const sBuild& b, const sPose& p, sMd3Surface& s, bool first, bool shadow = false);
void upperShapes(const sBuild& b, const sPose& p, sMd3Surface& s, bool first, bool shadow = false);
void headShapes(const sBuild& b, sMd3Surface& s, bool shadow = false);
void paintAtlas(const sBuild& b, cCanvas& c);

enum class eKind { BOTH, TORSO, LEGS };

struct sAnimation {
  const char* name;
  eKind kind;
  int frames;
  bool loops;
  int fps;
  sPose (*pose)(const sBuild& b, float p);  // p in [0, 1): the share of the animation played
};

// The animation list in file order; see Characters.cpp for how its lines are laid out.
const std::vector<sAnimation>& animations();

// Sets the legs' angles so that each ankle reaches its target (x forward of the hip, height of
// the ankle above the ground) with the knee bending forwards, and lowers the hips when a
// target is out of reach.
void reachGround(const sBuild& b, sPose& p, const float footX[2], const float footUp[2]);

}  // namespace figure
