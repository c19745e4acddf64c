/*
 * Advances the animation channels of one character and walks its tree of parts, handing each
 * visited part to a visitor that draws it or prepares its shadows. A step settles the current
 * frame, next frame and blend of a channel; a later walk reads them to pose meshes and to place
 * children by their tags. The draws share one pose buffer, which is refilled for each mesh just
 * before it is drawn. The walk's position is kept in the instance, so a visitor must not start
 * another walk on the same instance. Extruded shadow volumes are kept between draws and reused
 * while their inputs stay equal.
 */
#include "render/AnimInstance.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>

#include "render/Mesh.h"

namespace {

// With 10 frames, 12 becomes 9 and -1 becomes 0. No frames also gives 0, so a caller must still
// check the index against its data.
int clampTo(int frame, int frames) {
  if (frame < 0 || frames <= 0) return 0;
  return frame < frames ? frame : frames - 1;
}

// Mirrors the walk on the GL matrix stack: a child's matrix stays on until its whole subtree is
// done, so the next sibling starts from the parent's matrix again.
class cGlVisitor : public cAnimInstance::cVisitor {
 public:
  void enterChild(const cMatrix& m) override {
    glPushMatrix();
    glMultMatrixf(m.m);
  }
  void leaveChild() override { glPopMatrix(); }
};

class cPlainVisitor : public cGlVisitor {
 public:
  explicit cPlainVisitor(cVector3* pose) : m_pose(pose) {}
  void part(cAnimPart& part, const cAnimChannel& ch, const cVector3&) override {
    for (cAnimMesh& mesh : part.meshes) {
      // The same frame twice with a blend of 0 shows the current frame as stored; normals are left
      // out because drawPlain does not use them.
      mesh.pose(ch.currentFrame, ch.currentFrame, 0.0f, m_pose, false);
      mesh.drawPlain(m_pose);
    }
  }

 private:
  cVector3* m_pose;
};

class cCelVisitor : public cGlVisitor {
 public:
  cCelVisitor(cVector3* pose, bool directional, unsigned ramp)
      : m_pose(pose), m_directional(directional), m_ramp(ramp) {}
  void part(cAnimPart& part, const cAnimChannel& ch, const cVector3& light) override {
    for (cAnimMesh& mesh : part.meshes) {
      // Must come right before the draw: it also leaves the blended normals in the mesh, which
      // belongs to the shared model and may last have been posed for another instance.
      mesh.pose(ch.currentFrame, ch.nextFrame, ch.blend, m_pose, true);
      mesh.drawCelShaded(m_pose, light, m_directional, m_ramp);
    }
  }

 private:
  cVector3* m_pose;
  bool m_directional;
  unsigned m_ramp;
};

class cShadowVisitor : public cGlVisitor {
 public:
  cShadowVisitor(cAnimInstance& instance, bool recompute) : m_instance(instance), m_recompute(recompute) {}
  void part(cAnimPart& part, const cAnimChannel& ch, const cVector3& light) override {
    for (cAnimMesh& mesh : part.shadowCasters()) {
      // m_next numbers the shadow meshes in walk order and starts at 0 with each new visitor, so
      // the same walk finds the same kept volumes. If the order shifts, the mesh comparison in
      // madeFor forces a new extrusion.
      if (m_recompute)
        cAnimMesh::drawShadowQuads(m_instance.shadowQuads(m_next++, mesh, ch, light));
      else  // lit faces as they stand: nothing to key a kept volume on
        mesh.drawShadowVolume(ch.currentFrame, ch.nextFrame, ch.blend, light, false);
    }
  }

 private:
  cAnimInstance& m_instance;
  bool m_recompute;
  size_t m_next = 0;
};

// No GL here: the session prepares shadows while it loads, window or not.
class cPrepareVisitor : public cAnimInstance::cVisitor {
 public:
  void part(cAnimPart& part, const cAnimChannel&, const cVector3&) override {
    for (cAnimMesh& mesh : part.shadowCasters()) mesh.computeShadowData();
  }
};

}  // namespace

cAnimChannel::cAnimChannel(const cAnimPart& part)
    : records(part.animations),
      numFrames(part.numFrames),
      numTags(part.numTags),
      tagBlockLength(part.tagBlockLength),
      tags(part.tags) {
  for (cAnimationRecord& record : records) record.rehash();
}

const cTagRecord* cAnimChannel::tag(int frame, int index) const {
  if (index < 0 || index >= numTags) return nullptr;
  // Tags lie frame after frame: with 3 tags per frame, tag 1 of frame 2 is at 2 * 3 + 1 = 7. The
  // size check covers a tag list shorter than the frame count promises.
  const size_t at = static_cast<size_t>(clampTo(frame, numFrames)) * numTags + index;
  return at < tags.size() ? &tags[at] : nullptr;
}

