/*
 * Draws a prop in two parts that share state. draw() picks cel shading or flat drawing by the
 * distance to the camera and leaves shadowReady, objectLight and shadowMatrix behind;
 * drawShadowVolume() works from those, so it has to come after a draw() that shaded the object.
 * The model is not deleted here: releaseModel() hands it to the object manager's hook, if one is
 * set, and forgets it.
 */
#include "world/StaticObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/LogMgr.h"
#include "render/CharacterLight.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "world/ObjectManager.h"

cStaticObject::cStaticObject(cModel* model) : cWorldObject(NODE_STATIC), m_model(model) {}

void cStaticObject::setModel(cModel* model) {
  if (m_model) cLogMgr::instance()->error("Model released from cStaticObject without being freed, OK?");
  m_model = model;
}

void cStaticObject::releaseModel() {
  const cObjectManagerHooks& hooks = cObjectManager::instance()->hooks();
  if (m_model && hooks.releaseModel) hooks.releaseModel(m_model);
  m_model = nullptr;
}

void cStaticObject::draw() {
  // Cleared before the frustum test, so an object culled this time casts no shadow left over from
  // an older draw.
  shadowReady = false;
  if (!cFrustum::instance()->sphereVisible(m_position, m_boundingRadius)) return;
  const cObjectManager* manager = cObjectManager::instance();
  const cVector3 toCamera = manager->cameraPosition() - m_position;
  glPushMatrix();
  glMultMatrixf(m_matrix.m);
  if (m_model) {
    characterLight::lightProps(true);
    if (cVector3::dot(toCamera, toCamera) < NEAR_DISTANCE * NEAR_DISTANCE) {
      objectLight = m_matrix.transformPoint(manager->sceneLight());
      m_model->drawCelShaded(objectLight, false, cModel::shadeRamp(), dirty);
      shadowReady = true;
    } else {
      m_model->drawArraysFlat();
    }
    characterLight::lightProps(false);
  }
  glPopMatrix();
  shadowMatrix = m_matrix;
}

float cStaticObject::shadowCasterRadius() const {
  // The model's farthest coordinate on any axis bounds a cube; its corners lie sqrt(3) out.
  const float model = m_model ? 1.7320508f * m_model->maxExtent() : 0.0f;
  return std::max(cWorldObject::shadowCasterRadius(), model + 0.5f);
}

void cStaticObject::drawShadowVolume(cVector3) {
  if (!shadowReady || !m_model) return;
  if (m_controller && m_controller->kind() == cController::KIND_PROJECTILE) return;
  // Elements 12 to 14 are the translation in OpenGL's column order: the shadow follows the
  // object's present place but keeps the rotation of the last draw, for which objectLight was
  // computed.
  for (int i = 12; i < 15; ++i) shadowMatrix.m[i] = m_matrix.m[i];
  if (dirty) m_model->computeLitFaces(objectLight);
  glPushMatrix();
  glMultMatrixf(shadowMatrix.m);
  m_model->drawShadowVolume(objectLight);
  glPopMatrix();
}
