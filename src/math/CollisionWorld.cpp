#include "math/CollisionWorld.h"

#include <cmath>
#include <memory>

#include "core/EventQueue.h"
#include "math/CollisionPrimitives.h"
#include "render/Model.h"

namespace {

std::unique_ptr<cCollisionWorld> g_instance;

cSegment vertical(float dy) { return cSegment(cVector3(0, dy, 0), cVector3(0, dy, 0)); }

// Takes the part along a unit normal out of both displacements.
void removeAlong(cSegment& m, const cVector3& normal) {
  m.start -= normal * cVector3::dot(normal, m.start);
  m.end -= normal * cVector3::dot(normal, m.end);
}

void scaleMove(cSegment& m, float factor) {
  m.start *= factor;
  m.end *= factor;
}

// Axis-aligned bounds used to pass over triangles that no test could accept: every contact the
// primitive tests report lies within the radius of the swept shape and, allowing for the slack
// of the angle-sum inside test, on the triangle.
struct cBounds {
  cVector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};

  // What std::fmin and std::fmax give (a NaN argument yields the other one), but inline: the
  // library calls cost more than the rest of the triangle rejection.
  static float minOf(float a, float b) { return (b < a || a != a) ? b : a; }
  static float maxOf(float a, float b) { return (b > a || a != a) ? b : a; }
  void add(const cVector3& p) {
    lo = cVector3(minOf(lo.x, p.x), minOf(lo.y, p.y), minOf(lo.z, p.z));
    hi = cVector3(maxOf(hi.x, p.x), maxOf(hi.y, p.y), maxOf(hi.z, p.z));
  }
  void grow(float by) {
    lo -= cVector3(by, by, by);
    hi += cVector3(by, by, by);
  }
};

// The angle-sum test accepts points up to about a hundredth of an edge outside the triangle.
constexpr float TRIANGLE_SLACK = 0.02f;
constexpr float BOUNDS_MARGIN = 0.001f;

constexpr size_t BOX_FLOATS = 6;

// Every face's bounds, grown by the inside test's slack, six floats a face (low x, y, z, high
// x, y, z): made once per mesh, since the collision tree's meshes never change after loading,
// and then read in order, face after face.
const float* faceBoxes(const cMesh& mesh) {
  std::vector<float>& boxes = mesh.collisionBoxes.boxes;
  const size_t faceCount = static_cast<size_t>(mesh.faceCount());
  if (boxes.size() == faceCount * BOX_FLOATS) return boxes.data();
  boxes.resize(faceCount * BOX_FLOATS);
  const cVector3* v = mesh.vertices.data();
  for (size_t f = 0; f < faceCount; ++f) {
    const uint32_t* idx = &mesh.faces[f * 3];
    cBounds tri;
    tri.add(v[idx[0]]);
    tri.add(v[idx[1]]);
    tri.add(v[idx[2]]);
    const cVector3 extent = tri.hi - tri.lo;
    tri.grow(TRIANGLE_SLACK * cBounds::maxOf(extent.x, cBounds::maxOf(extent.y, extent.z)) + BOUNDS_MARGIN);
    float* box = &boxes[f * BOX_FLOATS];
    box[0] = tri.lo.x;
    box[1] = tri.lo.y;
    box[2] = tri.lo.z;
    box[3] = tri.hi.x;
    box[4] = tri.hi.y;
    box[5] = tri.hi.z;
  }
  return boxes.data();
}

// Whether face `corner / 3` can touch the shape, from the mesh's boxes.
bool triangleNear(const float* boxes, size_t corner, const cBounds& shape) {
  const float* box = boxes + corner / 3 * BOX_FLOATS;
  return box[0] <= shape.hi.x && shape.lo.x <= box[3] && box[1] <= shape.hi.y && shape.lo.y <= box[4] &&
         box[2] <= shape.hi.z && shape.lo.z <= box[5];
}

// The capsule over the whole movement, wide enough for the edge tests' margins.
cBounds sweptBounds(const cCapsule& c, const cSegment& m) {
  cBounds b;
  b.add(c.start);
  b.add(c.end);
  b.add(c.start + m.start);
  b.add(c.end + m.end);
  b.grow(c.radius * std::sqrt(CYLINDER_ACCEPT) + EDGE_MARGIN + BOUNDS_MARGIN);
  return b;
}