// endFrame is exclusive. For a record from 10 to 20, frame 19 is followed by 10 when looping;
// otherwise the channel stops and the end is reported. Later calls then return at once, so one end
// is reported once.
bool cAnimChannel::step(float now) {
  if (!playing) return false;
  const bool hasRecords = currentAnimation >= 0 && currentAnimation < recordCount();
  const int first = hasRecords ? records[currentAnimation].firstFrame : 0;
  const int end = hasRecords ? records[currentAnimation].endFrame : 1;
  // Frame numbers come from files and scripts; the step past the last one may not fit an int.
  const int64_t following = static_cast<int64_t>(currentFrame) + 1;
  int next = first;
  bool ended = false;
  if (following >= end) {
    if (!loop) {
      playing = false;
      ended = true;
      // This may point one past the record. Frames beyond the model's last one are clamped where
      // tags and vertices are read.
      next = currentFrame < INT32_MAX ? currentFrame + 1 : currentFrame;
    }
  } else {
    next = static_cast<int>(following);
  }
  nextFrame = next;
  if (hasRecords) {
    const int fps = records[currentAnimation].fps;
    const float elapsed = now - lastChange;
    // A list line without a frame rate holds its pose rather than dividing by zero.
    const float period = fps > 0 ? 1000.0f / static_cast<float>(fps) : 0.0f;
    // At 20 fps a frame lasts 50 ms, so 20 ms after the last change the blend is 0.4.
    blend = period > 0.0f ? elapsed / period : 0.0f;
    if (period > 0.0f && elapsed >= period) {
      // Now currentFrame equals nextFrame, so a blend of 1 or more still gives exactly that frame
      // until the next step. Time beyond the period is dropped, not carried over.
      currentFrame = next;
      lastChange = now;
    }
  }
  return ended;
}

cAnimInstance::cAnimInstance(std::shared_ptr<cAnimModel> model, int instanceNumber)
    : m_model(std::move(model)), m_instanceNumber(instanceNumber) {
  if (!m_model) return;
  const int parts = std::min(m_model->partCount, static_cast<int>(cAnimModel::PART_COUNT));
  for (int i = 0; i < parts; ++i) m_channels.emplace_back(m_model->part(i));
  m_pose.assign(std::max(m_model->maxVerticesPerFrame(), 0), cVector3());
}

void cAnimInstance::walk(eWalk mode, const cVector3& light, cVisitor& visitor) {
  if (!m_model || m_channels.empty()) return;
  m_walking = true;
  walkPart(m_model->lower, mode, light, visitor);
  // Back to the first channel, where the next walk must start.
  m_walkIndex = 0;
}

void cAnimInstance::walkPart(cAnimPart& part, eWalk mode, const cVector3& light, cVisitor& visitor) {
  const cAnimChannel& ch = m_channels[m_walkIndex];
  visitor.part(part, ch, light);
  const int n = ch.numTags;
  const int channelTotal = static_cast<int>(m_channels.size());
  for (int i = 0; i < n; ++i) {
    cAnimPart* child = i < static_cast<int>(part.attachments.size()) ? part.attachments[i] : nullptr;
    const cAnimChannel& placing = m_channels[m_walkIndex];
    // The walk hands out channels one per tag visited, not one per part.
    if (m_walkIndex < channelTotal - 1)
      ++m_walkIndex;
    else
      m_walking = false;
    // m_walking is shared by all depths: with 4 channels, the fourth tag visited finds the index
    // at 3 and clears it, and no further child is entered anywhere in this walk.
    if (!child || !m_walking) continue;
    // With the head shadow off, a child without a first attachment is passed over. Its channel has
    // already been handed out, so the numbering is the same either way.
    if (mode == WALK_SHADOW_VOLUME && !m_headShadow && (child->attachments.empty() || !child->attachments[0])) continue;
    const cTagRecord* a = placing.tag(placing.currentFrame, i);
    if (!a) continue;
    cMatrix m;
    if (mode == WALK_PREPARE) {
      // cPrepareVisitor uses neither matrix nor light, so no blending between frames is needed
      // here.
      m.identity();
      m.setTranslation(a->origin);
    } else {
      const cTagRecord* b = placing.tag(placing.nextFrame, i);
      // Without a tag in the next frame, the current one is blended with itself and the child
      // holds its place.
      m = interpolateTag(*a, b ? *b : *a, placing.blend);
    }
    const cVector3 childLight = m.transformPoint(light);
    visitor.enterChild(m);
    walkPart(*child, mode, childLight, visitor);
    visitor.leaveChild();
  }
}

