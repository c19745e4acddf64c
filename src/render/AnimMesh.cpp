/*
 * Holds the geometry work of a mesh animated by whole frames of vertex positions: smooth normals,
 * shadow data, blending two frames, and drawing through GL client arrays. Normals and face planes
 * are computed ahead for the stored frames, which lie one after another in flat arrays. For a cel
 * shaded draw, the pose step must come first, as it fills the caller's position buffer and leaves
 * matching normals in the mesh. Shadow volumes do not use that buffer; they blend the corners of
 * silhouette edges straight from the stored frames.
 */
#include "render/AnimMesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <numeric>

#include "render/CharacterLight.h"
#include "render/GlExtensions.h"
#include "render/Mesh.h"
#include "render/ShadowScissor.h"

static_assert(sizeof(cVector3) == 3 * sizeof(float), "pose buffers go to GL as packed floats");

namespace {

cVector3 blend(const cVector3& a, const cVector3& b, float t) { return a + (b - a) * t; }

// A zero vector stays zero, where a division would spread NaN into normals and shades.
cVector3 normalizedOrZero(const cVector3& v) {
  const float len = cVector3::length(v);
  return len > 0.0f ? v / len : cVector3();
}

// Orders by x, then y, then z, which puts equal positions next to each other after sorting.
bool positionLess(const cVector3& a, const cVector3& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}
}  // namespace

int cAnimMesh::clampFrame(int frame) const {
  const int frames = frameCount();
  if (frame < 0 || frames == 0) return 0;
  return frame < frames ? frame : frames - 1;
}

// Each face adds its cross product, unnormalized, to the groups at its corners. Its length is
// twice the triangle's area, so large faces weigh more in the smoothed normal. The sums are
// normalized only at the end.
void cAnimMesh::computeFrameNormals(bool clockwise) {
  normals.assign(vertices.size(), cVector3());
  const int frames = frameCount();
  const int vpf = verticesPerFrame;
  const int faceTotal = faceCount();
  std::vector<int> order(vpf), group(vpf);
  std::vector<cVector3> groupSum;
  for (int k = 0; k < frames; ++k) {
    const cVector3* frame = vertices.data() + static_cast<size_t>(k) * vpf;
    // Vertices at one position are smoothed together: number the distinct positions first.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [frame](int a, int b) { return positionLess(frame[a], frame[b]); });
    int groups = 0;
    for (int i = 0; i < vpf; ++i) {
      // If vertices 0 and 2 share a position and vertex 1 sorts after them, the order is 0, 2, 1
      // and the groups are 0, 0, 1. Vertices doubled for separate texture coordinates thus get one
      // normal and show no seam.
      if (i > 0 && !(frame[order[i]] == frame[order[i - 1]])) ++groups;
      group[order[i]] = groups;
    }
    // groups is the highest number given out, not the count, hence the + 1.
    groupSum.assign(vpf > 0 ? groups + 1 : 0, cVector3());
    for (int f = 0; f < faceTotal; ++f) {
      const uint32_t* c = &faces[3 * f];
      const cVector3 ccw = cVector3::cross(frame[c[1]] - frame[c[0]], frame[c[2]] - frame[c[0]]);
      const cVector3 n = clockwise ? -ccw : ccw;
      const int g0 = group[c[0]], g1 = group[c[1]], g2 = group[c[2]];
      groupSum[g0] += n;
      if (g1 != g0) groupSum[g1] += n;
      if (g2 != g0 && g2 != g1) groupSum[g2] += n;
    }
    cVector3* out = normals.data() + static_cast<size_t>(k) * vpf;
    for (int v = 0; v < vpf; ++v) out[v] = normalizedOrZero(groupSum[group[v]]);
  }
}

void cAnimMesh::computeShadowData() {
  // Shadow volumes kept by the instances record this number, so raising it makes them extrude
  // again.
  ++shadowDataVersion;
  const int faceTotal = faceCount();
  // Neighbours come from frame 0, by the same grid search as the static meshes use.
  const size_t frame0 = std::min(vertices.size(), static_cast<size_t>(std::max(verticesPerFrame, 0)));
  edgeNeighbours = cMesh::edgeNeighboursOf(vertices.data(), frame0, faces);
  // faceTotal, one past the last face, marks an edge without a neighbour; slots not filled by the
  // search get the same mark.
  edgeNeighbours.resize(3 * static_cast<size_t>(faceTotal), static_cast<uint32_t>(faceTotal));

  const int frames = frameCount();
  facePlanes.assign(static_cast<size_t>(faceTotal) * frames, cPlane());
  for (int k = 0; k < frames; ++k) {
    const cVector3* frame = vertices.data() + static_cast<size_t>(k) * verticesPerFrame;
    for (int f = 0; f < faceTotal; ++f) {
      cPlane plane = cPlane::fromTriangle(frame, faces[3 * f], faces[3 * f + 1], faces[3 * f + 2]);
      plane.normalize();
      // Planes lie frame after frame: with 200 faces, face 5 of frame 2 is at 405.
      facePlanes[f + static_cast<size_t>(k) * faceTotal] = plane;
    }
  }
}