// Fraction of a movement against one model; any contact nearer than a tenth blocks it all.
float sweepCapsuleVsModel(const cCapsule& c, const cSegment& m, float best, const cModel& model, cVector3& normal) {
  const cBounds swept = sweptBounds(c, m);
  for (const cMesh& mesh : model.meshes) {
    const size_t corners = static_cast<size_t>(mesh.faceCount()) * 3;
    const float* boxes = faceBoxes(mesh);
    for (size_t k = 0; k < corners; k += 3) {
      if (!triangleNear(boxes, k, swept)) continue;
      best = sweepCapsuleVsTriangle(c, m, best, mesh.vertices.data(), &mesh.faces[k], normal);
      if (best < MODEL_BLOCKED) return 0.0f;
    }
    if (best < MODEL_BLOCKED) return 0.0f;
  }
  return best;
}

// Where two faces meet along an edge (the top of a step and its riser) the probe meets both at
// the same moment, give or take rounding, and each reports its own plane. The ground is the most
// upward of the faces met first, so the step's top counts and not its riser.
constexpr float CONTACT_TIE = 0.0001f;

cVector3 flattestFirstContact(const cCapsule& c, const cSegment& m, const cModelList& models, float first,
                              cVector3 normal) {
  const cBounds swept = sweptBounds(c, m);
  for (const cModel* model : models) {
    for (const cMesh& mesh : model->meshes) {
      const size_t corners = static_cast<size_t>(mesh.faceCount()) * 3;
      const float* boxes = faceBoxes(mesh);
      for (size_t k = 0; k < corners; k += 3) {
        if (!triangleNear(boxes, k, swept)) continue;
        cVector3 n;
        const float t = sweepCapsuleVsTriangle(c, m, 1.0f, mesh.vertices.data(), &mesh.faces[k], n);
        if (t < 1.0f && std::fabs(t - first) <= CONTACT_TIE && n.y > normal.y) normal = n;
      }
    }
  }
  return normal;
}

}  // namespace

float sweepCapsule(const cCapsule& capsule, const cSegment& movement, const cModelList& models, cVector3& normalOut) {
  float best = 1.0f;
  for (const cModel* model : models) {
    best = sweepCapsuleVsModel(capsule, movement, best, *model, normalOut);
    if (best < SWEEP_BLOCKED) return 0.0f;
  }
  return best;
}

bool capsuleOverlapsModels(const cCapsule& capsule, const cModelList& models) {
  cBounds shape;
  shape.add(capsule.start);
  shape.add(capsule.end);
  shape.grow(capsule.radius + BOUNDS_MARGIN);
  for (const cModel* model : models) {
    for (const cMesh& mesh : model->meshes) {
      const size_t corners = static_cast<size_t>(mesh.faceCount()) * 3;
      const float* boxes = faceBoxes(mesh);
      for (size_t k = 0; k < corners; k += 3)
        if (triangleNear(boxes, k, shape) &&
            capsuleOverlapsTriangle(capsule, mesh.vertices.data(), &mesh.faces[k]) != 0)
          return true;
    }
  }
  return false;
}

float traceSegment(const cSegment& segment, cOctree& octree) {
  cModelList models;
  octree.collectSegment(segment, models);
  cBounds path;
  path.add(segment.start);
  path.add(segment.end);
  path.grow(BOUNDS_MARGIN);
  float best = 1.0f;
  for (const cModel* model : models) {
    float modelBest = best;
    for (const cMesh& mesh : model->meshes) {
      const size_t corners = static_cast<size_t>(mesh.faceCount()) * 3;
      const float* boxes = faceBoxes(mesh);
      for (size_t k = 0; k < corners && modelBest > SWEEP_BLOCKED; k += 3) {
        if (!triangleNear(boxes, k, path)) continue;
        const float t = segmentVsTriangle(segment.start, segment.end, mesh.vertices.data(), &mesh.faces[k]);
        if (t < modelBest) modelBest = t;
      }
      if (modelBest <= SWEEP_BLOCKED) break;
    }
    if (modelBest <= SWEEP_BLOCKED) modelBest = 0.0f;
    if (modelBest < best) best = modelBest;
    if (best == 0.0f) return 0.0f;
  }
  return best;
}

cCollisionWorld::cCollisionWorld()
    : m_events([](int type, cController* first, cController* second) {
        cEventQueue::instance()->post(type, first, second, 0.0f);
      }) {}

cCollisionWorld* cCollisionWorld::instance() {
  if (!g_instance) g_instance.reset(new cCollisionWorld());
  return g_instance.get();
}

void cCollisionWorld::destroy() { g_instance.reset(); }

void cCollisionWorld::setEventSink(tEventSink sink) { m_events = std::move(sink); }

