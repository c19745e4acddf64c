/*
 * Turns the camera's state into an eye point and a set of view axes, and changes that state from
 * mouse, zoom and movement input. The meaning of viewVector depends on the mode: the view
 * direction in free flight, an addition to the target's direction in first person, and the arm
 * from pivot to eye in third person, where its length is the distance. Likewise pivotOffset is the
 * eye itself in free flight and an offset from the target otherwise. computeView also stores the
 * direction and side, which mouseLook uses later.
 */
#include "world/Camera.h"

#include <GL/gl.h>

#include <algorithm>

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

// A unit vector along v, or nothing when v is too short to have a direction.
cVector3 unitOrZero(const cVector3& v) {
  const float length = cVector3::length(v);
  return length > 1e-6f ? v / length : cVector3();
}

float cameraValue(const char* key) { return cConfigMgr::instance()->getFloat("camera", key); }

}  // namespace

cVector3 eyeBeforeObstruction(const cVector3& pivot, const cVector3& eye, float freeFraction, float margin) {
  const cVector3 arm = eye - pivot;
  const float length = cVector3::length(arm);
  if (length <= 0.0f) return pivot;
  const float reach = length + std::max(0.0f, margin);
  const float fraction = std::min(1.0f, std::max(0.0f, freeFraction));
  // With an arm of 4 and a margin of 0.5 the traced length is 4.5. A free fraction of 1 gives 4,
  // the full arm; 0.5 gives 2.25 - 0.5 = 1.75; 0.1 would go negative and is held at 0, the pivot
  // itself.
  const float distance = std::min(length, std::max(0.0f, fraction * reach - margin));
  return pivot + arm * (distance / length);
}

void cCamera::setFocus(const cVector3& point) {
  m_focus = point;
  m_hasFocus = true;
}

void cCamera::conversationView(const cVector3& pivot, cVector3* eye, cVector3* direction) const {
  cVector3 toSpeaker = m_focus - pivot;
  toSpeaker.y = 0.0f;
  // A speaker directly above, below or at the pivot gives no horizontal direction, so the target's
  // own is used, and -z if that is vertical too. The target must not be null here; computeView
  // calls this only when there is one.
  if (cVector3::length(toSpeaker) < 0.01f) toSpeaker = target->direction();
  toSpeaker.y = 0.0f;
  if (cVector3::length(toSpeaker) < 0.01f) toSpeaker = cVector3(0.0f, 0.0f, -1.0f);
  const cVector3 ahead = cVector3::normalized(toSpeaker);
  const cVector3 right = cVector3::normalized(cVector3::cross(ahead, WORLD_UP));
  *eye = pivot - ahead * cameraValue("DIALOGUE_BACK") + right * cameraValue("DIALOGUE_SIDE") +
         WORLD_UP * cameraValue("DIALOGUE_RISE");
  // Aimed past the hero's shoulder at the speaker's face, so both stand in the frame.
  const cVector3 lookAt = pivot + (m_focus - pivot) * 0.75f;
  *direction = cVector3::normalized(lookAt - *eye);
}

