#include "world/Camera.h"

#include <GL/gl.h>

#include "core/ConfigMgr.h"
#include "math/CollisionWorld.h"
#include "math/Matrix.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "ui/Console.h"

namespace {

const cVector3 WORLD_UP(0.0f, 1.0f, 0.0f);

// Command slots of the first-person forward, backward, left and right commands.
constexpr int CMD_FLY_FORWARD = 16;
constexpr int CMD_FLY_BACKWARD = 17;
constexpr int CMD_FLY_LEFT = 18;
constexpr int CMD_FLY_RIGHT = 19;

}  // namespace

void cCamera::computeView(cVector3* eyeOut, cVector3* directionOut, cVector3* upOut, cVector3* sideOut) {
  cVector3 eye, direction;
  if (!target) {
    eye = pivotOffset;
    direction = viewVector;
  } else if (firstPerson) {
    eye = target->position() + pivotOffset;
    direction = cVector3::normalized(target->direction() + viewVector);
  } else {
    const cVector3 pivot = target->position() + pivotOffset;
    eye = pivot + viewVector;
    direction = cVector3::normalized(pivot - eye);
  }
  const cVector3 side = cVector3::normalized(cVector3::cross(direction, WORLD_UP));
  const cVector3 up = cVector3::normalized(cVector3::cross(side, direction));
  m_viewDirection = direction;
  m_side = side;
  *eyeOut = eye;
  *directionOut = direction;
  *upOut = up;
  *sideOut = side;
}

cVector3 cCamera::collidedEye(const cVector3& eye) const {
  if (!target || firstPerson || !collide) return eye;
  const cVector3 pivot = target->position() + pivotOffset;
  cSegment path(pivot, eye);
  path.update();
  const float t = traceSegment(path, cCollisionWorld::instance()->geometry());
  return pivot + (eye - pivot) * t;
}

void cCamera::apply() {
  cVector3 eye, direction, up, side;
  computeView(&eye, &direction, &up, &side);
  eye = collidedEye(eye);
  if (cRenderer::instance()->hasWindow()) {
    cMatrix m;
    m.zero();
    const cVector3 back = -direction;
    m.setRows(back.x, back.y, back.z, up.x, up.y, up.z, side.x, side.y, side.z);
    glMultMatrixf(m.m);
    glTranslatef(-eye.x, -eye.y, -eye.z);
  }
  m_eye = eye;
}

void cCamera::computeEye() {
  cVector3 eye, direction, up, side;
  computeView(&eye, &direction, &up, &side);
  m_eye = eye;
}

void cCamera::mouseLook(float a, float b) {
  if (!target) {
    const cVector3 s = cVector3::normalized(cVector3::cross(viewVector, WORLD_UP));
    viewVector += s * a;
    viewVector.y += b;
    cVector3::normalize(viewVector);
  } else if (firstPerson) {
    viewVector.y += b;
  } else {
    const cVector3 s = cVector3::normalized(cVector3::cross(m_viewDirection, WORLD_UP));
    cMatrix pitch;
    pitch.rotationAxis(25.0f * b, s.x, s.y, s.z);
    viewVector = pitch.transformPoint(viewVector);
    cMatrix yaw;
    yaw.rotationY(25.0f * a);
    viewVector = yaw.transformPoint(viewVector);
  }
}

void cCamera::zoom(float delta) {
  if (!target || firstPerson) return;
  cConfigMgr* config = cConfigMgr::instance();
  float d = cVector3::length(viewVector) + delta;
  const float maxDistance = config->getFloat("camera", "MAX_DISTANCE");
  if (d > maxDistance) d = maxDistance;
  const float minDistance = config->getFloat("camera", "MIN_DISTANCE");
  if (d < minDistance) d = minDistance;
  viewVector = cVector3::normalized(viewVector) * d;
}

void cCamera::freeFly() {
  const cVector3 s = cVector3::cross(viewVector, WORLD_UP);
  cConsole* console = cConsole::instance();
  const float speed = cConfigMgr::instance()->getFloat("camera", "FREE_SPEED");
  if (console->isCommandActive(CMD_FLY_FORWARD)) pivotOffset += viewVector * speed;
  if (console->isCommandActive(CMD_FLY_BACKWARD)) pivotOffset -= viewVector * speed;
  if (console->isCommandActive(CMD_FLY_RIGHT)) pivotOffset += s * speed;
  if (console->isCommandActive(CMD_FLY_LEFT)) pivotOffset -= s * speed;
}

void cCamera::toggleMode() {
  const cVector3 swap = spareVector;
  spareVector = viewVector;
  viewVector = swap;
  firstPerson = !firstPerson;
}