void cCollisionWorld::post(int type, cController* first, cController* second) {
  if (m_events) m_events(type, first, second);
}

void cCollisionWorld::loadGeometry(const std::string& fileName) {
  if (fileName == m_loadedName) return;
  // Collision needs neither the textures nor display lists of the leaves.
  if (m_geometry.load(fileName.c_str(), false) == 0) {
    m_loadedName = fileName;
  } else {
    m_loadedName.clear();
  }
}

void cCollisionWorld::relink() {
  for (cCollisionBody& body : m_bodies) {
    if (!body.owner) continue;
    body.owner->linkCollisionBody(&body);
    if (body.owner->boundingRadius() == 0.0f) {
      body.capsule.update();
      body.owner->setBoundingRadius(body.capsule.length / 2.0f + body.capsule.radius);
    }
  }
}

void cCollisionWorld::addBody(const cCollisionBody& body) {
  m_bodies.push_back(body);
  m_grid.invalidate();
  relink();
}

void cCollisionWorld::removeBody(const cCollisionBody* body) {
  for (size_t i = 0; i < m_bodies.size(); ++i) {
    if (&m_bodies[i] != body) continue;
    if (m_bodies[i].owner) m_bodies[i].owner->linkCollisionBody(nullptr);
    m_bodies.erase(m_bodies.begin() + static_cast<std::ptrdiff_t>(i));
    m_grid.invalidate();
    relink();
    return;
  }
}

void cCollisionWorld::step() {
  // Bodies may have been moved or reshaped since the last step.
  if (m_broadPhase) m_grid.refreshAll(m_bodies);
  m_stepping = true;
  for (size_t i = 0; i < m_bodies.size(); ++i)
    if (m_bodies[i].flags & cCollisionBody::FLAG_CHARACTER) pushOutOfSolids(i);
  // Bodies resolved earlier in the step are met at their new places.
  for (size_t i = 0; i < m_bodies.size(); ++i) {
    if (!m_bodies[i].pending) continue;
    m_handlerRan = false;
    if (m_bodies[i].flags & cCollisionBody::FLAG_CHARACTER) {
      moveCharacter(i);
    } else {
      moveSimple(i);
    }
    if (!m_broadPhase) continue;
    if (m_handlerRan || !m_grid.matches(m_bodies)) {
      m_grid.refreshAll(m_bodies);
    } else {
      m_grid.refresh(i, m_bodies[i].capsule);
    }
  }
  m_stepping = false;
}

void cCollisionWorld::notify(size_t i, const cVector3& vector) {
  m_handlerRan = true;
  m_bodies[i].notifyOwner(vector);
}

void cCollisionWorld::collectCandidates(const cCapsule& capsule) {
  m_candidates.clear();
  if (!m_broadPhase) {
    for (size_t j = 0; j < m_bodies.size(); ++j) m_candidates.push_back(static_cast<uint32_t>(j));
    return;
  }
  // Outside a step nothing says what moved since.
  if (!m_stepping || !m_grid.matches(m_bodies)) m_grid.refreshAll(m_bodies);
  m_grid.query(capsule, m_candidates);
}

void cCollisionWorld::collectFor(const cCollisionBody& body) {
  cCapsule shapes[2] = {body.capsule, body.capsule};
  shapes[1].translate(body.movement.start, body.movement.end);
  m_geometry.collectCapsules(shapes, 2, m_models);
}