void cCamera::computeView(cVector3* eyeOut, cVector3* directionOut, cVector3* upOut, cVector3* sideOut) {
  cVector3 eye, direction;
  if (!target) {
    eye = pivotOffset;
    direction = viewVector;
  } else if (firstPerson) {
    eye = target->position() + pivotOffset;
    direction = m_hasFocus && cVector3::length(m_focus - eye) > 0.01f
                    ? cVector3::normalized(m_focus - eye)
                    : cVector3::normalized(target->direction() + viewVector);
  } else if (m_hasFocus) {
    conversationView(target->position() + pivotOffset, &eye, &direction);
  } else {
    // The pivot moves off to the hero's right, so he stands beside the middle of the view and the
    // way ahead stays open; the view keeps its direction.
    direction = cVector3::normalized(-viewVector);
    // Looking straight up or down makes this cross product zero; unitOrZero then drops the
    // shoulder shift instead of dividing by a zero length.
    const cVector3 right = unitOrZero(cVector3::cross(direction, WORLD_UP));
    const cVector3 pivot = target->position() + pivotOffset + right * cameraValue("SHOULDER_OFFSET");
    eye = pivot + viewVector;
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
  // The trace starts at the pivot without the shoulder offset, so a wall between the target and
  // the shifted eye is found as well.
  const cVector3 pivot = target->position() + pivotOffset;
  const cVector3 arm = eye - pivot;
  const float length = cVector3::length(arm);
  if (length <= 0.0f) return eye;
  // Traced a little past the eye, so that a wall just behind it pulls it in too: the near plane
  // must never cut into the wall.
  const float margin = cameraValue("COLLIDE_MARGIN");
  cSegment path(pivot, pivot + arm * ((length + std::max(0.0f, margin)) / length));
  path.update();
  const float t = traceSegment(path, cCollisionWorld::instance()->geometry());
  return eyeBeforeObstruction(pivot, eye, t, margin);
}

void cCamera::apply() {
  cVector3 eye, direction, up, side;
  computeView(&eye, &direction, &up, &side);
  eye = collidedEye(eye);
  // Without a window the GL calls are skipped, but the pulled-in eye is still stored.
  if (cRenderer::instance()->hasWindow()) {
    cMatrix m;
    m.zero();
    const cVector3 back = -direction;
    m.setRows(back.x, back.y, back.z, up.x, up.y, up.z, side.x, side.y, side.z);
    glMultMatrixf(m.m);
    // Issued after the rotation so that it acts on vertices first: the world moves by -eye, then
    // turns.
    glTranslatef(-eye.x, -eye.y, -eye.z);
  }
  m_eye = eye;
}

void cCamera::computeEye() {
  cVector3 eye, direction, up, side;
  computeView(&eye, &direction, &up, &side);
  // This is the eye straight from computeView; the pull-in in front of walls happens in apply
  // alone.
  m_eye = eye;
}

void cCamera::mouseLook(float a, float b) {
  if (!target) {
    const cVector3 s = cVector3::normalized(cVector3::cross(viewVector, WORLD_UP));
    viewVector += s * a;
    viewVector.y += b;
    cVector3::normalize(viewVector);
  } else if (firstPerson) {
    // Only b counts here: sideways turning in first person has to come from the target's own
    // direction.
    viewVector.y += b;
  } else {
    // Uses the direction stored by the last computeView, so a view must have been computed before.
    // Both rotations keep the arm's length, so looking around does not change the zoom distance.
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
  // The minimum is tested last and wins if the two limits ever cross. With a length of 3, a delta
  // of 2 and a maximum of 4, the new distance is 4.
  if (d > maxDistance) d = maxDistance;
  const float minDistance = config->getFloat("camera", "MIN_DISTANCE");
  if (d < minDistance) d = minDistance;
  viewVector = cVector3::normalized(viewVector) * d;
}

void cCamera::freeFly() {
  const cVector3 s = cVector3::cross(viewVector, WORLD_UP);
  cConsole* console = cConsole::instance();
  const float speed = cConfigMgr::instance()->getFloat("camera", "FREE_SPEED");
  // The tests are independent, so two commands combine into a diagonal and opposite ones cancel
  // out.
  if (console->isCommandActive(CMD_FLY_FORWARD)) pivotOffset += viewVector * speed;
  if (console->isCommandActive(CMD_FLY_BACKWARD)) pivotOffset -= viewVector * speed;
  if (console->isCommandActive(CMD_FLY_RIGHT)) pivotOffset += s * speed;
  if (console->isCommandActive(CMD_FLY_LEFT)) pivotOffset -= s * speed;
}

void cCamera::toggleMode() {
  // Each mode keeps its own vector across the switch, because an orbit arm would make no sense as
  // a first-person addition.
  const cVector3 swap = spareVector;
  spareVector = viewVector;
  viewVector = swap;
  firstPerson = !firstPerson;
}
