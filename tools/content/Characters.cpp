// The game's characters as MD3 sets: the hero ("mainchar_noweapon\maincharfinal") and the
// people and creatures of the levels, each in a folder of its own ("models\<name>\<name>").
// A figure is three parts posed frame by frame: legs and hips in the lower part (tag_torso at
// the waist), chest, arms and a hand tag for held items in the upper part (tag_head first,
// then tag_weapon), and the head on its own.
//
// The animation list puts the whole-body animations first, the first torso animation on line 6
// and the first legs animation on line 13, so the loader's legs offset turns the legs frames
// into the lower part's own numbering. Whole-body motions the player's controller starts with
// one name on both parts (idle, walk, run, jump, fall) come after the legs lines: both parts
// are padded to one length first, so that those lines name the same frames in each.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CharacterRig.h"
#include "FileWriter.h"
#include "Generator.h"

namespace figure {
namespace {

constexpr int ATLAS = 128;

// Poses of each part in its own frame numbering, and the first frame every line names.
struct sTimeline {
  std::vector<sPose> lower, upper;
  std::vector<int> first;
};

sPose pose(const sBuild& b, const sAnimation& a, int f) {
  // Looping motions leave out the frame that repeats the first; the others end on their last pose.
  const float p = a.loops ? static_cast<float>(f) / a.frames : a.frames > 1 ? static_cast<float>(f) / (a.frames - 1) : 0;
  return a.pose(b, p);
}

sTimeline makeTimeline(const sBuild& b) {
  const std::vector<sAnimation>& list = animations();
  sTimeline t;
  t.first.assign(list.size(), 0);
  const size_t firstLegs = 13;
  int torsoFrames = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const sAnimation& a = list[i];
    if (i >= firstLegs && a.kind != eKind::LEGS) continue;
    if (a.kind == eKind::TORSO) torsoFrames += a.frames;
  }
  // The head of the list: whole body, torso, legs.
  for (size_t i = 0; i < list.size() && (i < firstLegs || list[i].kind == eKind::LEGS); ++i) {
    const sAnimation& a = list[i];
    if (a.kind != eKind::LEGS) t.first[i] = static_cast<int>(t.upper.size());
    if (a.kind == eKind::LEGS) t.first[i] = static_cast<int>(t.lower.size()) + torsoFrames;
    for (int f = 0; f < a.frames; ++f) {
      const sPose p = pose(b, a, f);
      if (a.kind != eKind::TORSO) t.lower.push_back(p);
      if (a.kind != eKind::LEGS) t.upper.push_back(p);
    }
  }
  // The tail: whole-body lines on both parts at one frame number, then torso lines.
  sPose rest = list[11].pose(b, 0);  // TORSO_STAND
  const size_t both = std::max(t.lower.size(), t.upper.size());
  t.lower.resize(both, rest);
  t.upper.resize(both, rest);
  for (size_t i = firstLegs; i < list.size(); ++i) {
    const sAnimation& a = list[i];
    if (a.kind != eKind::BOTH) continue;
    t.first[i] = static_cast<int>(t.upper.size());
    for (int f = 0; f < a.frames; ++f) {
      t.lower.push_back(pose(b, a, f));
      t.upper.push_back(pose(b, a, f));
    }
  }
  for (size_t i = firstLegs; i < list.size(); ++i) {
    const sAnimation& a = list[i];
    if (a.kind != eKind::TORSO) continue;
    t.first[i] = static_cast<int>(t.upper.size());
    for (int f = 0; f < a.frames; ++f) t.upper.push_back(pose(b, a, f));
  }
  return t;
}

std::string animationList(const sTimeline& t) {
  std::string text = "// animation list: first frame, frames, looping frames, frames per second\nsex m\n\n";
  const std::vector<sAnimation>& list = animations();
  for (size_t i = 0; i < list.size(); ++i) {
    const sAnimation& a = list[i];
    char line[128];
    std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t\t// %s\n", t.first[i], a.frames, a.loops ? a.frames : 0, a.fps,
                  a.name);
    text += line;
  }
  return text;
}

sMd3Surface makeSurface(const std::string& name, const std::string& shader) {
  sMd3Surface s;
  s.name = name;
  s.shader = shader;
  return s;
}

// The coarser closed meshes the stencil shadow is cast from, one MD3 per part beside the drawn
// one ("N_lower_shadow.md3" and so on), frame for frame with it and without tags or skin.
bool writeShadowParts(const sBuild& b, const sTimeline& t, const std::string& dir) {
  sMd3Surface lower = makeSurface("l_shadow", "");
  for (size_t f = 0; f < t.lower.size(); ++f) lowerShapes(b, t.lower[f], lower, f == 0, true);
  sMd3Surface upper = makeSurface("u_shadow", "");
  for (size_t f = 0; f < t.upper.size(); ++f) upperShapes(b, t.upper[f], upper, f == 0, true);
  sMd3Surface head = makeSurface("h_shadow", "");
  headShapes(b, head, true);
  return writeMd3(dir + b.name + "_lower_shadow.md3", b.name + "_lower_shadow", static_cast<int>(t.lower.size()), {},
                  {lower}) &&
         writeMd3(dir + b.name + "_upper_shadow.md3", b.name + "_upper_shadow", static_cast<int>(t.upper.size()), {},
                  {upper}) &&
         writeMd3(dir + b.name + "_head_shadow.md3", b.name + "_head_shadow", 1, {}, {head});
}

bool writeCharacter(const sContext& ctx, const sBuild& b) {
  const sTimeline t = makeTimeline(b);
  const std::string dir = ctx.out(b.folder) + "/";
  const std::string picture = b.folder + "/" + b.name + ".tga";

  sMd3Surface lower = makeSurface("l_legs", picture);
  std::vector<sMd3Tag> lowerTags;
  for (size_t f = 0; f < t.lower.size(); ++f) {
    lowerShapes(b, t.lower[f], lower, f == 0);
    lowerTags.push_back(sMd3Tag{"tag_torso", torsoTag(b, t.lower[f])});
  }
  sMd3Surface upper = makeSurface("u_torso", picture);
  std::vector<sMd3Tag> upperTags;
  for (size_t f = 0; f < t.upper.size(); ++f) {
    upperShapes(b, t.upper[f], upper, f == 0);
    // The head's tag comes first: the draw walk hands out channels in tag order.
    upperTags.push_back(sMd3Tag{"tag_head", headTag(b, t.upper[f])});
    upperTags.push_back(sMd3Tag{"tag_weapon", weaponTag(b, t.upper[f])});
  }
  sMd3Surface head = makeSurface("h_head", picture);
  headShapes(b, head);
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
         writeTextFile(dir + "animation.cfg", animationList(t)) && writeTga(dir + b.name + ".tga", atlas, false) &&
         writeShadowParts(b, t, dir);
}

}  // namespace

std::vector<sBuild> builds();

}  // namespace figure

bool makeCharacters(const sContext& ctx) {
  bool ok = true;
  for (const figure::sBuild& b : figure::builds()) {
    if (!figure::writeCharacter(ctx, b)) {
      std::fprintf(stderr, "character %s failed\n", b.name.c_str());
      ok = false;
    }
  }
  return ok;
}