void cAnimInstance::drawPlain() {
  cPlainVisitor visitor(m_pose.data());
  walk(WALK_PLAIN, cVector3(), visitor);
}

void cAnimInstance::drawCelShaded(const cVector3& light, bool directional, unsigned rampTexture) {
  cCelVisitor visitor(m_pose.data(), directional, rampTexture);
  walk(WALK_CEL_SHADED, light, visitor);
}

void cAnimInstance::drawShadowVolume(const cVector3& light, bool recompute) {
  cShadowVisitor visitor(*this, recompute);
  walk(WALK_SHADOW_VOLUME, light, visitor);
}

// Floats are compared exactly on purpose: a tiny change costs one new extrusion, while a tolerance
// would show a stale shadow.
bool cAnimInstance::sVolume::madeFor(const cAnimMesh& m, const cAnimChannel& ch, const cVector3& l, float k) const {
  return mesh == &m && dataVersion == m.shadowDataVersion && frameA == ch.currentFrame && frameB == ch.nextFrame &&
         blend == ch.blend && extrusion == k && light == l;
}

const std::vector<cVector3>& cAnimInstance::shadowQuads(size_t index, cAnimMesh& mesh, const cAnimChannel& ch,
                                                        const cVector3& light) {
  // Growing the list may move the volumes, so a reference returned earlier must not be held across
  // a call with a higher index. cShadowVisitor draws each one before asking for the next.
  if (index >= m_volumes.size()) m_volumes.resize(index + 1);
  sVolume& v = m_volumes[index];
  const float extrusion = cMesh::shadowExtrusion();
  if (v.madeFor(mesh, ch, light, extrusion)) return v.quads;
  v.mesh = &mesh;
  v.dataVersion = mesh.shadowDataVersion;
  v.frameA = ch.currentFrame;
  v.frameB = ch.nextFrame;
  v.blend = ch.blend;
  v.extrusion = extrusion;
  v.light = light;
  // extrudeSilhouette appends, so the old quads must go first. If it returns early, the empty
  // result is kept too, until the shadow data version or another input changes.
  v.quads.clear();
  mesh.extrudeSilhouette(ch.currentFrame, ch.nextFrame, ch.blend, light, true, v.quads);
  ++m_extrusions;
  return v.quads;
}

void cAnimInstance::prepareShadows(const cVector3& light) {
  cPrepareVisitor visitor;
  walk(WALK_PREPARE, light, visitor);
}

// The first record with this hash wins; an unknown hash changes nothing. A stopped channel stays
// stopped until setPlaying starts it, and nextFrame and blend keep their old values until the next
// step.
void cAnimInstance::selectAnimation(int channelIndex, int32_t nameHash) {
  if (channelIndex < 0 || channelIndex >= channelCount()) return;
  cAnimChannel& ch = m_channels[channelIndex];
  for (int i = 0; i < ch.recordCount(); ++i) {
    if (ch.records[i].nameHash != nameHash) continue;
    ch.currentAnimation = i;
    ch.currentFrame = ch.records[i].firstFrame;
    if (channelIndex == cAnimModel::PART_LOWER) m_legsAnimation = nameHash;
    if (channelIndex == cAnimModel::PART_UPPER) m_torsoAnimation = nameHash;
    return;
  }
}

void cAnimInstance::setAnimation(int32_t legsHash, int32_t torsoHash) {
  selectAnimation(cAnimModel::PART_LOWER, legsHash);
  selectAnimation(cAnimModel::PART_UPPER, torsoHash);
}

void cAnimInstance::setPlaying(bool playing) {
  for (cAnimChannel& ch : m_channels) ch.playing = playing;
}

void cAnimInstance::setLoop(bool loop) {
  for (cAnimChannel& ch : m_channels) ch.loop = loop;
}

// The first channel answers for the whole character, so this can be true after a torso animation
// has ended.
bool cAnimInstance::isPlaying() const { return !m_channels.empty() && m_channels[0].playing; }

void cAnimInstance::setOwner(cController* owner) {
  for (cAnimChannel& ch : m_channels) ch.owner = owner;
}

void cAnimInstance::step(float now, const std::function<void(cController*)>& onAnimationEnd) {
  for (int i = 0; i < channelCount(); ++i) {
    if (i == cAnimModel::PART_HEAD) continue;
    cAnimChannel& ch = m_channels[i];
    if (i == cAnimModel::PART_WEAPON && ch.records.empty()) continue;
    const bool ended = ch.step(now);
    // The callback runs inside the loop: channels with a higher index have not been stepped yet,
    // so an animation chosen there for one of them takes its first step in this same call.
    if (ended && i != cAnimModel::PART_LOWER && ch.owner && onAnimationEnd) onAnimationEnd(ch.owner);
  }
}
