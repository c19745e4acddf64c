#include "render/Octree.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "render/Frustum.h"
#include "render/Model.h"
#include "render/Renderer.h"

// The drawing side of the level octree: display lists made once the tree is read or built,
// and the per-frame walk that culls by the view frustum and draws what is left nearest first.

// The faces already handed to a display list, by everything that decides how they look, so
// that a face kept by several leaves is drawn by one of them only.
class cDrawnFaces {
 public:
  // True the first time a face is offered.
  bool firstTime(const cMesh& mesh, size_t face) {
    sKey key{};
    size_t w = 0;
    key.words[w++] = static_cast<uint32_t>(mesh.textureId);
    key.words[w++] = mesh.layers;
    key.words[w++] = static_cast<uint32_t>(mesh.colour[0] | (mesh.colour[1] << 8) | (mesh.colour[2] << 16));
    const bool withNormals = !mesh.normals.empty() && mesh.normals.size() >= mesh.vertices.size();
    for (size_t c = 0; c < 3; ++c) {
      const size_t corner = face * 3 + c;
      const uint32_t v = mesh.faces[corner];
      put(key, w, mesh.vertices[v].x);
      put(key, w, mesh.vertices[v].y);
      put(key, w, mesh.vertices[v].z);
      const cVector3 normal = withNormals ? mesh.normals[v] : cVector3();
      put(key, w, normal.x);
      put(key, w, normal.y);
      put(key, w, normal.z);
      const uint32_t t = corner < mesh.faceTexCoords.size() ? mesh.faceTexCoords[corner] : UINT32_MAX;
      const cTexCoord tc = t < mesh.texCoords.size() ? mesh.texCoords[t] : cTexCoord();
      put(key, w, tc.u);
      put(key, w, tc.v);
      const uint32_t l = corner < mesh.faceLayer2.size() ? mesh.faceLayer2[corner] : UINT32_MAX;
      const cLayer2Coord lc = l < mesh.layer2Coords.size() ? mesh.layer2Coords[l] : cLayer2Coord();
      put(key, w, lc.u);
      put(key, w, lc.v);
    }
    ++offered;
    const bool first = m_seen.insert(key).second;
    if (first) ++kept;
    return first;
  }
  size_t offered = 0, kept = 0;

 private:
  static constexpr size_t WORDS = 3 + 3 * 10;
  struct sKey {
    std::array<uint32_t, WORDS> words;
    bool operator==(const sKey& other) const { return words == other.words; }
  };
  struct sHash {
    size_t operator()(const sKey& key) const {
      uint64_t h = 1469598103934665603ull;
      for (const uint32_t word : key.words) h = (h ^ word) * 1099511628211ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  static void put(sKey& key, size_t& w, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    key.words[w++] = bits;
  }

  std::unordered_set<sKey, sHash> m_seen;
};

namespace {

void growBox(cVector3& lo, cVector3& hi, const cVector3& p) {
  lo = cVector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
  hi = cVector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
}

// The faces of a leaf mesh that no earlier leaf draws; the whole mesh when its face arrays do
// not line up (the immediate path then decides what to draw, as before).
cMesh firstDrawnFaces(const cMesh& mesh, cDrawnFaces& drawn) {
  cMesh kept = mesh;
  const bool texCoordsPerCorner = mesh.faceTexCoords.size() == mesh.faces.size();
  const bool layer2PerCorner = mesh.faceLayer2.size() == mesh.faces.size();
  const bool aligned = mesh.faces.size() % 3 == 0 && (mesh.faceTexCoords.empty() || texCoordsPerCorner) &&
                       (mesh.faceLayer2.empty() || layer2PerCorner) &&
                       std::all_of(mesh.faces.begin(), mesh.faces.end(), [&mesh](uint32_t v) { return v < mesh.vertices.size(); });
  if (!aligned) return kept;
  kept.faces.clear();
  kept.faceTexCoords.clear();
  kept.faceLayer2.clear();
  for (size_t f = 0; f < mesh.faces.size() / 3; ++f) {
    if (!drawn.firstTime(mesh, f)) continue;
    for (size_t c = f * 3; c < f * 3 + 3; ++c) {
      kept.faces.push_back(mesh.faces[c]);
      if (texCoordsPerCorner) kept.faceTexCoords.push_back(mesh.faceTexCoords[c]);
      if (layer2PerCorner) kept.faceLayer2.push_back(mesh.faceLayer2[c]);
    }
  }
  return kept;
}


bool haveWindow() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && cRenderer::instance()->hasWindow(); }

bool boxesTouch(const cOctreePiece& a, const cOctreePiece& b, float margin) {
  return a.lo.x <= b.hi.x + margin && b.lo.x <= a.hi.x + margin && a.lo.y <= b.hi.y + margin &&
         b.lo.y <= a.hi.y + margin && a.lo.z <= b.hi.z + margin && b.lo.z <= a.hi.z + margin;
}

// Where two meshes of a leaf meet, a pixel on their seam can lie at the same depth in both and
// shows the mesh drawn last. So that the seams look as they always did, a piece whose box
// touches one of an earlier mesh of its leaf is never drawn before it, however the pieces are
// sorted.
void orderTouchingPieces(std::vector<cOctreePiece>& pieces, const std::vector<size_t>& meshOf) {
  cVector3 lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
  for (const cOctreePiece& piece : pieces) {
    growBox(lo, hi, piece.lo);
    growBox(lo, hi, piece.hi);
  }
  const float margin = 1e-4f * std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1.0f});
  for (size_t later = 0; later < pieces.size(); ++later)
    for (size_t earlier = 0; earlier < later; ++earlier)
      if (meshOf[earlier] != meshOf[later] && boxesTouch(pieces[earlier], pieces[later], margin))
        pieces[later].drawnAfter.push_back(&pieces[earlier]);
}

}  // namespace

