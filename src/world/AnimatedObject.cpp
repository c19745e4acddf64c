/*
 * Draws an animation instance at the object's matrix, together with an item placed by two of the
 * figure's tags, and forwards animation calls to the instance. The draw pass culls, picks the
 * shaded or plain form by distance, and leaves shadowReady, objectLight and shadowMatrix behind
 * for the shadow pass, so draw has to run before drawShadowVolume. Without a model the forwarding
 * calls do nothing and the queries return false or 0.
 */
#include "world/AnimatedObject.h"

#include <GL/gl.h>

#include <strings.h>

#include "render/AnimInstance.h"
#include "render/AnimTag.h"
#include "render/CharacterLight.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "world/ObjectManager.h"
#include "world/StaticObject.h"

cAnimatedObject::cAnimatedObject(cAnimInstance* model) : cWorldObject(NODE_ANIMATED), m_model(model) {}

void cAnimatedObject::setController(std::unique_ptr<cController> controller) {
  cWorldObject::setController(std::move(controller));
  // The argument has been moved from by now, so the pointer must come from m_controller.
  if (m_model) m_model->setOwner(m_controller.get());
}

void cAnimatedObject::releaseModel() {
  const cObjectManagerHooks& hooks = cObjectManager::instance()->hooks();
  if (m_model && hooks.releaseAnimatedModel) hooks.releaseAnimatedModel(m_model);
  m_model = nullptr;
}

void cAnimatedObject::draw() {
  // Cleared before any early return, so a culled or distant object does not cast a shadow from an
  // earlier frame's data.
  shadowReady = false;
  if (!cFrustum::instance()->sphereVisible(m_position, m_boundingRadius)) return;
  const cObjectManager* manager = cObjectManager::instance();
  const cVector3 toCamera = manager->cameraPosition() - m_position;
  if (!m_model) return;
  glPushMatrix();
  glMultMatrixf(m_matrix.m);
  constexpr float nearDistance = cStaticObject::NEAR_DISTANCE;
  if (cVector3::dot(toCamera, toCamera) < nearDistance * nearDistance) {
    objectLight = m_matrix.transformPoint(manager->sceneLight());
    m_model->drawCelShaded(objectLight, false, cModel::shadeRamp());
    if (m_held) drawHeldItem(*m_model, *m_held, objectLight, cModel::shadeRamp());
    shadowReady = true;
  } else {
    m_model->drawPlain();
    // The zero ramp selects the unshaded path, which does not read the light; objectLight is not
    // refreshed in this branch.
    if (m_held) drawHeldItem(*m_model, *m_held, objectLight, 0);
  }
  glPopMatrix();
  shadowMatrix = m_matrix;
}

void cAnimatedObject::drawShadowVolume(cVector3) {
  if (!shadowReady || !m_model) return;
  // Elements 12 to 14 are the translation. The volume follows the object's present position but
  // keeps the rotation from draw, the one objectLight was computed with.
  for (int i = 12; i < 15; ++i) shadowMatrix.m[i] = m_matrix.m[i];
  glPushMatrix();
  glMultMatrixf(shadowMatrix.m);
  m_model->drawShadowVolume(objectLight, true);
  glPopMatrix();
}

void cAnimatedObject::setAnimation(int32_t nameHash) {
  if (m_model) m_model->setAnimation(nameHash, nameHash);
}

void cAnimatedObject::setLegsAnimation(int32_t nameHash) {
  if (m_model) m_model->selectAnimation(cAnimModel::PART_LOWER, nameHash);
}

void cAnimatedObject::setTorsoAnimation(int32_t nameHash) {
  if (m_model) m_model->selectAnimation(cAnimModel::PART_UPPER, nameHash);
}

void cAnimatedObject::setPlaying(bool playing) {
  if (m_model) m_model->setPlaying(playing);
}

void cAnimatedObject::setLoop(bool loop) {
  if (m_model) m_model->setLoop(loop);
}

bool cAnimatedObject::isPlaying() const { return m_model && m_model->isPlaying(); }

int32_t cAnimatedObject::legsAnimation() const { return m_model ? m_model->legsAnimation() : 0; }

int32_t cAnimatedObject::torsoAnimation() const { return m_model ? m_model->torsoAnimation() : 0; }

namespace {

// The index of the named tag among a channel's tags, -1 when it has none.
int tagIndex(const cAnimChannel& ch, const char* name) {
  for (int i = 0; i < ch.numTags; ++i) {
    // Names are looked up in frame 0 and the index is then used for other frames, so a channel's
    // tags must keep the same order throughout.
    const cTagRecord* t = ch.tag(0, i);
    if (t && strcasecmp(t->name, name) == 0) return i;
  }
  return -1;
}

bool blendedTag(const cAnimChannel& ch, const char* name, cMatrix& out) {
  const int index = tagIndex(ch, name);
  if (index < 0) return false;
  const cTagRecord* a = ch.tag(ch.currentFrame, index);
  const cTagRecord* b = ch.tag(ch.nextFrame, index);
  // The current frame's tag is required. If only the next frame's is missing, the current one is
  // blended with itself and the item holds still.
  if (!a) return false;
  out = interpolateTag(*a, b ? *b : *a, ch.blend);
  return true;
}

}  // namespace

bool cAnimatedObject::heldItemFrames(const cAnimInstance& figure, cMatrix& torso, cMatrix& hand) {
  if (figure.channelCount() < 2) return false;
  // The torso matrix may already be written when the second lookup fails, so neither output is
  // usable on false.
  return blendedTag(figure.channel(cAnimModel::PART_LOWER), "tag_torso", torso) &&
         blendedTag(figure.channel(cAnimModel::PART_UPPER), "tag_weapon", hand);
}

void cAnimatedObject::drawHeldItem(const cAnimInstance& figure, cModel& item, const cVector3& light,
                                   unsigned rampTexture) {
  cMatrix torso, hand;
  // Leaving before glPushMatrix keeps the matrix stack balanced for a figure without the tags.
  if (!heldItemFrames(figure, torso, hand)) return;
  glPushMatrix();
  glMultMatrixf(torso.m);
  glMultMatrixf(hand.m);
  characterLight::lightProps(true);
  if (rampTexture != 0) {
    // The light goes down the same two steps as it does for the body's parts.
    const cVector3 inHand = hand.transformPoint(torso.transformPoint(light));
    item.drawCelShaded(inHand, false, rampTexture, false);
  } else {
    item.drawArraysFlat();
  }
  characterLight::lightProps(false);
  glPopMatrix();
}