// poseBuffer must have room for verticesPerFrame positions. Vertices that cannot be read from both
// frames are not written and keep what the buffer held.
void cAnimMesh::pose(int frameA, int frameB, float t, cVector3* poseBuffer, bool withNormals) {
  const size_t a = static_cast<size_t>(clampFrame(frameA)) * verticesPerFrame;
  const size_t b = static_cast<size_t>(clampFrame(frameB)) * verticesPerFrame;
  const bool normalsToo = withNormals && normals.size() == vertices.size();
  if (normalsToo && m_currentNormals.size() != static_cast<size_t>(verticesPerFrame))
    m_currentNormals.assign(verticesPerFrame, cVector3());
  // Once per vertex rather than once per corner: a vertex serves several faces, and a vertex no
  // face uses is never drawn.
  const size_t last = std::max(a, b);
  const size_t perFrame = static_cast<size_t>(std::max(verticesPerFrame, 0));
  // The later frame sets the limit: with 100 vertices per frame and 250 stored, a frame starting
  // at 200 allows only 50.
  const size_t count = last < vertices.size() ? std::min(perFrame, vertices.size() - last) : 0;
  for (size_t v = 0; v < count; ++v) poseBuffer[v] = blend(vertices[a + v], vertices[b + v], t);
  // A mix of two unit normals is shorter than 1, so it is normalized again before it is used for
  // shading.
  if (normalsToo)
    for (size_t v = 0; v < count; ++v) m_currentNormals[v] = normalizedOrZero(blend(normals[a + v], normals[b + v], t));
}

// Sets no winding: the callers have already switched to clockwise and switch back afterwards.
void cAnimMesh::drawPlainArrays(const cVector3* poseBuffer) const {
  const bool tex = textured();
  if (tex) {
    glEnable(GL_TEXTURE_2D);
    characterLight::apply();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureId));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
  } else {
    glDisable(GL_TEXTURE_2D);
    characterLight::apply(colour);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, poseBuffer);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(faces.size()), GL_UNSIGNED_INT, faces.data());
  if (tex) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void cAnimMesh::drawPlain(const cVector3* poseBuffer) const {
  if (faces.empty()) return;
  // MD3 triangles wind clockwise.
  glFrontFace(GL_CW);
  drawPlainArrays(poseBuffer);
  glFrontFace(GL_CCW);
}

// The result is used as a coordinate into the ramp texture. A directional light is taken as it is,
// so it must have unit length for the shade to stay within 0 to 1; for a point light the direction
// is worked out and normalized per vertex.
void cAnimMesh::computeShade(const cVector3* poseBuffer, const cVector3& light, bool directional) {
  // Without normals of the right size, zero normals are used, and these give a shade of 0
  // throughout.
  if (m_currentNormals.size() != static_cast<size_t>(verticesPerFrame))
    m_currentNormals.assign(verticesPerFrame, cVector3());
  m_shade.resize(verticesPerFrame);
  for (int i = 0; i < verticesPerFrame; ++i) {
    const cVector3 towards = directional ? light : normalizedOrZero(light - poseBuffer[i]);
    const float s = cVector3::dot(m_currentNormals[i], towards);
    // Vertices turned away from the light share the ramp's start: -0.3 becomes 0.
    m_shade[i] = s < 0.0f ? 0.0f : s;
  }
}

