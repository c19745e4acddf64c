#include "world/AnimatedObject.h"

#include <GL/gl.h>

#include "render/AnimInstance.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "world/ObjectManager.h"
#include "world/StaticObject.h"

cAnimatedObject::cAnimatedObject(cAnimInstance* model) : cWorldObject(NODE_ANIMATED), m_model(model) {}

void cAnimatedObject::setController(std::unique_ptr<cController> controller) {
  cWorldObject::setController(std::move(controller));
  if (m_model) m_model->setOwner(m_controller.get());
}

void cAnimatedObject::releaseModel() {
  const cObjectManagerHooks& hooks = cObjectManager::instance()->hooks();
  if (m_model && hooks.releaseAnimatedModel) hooks.releaseAnimatedModel(m_model);
  m_model = nullptr;
}

void cAnimatedObject::draw() {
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
    shadowReady = true;
  } else {
    m_model->drawPlain();
  }
  glPopMatrix();
  shadowMatrix = m_matrix;
}

void cAnimatedObject::drawShadowVolume(cVector3) {
  if (!shadowReady || !m_model) return;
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