void cCollisionWorld::moveCharacter(size_t i) {
  collectFor(m_bodies[i]);
  cSegment m = m_bodies[i].movement;
  cVector3 wallNormal;
  if (!(m_bodies[i].flags & cCollisionBody::FLAG_GRAVITY)) {
    cCollisionBody& body = m_bodies[i];
    float t = sweepCapsule(body.capsule, m, m_models, wallNormal);
    if (t >= SWEEP_BLOCKED) {
      scaleMove(m, t * SWEEP_TRAVEL);
      cCapsule test = body.capsule;
      test.translate(m.start, m.end);
      if (touchBodies(i, test)) return;
      body.applyMove(m);
      return;
    }
    removeAlong(m, wallNormal);
    t = sweepCapsule(body.capsule, m, m_models, wallNormal);
    if (t > SWEEP_BLOCKED) {
      scaleMove(m, t * SWEEP_TRAVEL);
      body.applyMove(m);
    } else {
      body.cancelMove();
    }
    return;
  }

  // Step up by what the snap distance leaves of the radius, move, then step down again.
  m_bodies[i].capsule.update();
  cCapsule test = m_bodies[i].capsule;
  const float lift = test.radius - m_bodies[i].snap;
  const cSegment up = vertical(lift);
  const float tUp = sweepCapsule(test, up, m_models, wallNormal);
  test.translate(up.start, up.end, tUp * SWEEP_TRAVEL);
  const cSegment down = vertical(-(m_bodies[i].snap + lift * tUp));

  const float tMove = sweepCapsule(test, m, m_models, wallNormal);
  cVector3 groundNormal;
  test.translate(m.start, m.end, tMove * SWEEP_TRAVEL);
  const float tDown = sweepCapsule(test, down, m_models, groundNormal);
  if (tDown < GROUND_PROBE && groundNormal.y < STEEP_GROUND_Y)
    groundNormal = flattestFirstContact(test, down, m_models, tDown, groundNormal);
  if (tDown > SWEEP_BLOCKED) test.translate(down.start, down.end, tDown * SWEEP_TRAVEL);

  if (touchBodies(i, test)) {
    notify(i, -m.start);
    return;
  }
  m_bodies[i].airborne = tDown >= GROUND_PROBE;

  bool slide = false;
  if (tMove >= SWEEP_BLOCKED) slide = groundNormal.y < STEEP_GROUND_Y && tDown < GROUND_PROBE;
  if (tMove < SWEEP_BLOCKED || slide) {
    // Along the wall (or down the steep slope), horizontally only, from where the body stands.
    removeAlong(m, wallNormal);
    m.start.y = 0.0f;
    m.end.y = 0.0f;
    test.start = m_bodies[i].capsule.start;
    test.end = m_bodies[i].capsule.end;
    const float t = sweepCapsule(test, m, m_models, wallNormal);
    notify(i, slide ? groundNormal : wallNormal);
    // The handler may have added bodies: look the body up again.
    cCollisionBody& body = m_bodies[i];
    if (t > SWEEP_BLOCKED) {
      scaleMove(m, t * SWEEP_TRAVEL);
      body.applyMove(m);
    } else {
      body.cancelMove();
    }
    return;
  }

  if (tMove < 1.0f && m.start.y > 0.0f) notify(i, wallNormal);
  cCollisionBody& body = m_bodies[i];
  const cSegment travelled(test.start - body.capsule.start, test.end - body.capsule.end);
  body.applyMove(travelled);
}

void cCollisionWorld::moveSimple(size_t i) {
  collectFor(m_bodies[i]);
  cCollisionBody& body = m_bodies[i];
  cSegment m = body.movement;
  cCapsule test = body.capsule;
  if (!(body.flags & cCollisionBody::FLAG_GRAVITY)) {
    test.translate(m.start, m.end);
    if (capsuleOverlapsModels(test, m_models)) {
      // The movement stays pending and is tried again next frame unless it is replaced.
      post(TOUCH_LEVEL, body.controller(), nullptr);
      return;
    }
    if (touchBodies(i, test)) return;
    body.applyMove(m);
    return;
  }

  body.capsule.update();
  test = body.capsule;
  const float r = test.radius;
  const float lift = r - body.snap;
  const cSegment down = vertical(-r);
  m.start.y += lift;
  m.end.y += lift;
  test.translate(m.start, m.end);
  if (capsuleOverlapsModels(test, m_models)) {
    post(TOUCH_LEVEL, body.controller(), nullptr);
    return;
  }
  cVector3 groundNormal(0, 1, 0);
  const float t = sweepCapsule(test, down, m_models, groundNormal);
  if (t < SIMPLE_GROUND && groundNormal.y < STEEP_GROUND_Y) {
    post(TOUCH_LEVEL, body.controller(), nullptr);
    return;
  }
  test.translate(down.start, down.end, t);
  if (touchBodies(i, test)) return;
  const cSegment travelled(test.start - body.capsule.start, test.end - body.capsule.end);
  body.applyMove(travelled);
}

namespace {

// A character steps over what stays below its knees: a third of its height above its lowest point.
constexpr float KNEE_SHARE = 0.3f;

float lowestPoint(const cCapsule& c) { return std::fmin(c.start.y, c.end.y) - c.radius; }
float highestPoint(const cCapsule& c) { return std::fmax(c.start.y, c.end.y) + c.radius; }

bool belowKnees(const cCapsule& small, const cCapsule& walker) {
  const float bottom = lowestPoint(walker);
  return highestPoint(small) <= bottom + KNEE_SHARE * (highestPoint(walker) - bottom);
}

// Distance between the axes of two capsules, the measure of how deep they overlap.
float axisGap(const cCapsule& a, const cCapsule& b) {
  cCapsule ua = a, ub = b;
  ua.update();
  ub.update();
  return std::sqrt(closestPointsSegments(ua, ub).distanceSq);
}

}  // namespace