void cAnimMesh::drawCelShaded(const cVector3* poseBuffer, const cVector3& light, bool directional,
                              unsigned rampTexture) {
  if (faces.empty()) return;
  computeShade(poseBuffer, light, directional);

  glFrontFace(GL_CW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, poseBuffer);
  glDisableClientState(GL_NORMAL_ARRAY);
  const GLsizei corners = static_cast<GLsizei>(faces.size());
  // The entry points are null when the driver does not offer multitexture.
  const bool multitexture = ext::glActiveTextureARB && ext::glClientActiveTextureARB;
  if (textured() && multitexture) {
    characterLight::apply();
    ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textureId));
    // GL keeps two selectors: the client one decides which unit glTexCoordPointer feeds, the other
    // which unit is enabled and bound. Both must move to unit 1, or the shades would replace the
    // texture coordinates of unit 0.
    ext::glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(1, GL_FLOAT, 0, m_shade.data());
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, rampTexture);
    glDrawElements(GL_TRIANGLES, corners, GL_UNSIGNED_INT, faces.data());
    // Unit 1 is cleared while it is still selected, then both selectors return to unit 0, which
    // the other draws here rely on.
    glDisable(GL_TEXTURE_1D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  } else if (textured()) {
    // Without a second texture unit the texture matters more than the bands.
    drawPlainArrays(poseBuffer);
  } else {
    // With both enabled on one unit, GL samples the 2D texture and ignores the 1D ramp.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, rampTexture);
    characterLight::apply(colour);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(1, GL_FLOAT, 0, m_shade.data());
    glDrawElements(GL_TRIANGLES, corners, GL_UNSIGNED_INT, faces.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_1D);
  }
  glFrontFace(GL_CCW);
}

// An edge belongs to the silhouette when its face is lit and the face across it is unlit or
// missing. Each such edge appends one quad, four corners, reaching away from the light; quads is
// not cleared here.
void cAnimMesh::extrudeSilhouette(int frameA, int frameB, float t, const cVector3& light, bool recompute,
                                  std::vector<cVector3>& quads) {
  const int faceTotal = faceCount();
  const int a = clampFrame(frameA);
  if (recompute) {
    if (edgeNeighbours.empty() || facePlanes.size() < static_cast<size_t>(faceTotal) * (a + 1)) return;
    faceLit.resize(faceTotal);
    for (int f = 0; f < faceTotal; ++f) {
      const cPlane& plane = facePlanes[f + static_cast<size_t>(a) * faceTotal];
      // A face counts as lit when the light is on the front of its plane or exactly in it. Only
      // the planes of frameA are asked, even when the corners are blended towards frameB.
      faceLit[f] = cVector3::dot(plane.normal, light) + plane.d >= 0.0f ? 1 : 0;
    }
  }
  // Without recompute, faceLit is what an earlier call left; if there was none, the sizes differ
  // and nothing is appended.
  if (faceLit.size() != static_cast<size_t>(faceTotal) || edgeNeighbours.size() != 3u * faceTotal) return;

  const size_t baseA = static_cast<size_t>(a) * verticesPerFrame;
  const size_t baseB = static_cast<size_t>(clampFrame(frameB)) * verticesPerFrame;
  const float k = cMesh::shadowExtrusion();
  for (int f = 0; f < faceTotal; ++f) {
    if (!faceLit[f]) continue;
    for (int e = 0; e < 3; ++e) {
      const uint32_t neighbour = edgeNeighbours[3 * f + e];
      // The mark must be tested first, since faceLit has no entry at faceTotal.
      if (neighbour != static_cast<uint32_t>(faceTotal) && faceLit[neighbour]) continue;
      const uint32_t v1 = faces[3 * f + e];
      // The edges run 0-1, 1-2 and 2-0; the remainder closes the triangle.
      const uint32_t v2 = faces[3 * f + (e + 1) % 3];
      const cVector3 e1 = blend(vertices[baseA + v1], vertices[baseB + v1], t);
      const cVector3 e2 = blend(vertices[baseA + v2], vertices[baseB + v2], t);
      quads.push_back(e2);
      quads.push_back(e1);
      // Far corners lie k times the distance from the light further on: with the light at height
      // 10, a corner at 4 and k = 2, the far one is at 4 + (4 - 10) * 2 = -8. Near e2, near e1,
      // far e1, far e2 go round the quad without crossing.
      quads.push_back(e1 + (e1 - light) * k);
      quads.push_back(e2 + (e2 - light) * k);
    }
  }
}

void cAnimMesh::drawShadowVolume(int frameA, int frameB, float t, const cVector3& light, bool recompute) {
  // The buffer is a member so that its memory is reused from draw to draw.
  m_volume.clear();
  extrudeSilhouette(frameA, frameB, t, light, recompute, m_volume);
  drawShadowQuads(m_volume);
}

void cAnimMesh::drawShadowQuads(const std::vector<cVector3>& quads) {
  if (quads.empty() || !shadowScissor::apply(quads.data(), quads.size())) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, quads.data());
  glDisableClientState(GL_NORMAL_ARRAY);
  // The count is in corners, not quads: three silhouette edges give 12.
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size()));
  glDisableClientState(GL_VERTEX_ARRAY);
}