void cOctree::makeDisplayLists(cOctreeNode& node) {
  if (!haveWindow()) return;
  cDrawnFaces drawn;
  makeDisplayLists(node, drawn);
  m_drawBoxes = true;
}

void cOctree::makeDisplayLists(cOctreeNode& node, cDrawnFaces& drawn) {
  node.drawsSomething = false;
  node.drawMin = cVector3(INFINITY, INFINITY, INFINITY);
  node.drawMax = cVector3(-INFINITY, -INFINITY, -INFINITY);
  if (!node.internal) {
    if (!node.geometry) return;
    cModel firsts;
    for (const cMesh& mesh : node.geometry->meshes) {
      cMesh kept = firstDrawnFaces(mesh, drawn);
      if (kept.faces.empty()) continue;
      for (const uint32_t v : kept.faces)
        if (v < kept.vertices.size()) growBox(node.drawMin, node.drawMax, kept.vertices[v]);
      firsts.meshes.push_back(std::move(kept));
    }
    if (firsts.meshes.empty()) return;
    makePieces(node, firsts);
    node.drawsSomething = node.drawMin.x <= node.drawMax.x;
    return;
  }
  for (auto& child : node.children) {
    if (!child) continue;
    makeDisplayLists(*child, drawn);
    if (!child->drawsSomething) continue;
    growBox(node.drawMin, node.drawMax, child->drawMin);
    growBox(node.drawMin, node.drawMax, child->drawMax);
    node.drawsSomething = true;
  }
}

void cOctree::makePieces(cOctreeNode& node, const cModel& firsts) {
  // The pieces point at each other, so the vector is filled once and never grown afterwards.
  for (const cOctreePiece& piece : node.pieces) glDeleteLists(piece.list, 1);
  node.pieces.clear();
  node.pieces.reserve(firsts.meshes.size());
  std::vector<size_t> meshOf;
  for (size_t m = 0; m < firsts.meshes.size(); ++m) {
    cModel one;
    one.meshes.push_back(firsts.meshes[m]);
    cOctreePiece piece;
    piece.lo = cVector3(INFINITY, INFINITY, INFINITY);
    piece.hi = cVector3(-INFINITY, -INFINITY, -INFINITY);
    for (const uint32_t v : one.meshes[0].faces)
      if (v < one.meshes[0].vertices.size()) growBox(piece.lo, piece.hi, one.meshes[0].vertices[v]);
    if (piece.lo.x > piece.hi.x) continue;
    piece.centre = cVector3((piece.lo.x + piece.hi.x) / 2.0f, (piece.lo.y + piece.hi.y) / 2.0f,
                            (piece.lo.z + piece.hi.z) / 2.0f);
    piece.list = one.buildDisplayList();
    if (piece.list == 0) continue;
    node.pieces.push_back(piece);
    meshOf.push_back(m);
  }
  orderTouchingPieces(node.pieces, meshOf);
}

void cOctree::draw() {
  m_lastDrawn = 0;
  ++m_frame;
  m_visible.clear();
  if (m_root) collectVisible(*m_root, true);
  std::sort(m_visible.begin(), m_visible.end(),
            [](const std::pair<float, cOctreePiece*>& a, const std::pair<float, cOctreePiece*>& b) {
              return a.first < b.first;
            });
  for (const auto& entry : m_visible) drawPiece(*entry.second);
}

void cOctree::drawPiece(cOctreePiece& piece) {
  if (piece.drawnFrame == m_frame) return;
  piece.drawnFrame = m_frame;
  for (cOctreePiece* earlier : piece.drawnAfter)
    if (earlier->visibleFrame == m_frame) drawPiece(*earlier);
  glCallList(piece.list);
}

void cOctree::collectVisible(cOctreeNode& node, bool check) {
  if (m_drawBoxes && !node.drawsSomething) return;
  if (check) {
    const int r = m_drawBoxes ? m_frustum->testBox(node.drawMin, node.drawMax) : m_frustum->testCube(node.centre, node.size);
    if (r == cFrustum::CUBE_OUTSIDE) return;
    // Everything below a cube wholly inside the frustum is inside too.
    check = r != cFrustum::CUBE_INSIDE;
  }
  if (node.internal) {
    for (auto& child : node.children)
      if (child) collectVisible(*child, check);
    return;
  }
  const cVector3& eye = m_frustum->eye();
  for (cOctreePiece& piece : node.pieces) {
    if (check && m_frustum->testBox(piece.lo, piece.hi) == cFrustum::CUBE_OUTSIDE) continue;
    // By the centre of the piece's box: the nearest point of a wide piece of ground beneath
    // the eye is always close, whatever it hides.
    const cVector3 d(piece.centre.x - eye.x, piece.centre.y - eye.y, piece.centre.z - eye.z);
    piece.visibleFrame = m_frame;
    m_visible.emplace_back(d.x * d.x + d.y * d.y + d.z * d.z, &piece);
  }
  ++m_lastDrawn;
}