bool cCollisionWorld::touchBodies(size_t i, const cCapsule& capsule) {
  const bool walker = (m_bodies[i].flags & cCollisionBody::FLAG_CHARACTER) != 0;
  // Bodies left out by the broad phase are those whose boxes miss the capsule's, which
  // bodiesOverlap turns down first anyway: the answers and events stay in array order.
  collectCandidates(capsule);
  for (const uint32_t j : m_candidates) {
    if (j == i || j >= m_bodies.size()) continue;
    cCollisionBody& other = m_bodies[j];
    if (!other.owner || !other.owner->controllerEnabled()) continue;
    if (other.flags & cCollisionBody::FLAG_IGNORED) continue;
    if (!bodiesOverlap(capsule, other.capsule)) continue;
    post(TOUCH_BODY, m_bodies[i].controller(), other.controller());
    // A knee-high thing on the ground (a bundle of herbs) is walked over, and stays there to be
    // picked up.
    if (walker && belowKnees(other.capsule, capsule)) continue;
    if (m_bodies[i].flags & cCollisionBody::FLAG_SOLID) other.cancelMove();
    // A body that already stands inside another (pushed there, or placed there) may always move
    // out of it; only going deeper is stopped.
    if (bodiesOverlap(m_bodies[i].capsule, other.capsule) &&
        axisGap(capsule, other.capsule) > axisGap(m_bodies[i].capsule, other.capsule))
      continue;
    if (other.flags & cCollisionBody::FLAG_SOLID) {
      m_bodies[i].cancelMove();
      return true;
    }
  }
  return false;
}

// A character found standing inside a solid body (the elder stepped into him, a cinematic put him
// there) is pushed out sideways a little every frame, along with whatever he asked for.
void cCollisionWorld::pushOutOfSolids(size_t i) {
  constexpr float PUSH_PER_FRAME = 0.05f;
  cCollisionBody& body = m_bodies[i];
  if (!body.owner || !body.owner->controllerEnabled()) return;
  cVector3 push;
  collectCandidates(body.capsule);
  for (const uint32_t j : m_candidates) {
    if (j == i || j >= m_bodies.size()) continue;
    const cCollisionBody& other = m_bodies[j];
    if (!(other.flags & cCollisionBody::FLAG_SOLID) || (other.flags & cCollisionBody::FLAG_IGNORED)) continue;
    if (!other.owner || !other.owner->controllerEnabled()) continue;
    if (belowKnees(other.capsule, body.capsule) || !bodiesOverlap(body.capsule, other.capsule)) continue;
    cCapsule a = body.capsule, b = other.capsule;
    a.update();
    b.update();
    const cClosestPoints closest = closestPointsSegments(a, b);
    cVector3 away = closest.onA - closest.onB;
    away.y = 0.0f;
    const float apart = cVector3::length(away);
    // Axes that meet give no side to go to: the way the other faces away from it will do.
    away = apart > 1e-4f ? away / apart : cVector3(1.0f, 0.0f, 0.0f);
    const float depth = a.radius + b.radius - std::sqrt(closest.distanceSq);
    push += away * std::fmin(std::fmax(depth, 0.0f), PUSH_PER_FRAME);
  }
  if (cVector3::dot(push, push) <= 0.0f) return;
  if (body.pending) {
    body.movement.start += push;
    body.movement.end += push;
  } else {
    body.requestMove(push, body.flags, body.snap);
  }
}

bool cCollisionWorld::sphereOverlapsLevel(const cSphere& sphere) {
  m_geometry.collectSphere(sphere, m_models);
  cBounds ball;
  ball.add(cVector3(sphere.x, sphere.y, sphere.z));
  ball.grow(sphere.radius + BOUNDS_MARGIN);
  for (const cModel* model : m_models) {
    for (const cMesh& mesh : model->meshes) {
      const size_t corners = static_cast<size_t>(mesh.faceCount()) * 3;
      const float* boxes = faceBoxes(mesh);
      for (size_t k = 0; k < corners; k += 3)
        if (triangleNear(boxes, k, ball) &&
            sphereOverlapsTriangle(sphere, mesh.vertices.data(), &mesh.faces[k]))
          return true;
    }
  }
  return false;
}
