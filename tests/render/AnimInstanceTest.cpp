/*
 * Drives animated three-part figures through walking, animation choice, stepping and shadow
 * preparation. An instance shares its model but keeps a channel per part with its own copy of the
 * animation records, so records must be added to the model before the instance is made. A walk
 * starts at the legs and goes through tags to the torso and the head, calling a visitor for the
 * parts it draws. Time is passed in as milliseconds, which lets the tests place the clock exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"

namespace {

// Writes down which part each step of a walk drew, with which channel and light, and the tag
// matrices it went through.
class cRecorder : public cAnimInstance::cVisitor {
 public:
  // The pointers lead into the model and the instance, so both must outlive the recorded visits
  // when these are followed.
  struct cVisit {
    const cAnimPart* part;
    const cAnimChannel* channel;
    cVector3 light;
    int depth;
  };
  std::vector<cVisit> visits;
  std::vector<cMatrix> matrices;

  void part(cAnimPart& part, const cAnimChannel& channel, const cVector3& light) override {
    visits.push_back({&part, &channel, light, m_depth});
  }
  // Depth goes up here and down again in leaveChild, so a part's depth is the number of tags
  // between it and the legs.
  void enterChild(const cMatrix& m) override {
    matrices.push_back(m);
    ++m_depth;
  }
  void leaveChild() override { --m_depth; }

 private:
  int m_depth = 0;
};

class AnimInstanceTest : public ::testing::Test {
 protected:
  // A new figure is built for each test, so tests may add records or change meshes without
  // affecting one another.
  std::shared_ptr<cAnimModel> figure = makeTestFigure();
};

TEST_F(AnimInstanceTest, ChannelsCopyTheirPartsAndRehashTheRecords) {
  cAnimationRecord walk;
  walk.setName("LEGS_WALK");
  // A deliberately wrong hash: the instance must work it out again from the name and not trust the
  // stored one.
  walk.nameHash = 1;
  walk.endFrame = 2;
  figure->lower.animations.push_back(walk);
  cAnimInstance instance(figure, 4);
  EXPECT_EQ(instance.instanceNumber(), 4);
  ASSERT_EQ(instance.channelCount(), 3);
  const cAnimChannel& legs = instance.channel(0);
  EXPECT_EQ(legs.recordCount(), 1);
  EXPECT_EQ(legs.records[0].nameHash, animationNameHash("LEGS_WALK"));
  EXPECT_EQ(legs.numTags, 1);
  EXPECT_EQ(legs.numFrames, 2);
  // Tags are stored for all frames: 2 frames x 1 tag = 2 entries.
  EXPECT_EQ(legs.tags.size(), 2u);
  EXPECT_EQ(instance.channel(1).numTags, 2);
  EXPECT_TRUE(legs.playing);
  EXPECT_TRUE(legs.loop);
  EXPECT_FALSE(instance.channel(2).owner);
}

TEST_F(AnimInstanceTest, WalkDrawsLegsTorsoAndHeadWithTheirOwnChannels) {
  cAnimInstance instance(figure);
  cRecorder recorder;
  instance.walk(cAnimInstance::WALK_CEL_SHADED, cVector3(0, 10, 0), recorder);
  ASSERT_EQ(recorder.visits.size(), 3u);
  EXPECT_EQ(recorder.visits[0].part, &figure->lower);
  EXPECT_EQ(recorder.visits[1].part, &figure->upper);
  EXPECT_EQ(recorder.visits[2].part, &figure->head);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recorder.visits[i].channel, &instance.channel(i));
  // The head hangs from the torso, which hangs from the legs, hence two tags deep.
  EXPECT_EQ(recorder.visits[2].depth, 2);
  // The light turns into each child's axes but is not moved by the tag origin.
  EXPECT_FLOAT_EQ(recorder.visits[2].light.y, 10.0f);

  // The walk starts over at channel 0 every time.
  cRecorder again;
  instance.walk(cAnimInstance::WALK_PLAIN, cVector3(), again);
  ASSERT_EQ(again.visits.size(), 3u);
  EXPECT_EQ(again.visits[0].channel, &instance.channel(0));
}

TEST_F(AnimInstanceTest, HeadIsNotDrawnWhenTheWeaponTagComesFirst) {
  // With the weapon at tag 0 the head sits at tag 1, and the walk ends at the torso. The order of
  // the tags in the upper part therefore decides whether the head is drawn.
  cAnimInstance instance(makeTestFigure({"tag_weapon", "tag_head"}));
  cRecorder recorder;
  instance.walk(cAnimInstance::WALK_CEL_SHADED, cVector3(), recorder);
  ASSERT_EQ(recorder.visits.size(), 2u);
  EXPECT_EQ(recorder.visits[1].part, &instance.model()->upper);
}

TEST_F(AnimInstanceTest, HeadShadowOffSkipsOnlyTheHeadsVolume) {
  cAnimInstance instance(figure);
  instance.setHeadShadow(false);
  cRecorder shadow;
  instance.walk(cAnimInstance::WALK_SHADOW_VOLUME, cVector3(), shadow);
  ASSERT_EQ(shadow.visits.size(), 2u);
  EXPECT_EQ(shadow.visits[0].part, &figure->lower);
  EXPECT_EQ(shadow.visits[1].part, &figure->upper);
  // The switch belongs to the shadow volume walk alone; the other modes still visit three parts.
  for (cAnimInstance::eWalk mode :
       {cAnimInstance::WALK_PLAIN, cAnimInstance::WALK_CEL_SHADED, cAnimInstance::WALK_PREPARE}) {
    cRecorder other;
    instance.walk(mode, cVector3(), other);
    EXPECT_EQ(other.visits.size(), 3u) << mode;
  }
}

TEST_F(AnimInstanceTest, TagsBlendWhilePlainPoseStaysOnFrameA) {
  cAnimInstance instance(figure);
  cAnimChannel& legs = instance.channel(0);
  legs.currentFrame = 0;
  legs.nextFrame = 1;
  legs.blend = 0.9f;
  cRecorder recorder;
  instance.walk(cAnimInstance::WALK_PLAIN, cVector3(), recorder);
  ASSERT_FALSE(recorder.matrices.empty());
  // Element 13 is the height of the torso tag. It rises by 0.4 from frame 0 to frame 1, and 0.9 x
  // 0.4 = 0.36.
  EXPECT_NEAR(recorder.matrices[0].m[13], 0.36f, 1e-6f);

  cRecorder prepare;
  instance.walk(cAnimInstance::WALK_PREPARE, cVector3(), prepare);
  // The same channel gives height 0 here, so the prepare walk takes no part of the blend.
  EXPECT_FLOAT_EQ(prepare.matrices[0].m[13], 0.0f);
  EXPECT_FLOAT_EQ(prepare.matrices[0].m[0], 1.0f);

  cAnimMesh& mesh = figure->lower.meshes[0];
  // A frame has eight vertices, so vertex 7 of frame 1 is entry 8 + 7 = 15 of the mesh's list.
  std::vector<cVector3> pose(8);
  mesh.pose(0, 1, 0.0f, pose.data(), false);
  EXPECT_EQ(pose[7], mesh.vertices[7]);
  mesh.pose(0, 1, 1.0f, pose.data(), false);
  EXPECT_EQ(pose[7], mesh.vertices[15]);
  mesh.pose(0, 1, 0.5f, pose.data(), false);
  EXPECT_FLOAT_EQ(pose[7].y, 0.2f);
}

TEST_F(AnimInstanceTest, FramesOutsideThePartShowTheLastFrame) {
  cAnimMesh& mesh = figure->lower.meshes[0];
  std::vector<cVector3> pose(8);
  // Both numbers lie outside the two frames. With blend 0 the first one decides the pose, and 40
  // becomes the last frame, 1.
  mesh.pose(40, -3, 0.0f, pose.data(), false);
  EXPECT_EQ(pose[7], mesh.vertices[15]);
  cAnimInstance instance(figure);
  // The tags need the same limit as the vertices, or the walk could not find the way to the torso
  // and head.
  instance.channel(0).currentFrame = 40;
  cRecorder recorder;
  instance.walk(cAnimInstance::WALK_CEL_SHADED, cVector3(), recorder);
  EXPECT_EQ(recorder.visits.size(), 3u);
}

// The end frame is exclusive: first 0 and end 2 play frames 0 and 1. The name hash is not set
// here, since the instance computes its own.
cAnimationRecord record(const char* name, int first, int end, int fps) {
  cAnimationRecord r;
  r.setName(name);
  r.firstFrame = first;
  r.endFrame = end;
  r.fps = fps;
  return r;
}

TEST_F(AnimInstanceTest, SelectAnimationByHash) {
  // The legs get BOTH_DEATH1 as record 0 and LEGS_WALK as record 1; the torso gets only
  // BOTH_DEATH1. The checks on currentAnimation below rely on this order.
  figure->lower.addAnimation(record("BOTH_DEATH1", 0, 2, 10));
  figure->lower.addAnimation(record("LEGS_WALK", 1, 2, 10));
  figure->upper.addAnimation(record("BOTH_DEATH1", 0, 2, 10));
  cAnimInstance instance(figure);
  const int32_t walk = animationNameHash("LEGS_WALK");
  const int32_t death = animationNameHash("BOTH_DEATH1");

  instance.setAnimation(walk, walk);
  EXPECT_EQ(instance.channel(0).currentAnimation, 1);
  EXPECT_EQ(instance.channel(0).currentFrame, 1);
  EXPECT_EQ(instance.legsAnimation(), walk);
  // The torso has no such record: nothing changes there, not even the remembered hash.
  EXPECT_EQ(instance.torsoAnimation(), 0);

  // Choosing an animation must not restart a paused instance or switch looping back on, so both
  // are turned off before the next choice.
  instance.setPlaying(false);
  instance.setLoop(false);
  instance.setAnimation(death, death);
  EXPECT_EQ(instance.channel(0).currentAnimation, 0);
  EXPECT_EQ(instance.torsoAnimation(), death);
  EXPECT_FALSE(instance.isPlaying());
  EXPECT_FALSE(instance.channel(2).loop);
  // The head has no records and channel 7 does not exist. Both calls must be ignored without
  // touching the legs.
  instance.selectAnimation(2, death);
  instance.selectAnimation(7, death);
  EXPECT_EQ(instance.legsAnimation(), death);
}

TEST_F(AnimInstanceTest, SteppingFollowsTheClockOneFrameAtATime) {
  figure->lower.addAnimation(record("LEGS_RUN", 0, 2, 10));
  figure->upper.addAnimation(record("TORSO_STAND", 0, 1, 10));
  cAnimInstance instance(figure);
  cAnimChannel& legs = instance.channel(0);
  legs.lastChange = 1000.0f;

  // At 10 frames a second a frame lasts 100 ms, so 50 ms after the last change the blend is 50 /
  // 100 = 0.5.
  instance.step(1050.0f);
  EXPECT_EQ(legs.currentFrame, 0);
  EXPECT_EQ(legs.nextFrame, 1);
  EXPECT_FLOAT_EQ(legs.blend, 0.5f);

  // Far behind the clock it still moves one frame only, and shows it exactly.
  instance.step(5000.0f);
  EXPECT_EQ(legs.currentFrame, 1);
  EXPECT_EQ(legs.nextFrame, 1);
  // The time of the change becomes the present clock, not 1100, so the lost time is dropped and
  // not caught up later.
  EXPECT_FLOAT_EQ(legs.lastChange, 5000.0f);

  // Another 100 ms have passed. The next frame would be 2, the exclusive end, so the looping
  // channel returns to 0 and keeps playing.
  instance.step(5100.0f);
  EXPECT_EQ(legs.nextFrame, 0);
  EXPECT_EQ(legs.currentFrame, 0);
  EXPECT_TRUE(legs.playing);
}

TEST_F(AnimInstanceTest, AnimationEndReachesTheTorsoOwnerOnly) {
  figure->lower.addAnimation(record("BOTH_DEATH1", 0, 1, 10));
  figure->upper.addAnimation(record("BOTH_DEATH1", 0, 1, 10));
  cAnimInstance instance(figure);
  // Only the address matters: the test compares it with what the callback receives and calls
  // nothing through it.
  cController* owner = reinterpret_cast<cController*>(&instance);
  instance.setOwner(owner);
  instance.setLoop(false);
  instance.channel(2).currentFrame = 0;
  std::vector<cController*> ended;
  // The single frame lasts 100 ms, and with looping off both legs and torso reach their end in
  // this step. The callback still runs just once, for the torso.
  instance.step(100.0f, [&ended](cController* c) { ended.push_back(c); });
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], owner);
  EXPECT_FALSE(instance.isPlaying());
  EXPECT_FALSE(instance.channel(1).playing);
  // The head is never stepped.
  EXPECT_TRUE(instance.channel(2).playing);
  EXPECT_EQ(instance.channel(2).nextFrame, 0);

  ended.clear();
  // The channels have stopped, so a later step must not report the same end again.
  instance.step(200.0f, [&ended](cController* c) { ended.push_back(c); });
  EXPECT_TRUE(ended.empty());
}

TEST_F(AnimInstanceTest, ChannelWithoutRecordsWrapsOverFrameZero) {
  cAnimInstance instance(figure);
  cAnimChannel& legs = instance.channel(0);
  instance.step(100.0f);
  EXPECT_EQ(legs.nextFrame, 0);
  EXPECT_EQ(legs.currentFrame, 0);
  EXPECT_EQ(legs.blend, 0.0f);
}

TEST_F(AnimInstanceTest, PreparedShadowsFindEveryNeighbourOfAClosedBox) {
  cAnimInstance instance(figure);
  instance.prepareShadows(cVector3(0, 10, 0));
  for (const cAnimPart* part : {&figure->lower, &figure->upper, &figure->head}) {
    const cAnimMesh& mesh = part->meshes[0];
    // A box has 12 triangles with 3 edges each, 36 in all. A neighbour below 12 is a real
    // triangle; 12 would mean an open edge. Planes are stored for both frames, 12 x 2 = 24.
    ASSERT_EQ(mesh.edgeNeighbours.size(), 36u);
    for (uint32_t n : mesh.edgeNeighbours) EXPECT_LT(n, 12u);
    ASSERT_EQ(mesh.facePlanes.size(), 24u);
  }
  // Frame 1 of the legs is taller: the top face's plane moves up with it. Planes take the
  // counter-clockwise rule of the static meshes, so on clockwise MD3 triangles they face inwards.
  const cAnimMesh& legs = figure->lower.meshes[0];
  // Starting at -1, which neither check accepts, makes the test fail if no top face is found.
  float topFrame0 = -1, topFrame1 = -1;
  for (int f = 0; f < 12; ++f) {
    if (legs.facePlanes[f].normal.y < -0.9f) topFrame0 = legs.facePlanes[f].d;
    if (legs.facePlanes[f + 12].normal.y < -0.9f) topFrame1 = legs.facePlanes[f + 12].d;
  }
  EXPECT_FLOAT_EQ(topFrame0, 0.0f);
  EXPECT_FLOAT_EQ(topFrame1, 0.4f);
}

TEST_F(AnimInstanceTest, OpenEdgesHaveNoNeighbour) {
  cAnimMesh mesh;
  mesh.verticesPerFrame = 4;
  mesh.vertices = {cVector3(0, 0, 0), cVector3(1, 0, 0), cVector3(1, 1, 0), cVector3(0, 1, 0)};
  mesh.faces = {0, 1, 2, 0, 2, 3};
  mesh.computeShadowData();
  // Entries follow the edges of each triangle in order, and the face count, 2, stands for no
  // neighbour. The triangles share the edge between vertices 0 and 2: it is the third edge of
  // triangle 0, which names 1, and the first edge of triangle 1, which names 0.
  EXPECT_EQ(mesh.edgeNeighbours, (std::vector<uint32_t>{2, 2, 1, 0, 2, 2}));
}

}  // namespace

namespace {

// Adding one to INT32_MAX does not fit in 32 bits, so the end must be recognised without that sum.
// A looping channel goes to frame 0; one that does not loop stays on its number and stops.
TEST_F(AnimInstanceTest, TheLastFrameNumberThereIsStillStepsAndWraps) {
  figure->lower.addAnimation(record("LEGS_RUN", 0, 2, 10));
  const struct {
    bool loop;
    int32_t next;
    bool playing;
  } cases[] = {{true, 0, true}, {false, INT32_MAX, false}};
  for (const auto& c : cases) {
    cAnimInstance instance(figure);
    cAnimChannel& legs = instance.channel(0);
    legs.loop = c.loop;
    legs.currentFrame = INT32_MAX;
    instance.step(100.0f);
    EXPECT_EQ(legs.nextFrame, c.next) << c.loop;
    EXPECT_EQ(legs.playing, c.playing) << c.loop;
  }
}

}  // namespace
