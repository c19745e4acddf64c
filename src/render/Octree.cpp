/*
 * Cuts a static model into nested cubes whose leaves hold compact copies of their faces, stores
 * such trees in files, and finds the leaves that a sphere, capsule or segment may touch. build()
 * passes lists of face indices down through buildNode(), which either splits a cube into eight or
 * turns it into a leaf; read() rebuilds the same nodes from a file. m_depth follows the recursion
 * in both, and m_leafCount grows with each leaf made. The collect functions share one tree walk
 * and return pointers to models the tree owns. dropOctree() runs the whole conversion from console
 * words.
 */
#include "render/Octree.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/LogMgr.h"
#include "math/CollisionPrimitives.h"
#include "render/ByteReader.h"
#include "render/ByteWriter.h"
#include "render/CpmRecords.h"
#include "render/Frustum.h"
#include "render/MaterialTable.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "render/TextureSource.h"

// Printed when dropOctree() gets a wrong number of words. The name between the bars is the
// optional second input, which makes seven words instead of six.
const char DROP_OCTREE_USAGE[] =
    "usage: dropoctree <input> |eInput| <output> <minFaces> <maxGenerations> <size> <triangle detection>";

namespace {

// Face copies a build may make, per face of the model (and at least the minimum): a level
// cut the usual way makes fewer than two.
constexpr size_t FACE_COPIES_PER_FACE = 32;
// The floor applies to models below 32,768 faces, where 32 copies per face come to less than
// 1,048,576.
constexpr size_t MIN_FACE_COPY_BUDGET = 1u << 20;

// No level needs this many generations; a file nested deeper is broken and would only exhaust
// the stack.
constexpr int MAX_READ_DEPTH = 64;
// A material's name length byte counts the terminating zero.
// materialIndex, three counts, layers, layer2Count.
constexpr uint64_t MESH_HEADER_BYTES = 4 * 4 + 1 + 4;

// Asked without creating the renderer: the converter and the tests build octrees with SDL's
// video never started.
bool haveWindow() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && cRenderer::instance()->hasWindow(); }

// ---- Leaf compaction ----

// Which array entries a run of faces uses, renumbered in their original order.
class cIndexRemap {
 public:
  // One map entry per element of the original array. The order of calls is newcomers() and use()
  // for each face, number() once, lookups with [], then reset() before the next run.
  explicit cIndexRemap(size_t size) : m_map(size, UNUSED) {}

  // How many of these corner indices the run does not use yet.
  size_t newcomers(const uint32_t* corners) const {
    // Counts without marking, so a face can still be refused. An index repeated within the face
    // counts once: unused corners 5, 5, 9 give 2.
    size_t n = 0;
    for (int k = 0; k < 3; ++k) {
      const bool repeat = (k > 0 && corners[k] == corners[0]) || (k > 1 && corners[k] == corners[1]);
      if (!repeat && m_map[corners[k]] == UNUSED) ++n;
    }
    return n;
  }
  void use(const uint32_t* corners) {
    for (int k = 0; k < 3; ++k) {
      if (m_map[corners[k]] == UNUSED) {
        // The mark keeps an index from entering m_used twice; its final number is given by
        // number().
        m_map[corners[k]] = USED;
        m_used.push_back(corners[k]);
      }
    }
  }
  size_t usedCount() const { return m_used.size(); }
  // Numbers the used entries in their original order; returns them in that order.
  const std::vector<uint32_t>& number() {
    // Used indices 9, 2, 5 are sorted to 2, 5, 9 and become 0, 1, 2. The returned list has the
    // same order, so arrays picked with it match the new numbers.
    std::sort(m_used.begin(), m_used.end());
    for (size_t i = 0; i < m_used.size(); ++i) m_map[m_used[i]] = static_cast<int64_t>(i);
    return m_used;
  }
  // Meaningful only after number(), and only for used indices: until then the entry is a negative
  // mark.
  uint32_t operator[](uint32_t original) const { return static_cast<uint32_t>(m_map[original]); }
  void reset() {
    // Clears just the entries the run touched, so many small runs over a large mesh do not each
    // pay for the whole map.
    for (uint32_t i : m_used) m_map[i] = UNUSED;
    m_used.clear();
  }

 private:
  // Both marks are negative and the map is 64 bits wide, so neither can be confused with a new
  // number.
  static constexpr int64_t UNUSED = -1;
  static constexpr int64_t USED = -2;
  std::vector<int64_t> m_map;
  std::vector<uint32_t> m_used;
};

// The indices are not checked here. They come from faces that build() has already tested against
// the mesh's arrays.
std::vector<cVector3> pick(const std::vector<cVector3>& source, const std::vector<uint32_t>& used) {
  std::vector<cVector3> out;
  out.reserve(used.size());
  for (uint32_t i : used) out.push_back(source[i]);
  return out;
}

std::vector<cTexCoord> pick(const std::vector<cTexCoord>& source, const std::vector<uint32_t>& used) {
  std::vector<cTexCoord> out;
  out.reserve(used.size());
  for (uint32_t i : used) out.push_back(source[i]);
  return out;
}

std::vector<cLayer2Coord> pick(const std::vector<cLayer2Coord>& source, const std::vector<uint32_t>& used) {
  std::vector<cLayer2Coord> out;
  out.reserve(used.size());
  for (uint32_t i : used) out.push_back(source[i]);
  return out;
}

// Coordinates are copied only when there are some and each face corner has an index to them; a
// shorter corner array would be read past its end.
bool cornersHaveCoords(const std::vector<uint32_t>& corners, size_t coordCount, const cMesh& mesh) {
  return coordCount > 0 && corners.size() >= mesh.faces.size();
}

// Copies the listed faces of a mesh with only the vertices and coordinates they use. A run that
// would need more than the 16-bit limit of entries goes on in another mesh.
void appendCompacted(const cMesh& source, const std::vector<uint32_t>& faceList, cModel& out) {
  const bool tex = cornersHaveCoords(source.faceTexCoords, source.texCoords.size(), source);
  const bool layer2 = cornersHaveCoords(source.faceLayer2, source.layer2Coords.size(), source);
  // Normals are looked up by vertex number, so they are carried over only when there is one for
  // each vertex.
  const bool normals = source.normals.size() == source.vertices.size();
  cIndexRemap vertexMap(source.vertices.size());
  cIndexRemap texMap(tex ? source.texCoords.size() : 0);
  cIndexRemap layer2Map(layer2 ? source.layer2Coords.size() : 0);
  const size_t limit = cOctree::MAX_LEAF_MESH_VERTICES;

  size_t begin = 0;
  // Each pass takes as many faces as fit and makes one mesh of them. When one entry short of the
  // limit, a face with one new vertex still fits and a face with two ends the run; that face then
  // opens the next mesh with empty maps.
  while (begin < faceList.size()) {
    size_t end = begin;
    for (; end < faceList.size(); ++end) {
      const size_t at = static_cast<size_t>(faceList[end]) * 3;
      // Vertices, texture coordinates and layer-2 coordinates are numbered separately, so each is
      // held to the limit on its own. The test comes before any use() call, so a refused face
      // leaves no marks in the maps.
      const bool full = vertexMap.usedCount() + vertexMap.newcomers(&source.faces[at]) > limit ||
                        (tex && texMap.usedCount() + texMap.newcomers(&source.faceTexCoords[at]) > limit) ||
                        (layer2 && layer2Map.usedCount() + layer2Map.newcomers(&source.faceLayer2[at]) > limit);
      if (full) break;
      vertexMap.use(&source.faces[at]);
      if (tex) texMap.use(&source.faceTexCoords[at]);
      if (layer2) layer2Map.use(&source.faceLayer2[at]);
    }

    cMesh mesh;
    for (int i = 0; i < 4; ++i) mesh.colour[i] = source.colour[i];
    mesh.textureId = source.textureId;
    mesh.layers = source.layers;
    // number() has to run before the face loop below looks up new indices. The reference stays
    // good until vertexMap.reset().
    const std::vector<uint32_t>& usedVertices = vertexMap.number();
    mesh.vertices = pick(source.vertices, usedVertices);
    if (normals) mesh.normals = pick(source.normals, usedVertices);
    if (tex) mesh.texCoords = pick(source.texCoords, texMap.number());
    if (layer2) mesh.layer2Coords = pick(source.layer2Coords, layer2Map.number());
    const size_t corners = (end - begin) * 3;
    mesh.faces.reserve(corners);
    if (!source.faceTexCoords.empty()) mesh.faceTexCoords.reserve(corners);
    if (!source.faceLayer2.empty()) mesh.faceLayer2.reserve(corners);
    for (size_t f = begin; f < end; ++f) {
      const size_t at = static_cast<size_t>(faceList[f]) * 3;
      for (size_t k = at; k < at + 3; ++k) {
        // With vertices 2, 5 and 9 in use, a face 9, 2, 5 is stored as 2, 0, 1.
        mesh.faces.push_back(vertexMap[source.faces[k]]);
        // Corner arrays without coordinates behind them keep their zeros.
        if (!source.faceTexCoords.empty()) mesh.faceTexCoords.push_back(tex ? texMap[source.faceTexCoords[k]] : 0);
        if (!source.faceLayer2.empty()) mesh.faceLayer2.push_back(layer2 ? layer2Map[source.faceLayer2[k]] : 0);
      }
    }
    out.meshes.push_back(std::move(mesh));
    // A vertex used by two runs is copied into both meshes, since each mesh needs a complete array
    // of its own.
    vertexMap.reset();
    texMap.reset();
    layer2Map.reset();
    begin = end;
  }
}

// Checks one face's three corners. Texture and layer-2 indices matter only where both the
// coordinates and a corner entry exist. The face must lie below the mesh's faceCount().
bool faceIndicesValid(const cMesh& mesh, size_t face) {
  const size_t at = face * 3;
  for (size_t k = at; k < at + 3; ++k) {
    if (mesh.faces[k] >= mesh.vertices.size()) return false;
    if (!mesh.texCoords.empty() && k < mesh.faceTexCoords.size() && mesh.faceTexCoords[k] >= mesh.texCoords.size())
      return false;
    if (!mesh.layer2Coords.empty() && k < mesh.faceLayer2.size() && mesh.faceLayer2[k] >= mesh.layer2Coords.size())
      return false;
  }
  return true;
}

// Visits leaves depth first in child order; a null node, such as an octant without faces, is
// passed over.
void forEachLeaf(const cOctreeNode* node, const std::function<void(const cOctreeNode&)>& visit) {
  if (!node) return;
  if (!node->internal) {
    visit(*node);
    return;
  }
  for (const auto& child : node->children) forEachLeaf(child.get(), visit);
}

}  // namespace

// Faces of the model that belong to a node, one index list per mesh of the model.
struct cOctree::cFaceSet {
  // Has the same length and order as the model's mesh list, so position m here always goes with
  // model.meshes[m].
  std::vector<std::vector<uint32_t>> perMesh;
};

// Display lists are freed only while a window exists: without one there is no GL context to make
// the calls in, as when the converter runs.
cOctreeNode::~cOctreeNode() {
  if (!haveWindow()) return;
  for (const cOctreePiece& piece : pieces) glDeleteLists(piece.list, 1);
}

cOctree::cOctree() : m_frustum(cFrustum::instance()) {}

cOctree::~cOctree() = default;

void cOctree::clear() {
  // Destroys the nodes and with them the leaf models, so pointers handed out by earlier collect
  // calls become invalid.
  m_root.reset();
  // A rebuilt or reloaded tree counts its own leaves only.
  m_leafCount = 0;
  m_lastDrawn = 0;
  m_lastTrace = 0;
  m_drawBoxes = false;
}

// The bits of the child number choose the side: 1 for z, 2 for x, 4 for y, and a set bit means the
// lower half. For a cube of size 8 at the origin, child 5 has its centre at (2, -2, -2).
cVector3 cOctree::childCentre(const cVector3& centre, float size, int child) {
  const float q = size / 4.0f;
  return cVector3(centre.x + ((child & 2) ? -q : q), centre.y + ((child & 4) ? -q : q),
                  centre.z + ((child & 1) ? -q : q));
}

// Uses the same bits as childCentre(). The dividing planes belong to both sides, so a point at the
// centre is held by all eight children. The cube's outer faces are not tested.
bool cOctree::childHoldsPoint(int child, const cVector3& centre, const cVector3& p) {
  const bool x = (child & 2) ? p.x <= centre.x : p.x >= centre.x;
  const bool y = (child & 4) ? p.y <= centre.y : p.y >= centre.y;
  const bool z = (child & 1) ? p.z <= centre.z : p.z >= centre.z;
  return x && y && z;
}

int cOctree::build(const cModel& model, int minFaces, int maxGenerations, bool triangleDetection) {
  // Tested before clear(), so a refused call leaves the present tree as it was.
  if (maxGenerations < 0 || maxGenerations > MAX_GENERATIONS || minFaces < 0) {
    cLogMgr::instance()->error("Octree: %d generations and %d faces per cube cannot be built (generations 0 to %d)",
                               maxGenerations, minFaces, MAX_GENERATIONS);
    return -1;
  }
  if (model.meshes.empty()) return 0;
  clear();
  m_minFaces = minFaces;
  m_maxGenerations = maxGenerations;
  m_triangleDetection = triangleDetection;

  cFaceSet all;
  all.perMesh.resize(model.meshes.size());
  int faceCount = 0;
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const cMesh& mesh = model.meshes[m];
    for (size_t f = 0; f < static_cast<size_t>(mesh.faceCount()); ++f) {
      // A face naming entries the mesh does not have would be read from beyond its arrays.
      if (!faceIndicesValid(mesh, f)) continue;
      all.perMesh[m].push_back(static_cast<uint32_t>(f));
      ++faceCount;
    }
  }
  if (faceCount != model.faceTotal())
    cLogMgr::instance()->error("Octree: %d faces with indices out of range left out", model.faceTotal() - faceCount);

  m_drawBoxes = false;
  m_depth = 0;
  // The root's own list counts as the first set of copies, and splitNode() adds the children's
  // shares to it.
  m_faceCopies = static_cast<size_t>(faceCount);
  m_faceCopyBudget = std::max(FACE_COPIES_PER_FACE * static_cast<size_t>(faceCount), MIN_FACE_COPY_BUDGET);
  m_budgetReported = false;
  m_root.reset(new cOctreeNode(this));
  // Half the side is the largest absolute coordinate, and no vertex is farther than that from the
  // middle of the bounds. With x from -4 to 10 the extent is 10, the centre 3 and the side 20, so
  // the cube runs from -7 to 13.
  buildNode(*m_root, model, all, faceCount, model.boundsCentre(), 2.0f * model.maxExtent());
  makeDisplayLists(*m_root);
  return 0;
}

void cOctree::buildNode(cOctreeNode& node, const cModel& model, const cFaceSet& faces, int faceCount,
                        const cVector3& centre, float size) {
  node.centre = centre;
  node.size = size;
  node.faceCount = faceCount;
  // With m_minFaces at 10, a cube of 10 faces stays whole and one of 11 is cut. The root is at
  // depth 0, so a limit of 1 allows the root and one level of children.
  bool split = faceCount > m_minFaces && m_depth < m_maxGenerations;
  // A split copies every face into each child it touches: at most eight copies of each.
  if (split && m_faceCopies + 8u * static_cast<size_t>(faceCount) > m_faceCopyBudget) {
    // Logged once per build, since many cubes can run into the budget.
    if (!m_budgetReported)
      cLogMgr::instance()->error("Octree: faces shared by many cubes; cubes of %d faces and more left unsplit", faceCount);
    m_budgetReported = true;
    // The cube becomes a leaf with its complete face list, so no face is lost; the tree is only
    // coarser there.
    split = false;
  }
  if (split) {
    splitNode(node, model, faces);
  } else {
    makeLeaf(node, model, faces, faceCount);
  }
}

// Works in two passes: the first sorts the faces into eight shares, the second builds a child for
// each share that has faces. A face that belongs to several octants goes into each of them.
void cOctree::splitNode(cOctreeNode& node, const cModel& model, const cFaceSet& faces) {
  node.internal = true;
  // Every child's share is counted against the budget before any child is cut further.
  cFaceSet shares[cOctreeNode::CHILDREN];
  int counts[cOctreeNode::CHILDREN] = {};
  for (int child = 0; child < cOctreeNode::CHILDREN; ++child) {
    const cVector3 centre = childCentre(node.centre, node.size, child);
    // A child's side is half the node's, so half a child's side is a quarter: a node of size 16
    // has children of size 8 and a half size of 4.
    const float halfSize = node.size / 4.0f;
    cFaceSet& mine = shares[child];
    mine.perMesh.resize(faces.perMesh.size());
    for (size_t m = 0; m < faces.perMesh.size(); ++m) {
      const cMesh& mesh = model.meshes[m];
      for (uint32_t f : faces.perMesh[m]) {
        const cVector3& a = mesh.vertices[mesh.faces[3 * f]];
        const cVector3& b = mesh.vertices[mesh.faces[3 * f + 1]];
        const cVector3& c = mesh.vertices[mesh.faces[3 * f + 2]];
        // The overlap test also finds octants that a large triangle crosses without having a
        // corner in them. The other test looks at the three corners only, which is cheaper and
        // makes fewer copies.
        const bool belongs = m_triangleDetection
                                 ? triangleOverlapsBox(centre, halfSize, a, b, c)
                                 : childHoldsPoint(child, node.centre, a) || childHoldsPoint(child, node.centre, b) ||
                                       childHoldsPoint(child, node.centre, c);
        if (!belongs) continue;
        mine.perMesh[m].push_back(f);
        ++counts[child];
      }
    }
    m_faceCopies += static_cast<size_t>(counts[child]);
  }
  for (int child = 0; child < cOctreeNode::CHILDREN; ++child) {
    // An octant without faces stays a null pointer, which the code walking the tree has to expect.
    if (counts[child] == 0) continue;
    node.children[child].reset(new cOctreeNode(this));
    // Raised just for the recursive call, so m_depth is the depth of the node being built and is
    // back at its old value for the next child.
    ++m_depth;
    buildNode(*node.children[child], model, shares[child], counts[child], childCentre(node.centre, node.size, child),
              node.size / 2.0f);
    --m_depth;
    // The finished child's list is released before the next child is built, which keeps memory
    // down on deep trees.
    shares[child] = cFaceSet();
  }
}

// Gives the leaf its own model, with at least one mesh for each source mesh that has faces here.
// The leaf no longer needs the source model afterwards.
void cOctree::makeLeaf(cOctreeNode& node, const cModel& model, const cFaceSet& faces, int faceCount) {
  node.internal = false;
  node.faceCount = faceCount;
  node.geometry.reset(new cModel());
  for (size_t m = 0; m < faces.perMesh.size(); ++m) {
    if (!faces.perMesh[m].empty()) appendCompacted(model.meshes[m], faces.perMesh[m], *node.geometry);
  }
  ++m_leafCount;
}

void cOctree::statistics(char* buffer, size_t size) const {
  snprintf(buffer, size, "Total Nodes: %d, last drawn: %d Last Trace: %d", m_leafCount, m_lastDrawn, m_lastTrace);
}

// ---- File ----

void cOctree::writeNode(const cOctreeNode* node, cByteWriter& out, const cMaterialTable& table) const {
  // A missing child and a leaf without geometry are both written as an empty record. An internal
  // node thus always writes one record per child slot, and readNode() needs no child count.
  if (!node || (!node->internal && !node->geometry)) {
    out.u32(RECORD_EMPTY);
    return;
  }
  out.u32(node->internal ? RECORD_INTERNAL : RECORD_LEAF);
  out.f32(node->centre.x);
  out.f32(node->centre.y);
  out.f32(node->centre.z);
  out.f32(node->size);
  if (node->internal) {
    // Children follow their parent directly, depth first and in slot order, since the slot number
    // is what says which octant a child fills.
    for (const auto& child : node->children) writeNode(child.get(), out, table);
    return;
  }
  out.u32(static_cast<uint32_t>(node->faceCount));
  out.u32(static_cast<uint32_t>(node->geometry->meshes.size()));
  for (const cMesh& mesh : node->geometry->meshes) writeCpmMesh(out, mesh, table.find(mesh));
}

void cOctree::write(cByteWriter& out, const cMaterialTable& table) const { writeNode(m_root.get(), out, table); }

// The caller has already read the type word, so an empty child never costs a node. Returns false
// at the first bad or missing value and leaves the message to read().
bool cOctree::readNode(cOctreeNode& node, uint32_t type, cByteReader& in, const cMaterialTable& table) {
  if (type != RECORD_INTERNAL && type != RECORD_LEAF) return false;
  if (!in.f32(node.centre.x) || !in.f32(node.centre.y) || !in.f32(node.centre.z) || !in.f32(node.size)) return false;
  if (type == RECORD_INTERNAL) {
    node.internal = true;
    // Each nested record is a recursive call, so the file's depth has to be limited before going
    // further down.
    if (m_depth >= MAX_READ_DEPTH) return false;
    for (auto& child : node.children) {
      uint32_t childType;
      if (!in.u32(childType)) return false;
      if (childType == RECORD_EMPTY) continue;
      child.reset(new cOctreeNode(this));
      ++m_depth;
      const bool ok = readNode(*child, childType, in, table);
      --m_depth;
      if (!ok) return false;
    }
    return true;
  }
  uint32_t faceCount, meshCount;
  // The mesh count is checked against the smallest possible size of that many mesh records, so a
  // damaged count is caught before the loop starts.
  if (!in.u32(faceCount) || !in.u32(meshCount) || !in.fits(meshCount, MESH_HEADER_BYTES)) return false;
  node.faceCount = static_cast<int>(faceCount);
  node.geometry.reset(new cModel());
  ++m_leafCount;
  for (uint32_t i = 0; i < meshCount; ++i) {
    cMesh mesh;
    if (!readCpmMesh(in, table, mesh)) return false;
    node.geometry->meshes.push_back(std::move(mesh));
  }
  return true;
}

// With drawable false the material table is not resolved and no display lists are made, so meshes
// keep texture id -1 and a tree can be read without a window. The present tree is dropped only
// once the material table has been read.
int cOctree::read(cByteReader& in, cMaterialTable& table, const char* fileName, bool drawable) {
  if (!readCpmMaterials(in, table)) {
    cLogMgr::instance()->error("Octree file %s is corrupt: its material table is cut short", fileName);
    return -1;
  }
  // Has to come before the nodes are read, because each mesh copies its texture id from the table.
  if (drawable) table.resolve(*cTextureSource::current());
  clear();
  uint32_t type;
  if (!in.u32(type)) {
    cLogMgr::instance()->error("Octree file %s is corrupt: it has no root node", fileName);
    return -1;
  }
  // A file may hold just an empty record: a valid tree without nodes, for which each query returns
  // nothing.
  if (type == RECORD_EMPTY) return 0;
  m_drawBoxes = false;
  m_root.reset(new cOctreeNode(this));
  m_depth = 0;
  const bool ok = readNode(*m_root, type, in, table);
  m_depth = 0;
  if (drawable) makeDisplayLists(*m_root);
  if (!ok) {
    // The reader's own state tells the two cases apart: still good means that a value was refused,
    // otherwise the bytes ran out.
    if (in.ok()) {
      cLogMgr::instance()->error("Octree file %s is corrupt: a node record is of an unknown type or out of range",
                                 fileName);
    } else {
      cLogMgr::instance()->error("Octree file %s is corrupt: it ends inside a node record", fileName);
    }
    return -1;
  }
  return 0;
}

int cOctree::save(const char* fileName) const {
  cMaterialTable table;
  // Gathers the materials of all leaves first, because mesh records refer to them by index and the
  // table stands before the nodes in the file.
  forEachLeaf(m_root.get(), [&table](const cOctreeNode& leaf) {
    if (leaf.geometry) table.build(*leaf.geometry, *cTextureSource::current());
  });
  cByteWriter out;
  // The third argument appears only in the log message about names that are too long.
  writeCpmMaterials(out, table, "the level octree");
  write(out, table);
  if (!out.save(fileName)) {
    cLogMgr::instance()->error("Failed to write octree file %s", fileName);
    return -1;
  }
  return 0;
}

int cOctree::load(const char* fileName, bool drawable) {
  std::vector<uint8_t> bytes;
  if (!cByteReader::readFile(fileName, bytes)) {
    // An unreadable file still empties the tree, so the old level is not left in place after a
    // failed load.
    clear();
    cLogMgr::instance()->error("Failed to load octree file %s", fileName);
    return -1;
  }
  cByteReader in(bytes);
  cMaterialTable table;
  return read(in, table, fileName, drawable);
}

// ---- Queries ----

bool cOctree::sphereTouchesCube(const cSphere& sphere, const cVector3& centre, float size) {
  // Tests the sphere's centre against the cube grown by the radius on each side: size 10 and
  // radius 2 give a reach of 7. Near a cube's corner this also accepts spheres that just miss it,
  // which costs an extra leaf. An exact touch at 7 does not count.
  const float reach = size / 2.0f + sphere.radius;
  return std::fabs(sphere.x - centre.x) < reach && std::fabs(sphere.y - centre.y) < reach &&
         std::fabs(sphere.z - centre.z) < reach;
}

bool cOctree::capsuleTouchesCube(const cCapsule& capsule, const cVector3& centre, float size) {
  // Takes the point of the capsule's axis nearest to the cube's centre and tests it like a sphere,
  // with one and a half times the radius as a margin. Radius 2 and size 10 give a reach of 8.
  // Direction and length must be current, which collectCapsules() sees to with update().
  const cVector3 p = closestPointOnSegment(centre, capsule.end, capsule.direction, capsule.length);
  const float reach = 1.5f * capsule.radius + size / 2.0f;
  return std::fabs(p.x - centre.x) < reach && std::fabs(p.y - centre.y) < reach && std::fabs(p.z - centre.z) < reach;
}

bool cOctree::segmentTouchesCube(const cSegment& segment, const cVector3& centre, float size) {
  // A separating-axis test on the segment's midpoint t and half length e. A segment along x from
  // -12 to -2 has t.x = -7 and e = 5; against a cube of size 4 at the origin, 7 is not above 5 +
  // 2, so the touch counts.
  const float e = segment.length / 2.0f;
  const cVector3& d = segment.direction;
  const cVector3 t = segment.end + d * e - centre;
  const float h = size / 2.0f;
  if (std::fabs(t.x) > std::fabs(d.x) * e + h) return false;
  if (std::fabs(t.y) > std::fabs(d.y) * e + h) return false;
  if (std::fabs(t.z) > std::fabs(d.z) * e + h) return false;
  // The last three tests use the cross products of the direction with the cube's axes. They rule
  // out slanting segments that pass by an edge although their extents overlap the cube's on all
  // three axes.
  if (std::fabs(t.y * d.z - t.z * d.y) > (std::fabs(d.z) + std::fabs(d.y)) * h) return false;
  if (std::fabs(t.z * d.x - t.x * d.z) > (std::fabs(d.x) + std::fabs(d.z)) * h) return false;
  if (std::fabs(t.x * d.y - t.y * d.x) > (std::fabs(d.y) + std::fabs(d.x)) * h) return false;
  return true;
}

void cOctree::collectNode(const cOctreeNode& node, const tCubeTest& touches, cModelList& out) {
  // A cube that is not touched ends the walk for everything below it, which is where the tree
  // saves work.
  if (!touches(node.centre, node.size)) return;
  if (!node.internal) {
    if (node.geometry) {
      // The pointer is borrowed: the node keeps the model, and it lasts until the tree is cleared,
      // rebuilt or reloaded.
      out.push_back(node.geometry.get());
      ++m_lastTrace;
    }
    return;
  }
  for (const auto& child : node.children)
    if (child) collectNode(*child, touches, out);
}

// Starts each query with an empty list and a zero count, so results do not add up between calls. A
// face shared by several cubes is present in each of their models, so callers may meet it more
// than once.
void cOctree::collect(const tCubeTest& touches, cModelList& out) {
  out.clear();
  m_lastTrace = 0;
  if (m_root) collectNode(*m_root, touches, out);
}

void cOctree::collectSphere(const cSphere& sphere, cModelList& out) {
  collect([&sphere](const cVector3& c, float s) { return sphereTouchesCube(sphere, c, s); }, out);
}

void cOctree::collectSphereMove(const cSphere& from, const cSphere& to, cModelList& out) {
  // Both positions are tested in a single walk, so a leaf touched by both is listed once.
  collect([&](const cVector3& c, float s) { return sphereTouchesCube(from, c, s) || sphereTouchesCube(to, c, s); },
          out);
}

void cOctree::collectSpheres(const cSphere* spheres, int count, cModelList& out) {
  collect(
      [spheres, count](const cVector3& c, float s) {
        // The first sphere that touches settles the cube; with a count of 0 nothing is collected.
        for (int i = 0; i < count; ++i)
          if (sphereTouchesCube(spheres[i], c, s)) return true;
        return false;
      },
      out);
}

void cOctree::collectCapsule(const cCapsule& capsule, cModelList& out) { collectCapsules(&capsule, 1, out); }

void cOctree::collectCapsules(const cCapsule* capsules, int count, cModelList& out) {
  // update() changes a capsule and the caller's are const, so it works on copies. A negative count
  // is taken as 0, since it would give the vector a reversed range.
  std::vector<cCapsule> updated(capsules, capsules + std::max(count, 0));
  for (cCapsule& c : updated) c.update();
  collect(
      [&updated](const cVector3& c, float s) {
        for (const cCapsule& capsule : updated)
          if (capsuleTouchesCube(capsule, c, s)) return true;
        return false;
      },
      out);
}

void cOctree::collectCapsulesFrom(const float* entries, const float* directions, int count, cModelList& out) {
  std::vector<cCapsule> capsules;
  for (int i = 0; i < count; ++i) {
    // Entries are eight floats apart and directions four, so capsule 1 starts at entries[8] and
    // directions[4]. The first three floats are a position and an offset to the segment's other
    // end; the entry's fourth float is doubled for the constructor.
    const float* e = entries + 8 * i;
    const float* d = directions + 4 * i;
    const cVector3 position(e[0], e[1], e[2]);
    cCapsule c(cSegment(position, position + cVector3(d[0], d[1], d[2])), 2.0f * e[3]);
    capsules.push_back(c);
  }
  collectCapsules(capsules.data(), count, out);
}

void cOctree::collectSegment(const cSegment& segment, cModelList& out) {
  // Brought up to date on a copy, because segmentTouchesCube() reads the direction and length.
  cSegment s = segment;
  s.update();
  collect([&s](const cVector3& c, float size) { return segmentTouchesCube(s, c, size); }, out);
}

// ---- The level converter ----

namespace {

// No level is drawn a million times its modelled size; past this the coordinates lose all
// precision, and at infinity they stop being numbers.
constexpr float MAX_DROP_SCALE = 1.0e6f;

// A whole number from a console word, held to the range of an int (atoi's overflow is undefined).
int clampedInt(const std::string& word) {
  // strtol stops at the first character that is not part of the number, so a word without digits
  // gives 0. "3000000000" is held to 2147483647.
  const long value = std::strtol(word.c_str(), nullptr, 10);
  return static_cast<int>(std::min<long>(std::max<long>(value, INT_MIN), INT_MAX));
}

void printf1(const std::function<void(const char*)>& print, const char* format, const char* value) {
  char line[5000];
  // snprintf cuts text that does not fit the buffer, so a very long path is shortened in the
  // message.
  snprintf(line, sizeof line, format, value);
  print(line);
}

}  // namespace

// Loads one or two models, scales them, builds the tree and saves it. Returns 0 on success and -1
// on any failure that stops the conversion.
int dropOctree(const std::vector<std::string>& p, const std::function<void(const char*)>& print) {
  const size_t n = p.size();
  if (n != 6 && n != 7) {
    print(DROP_OCTREE_USAGE);
    return -1;
  }
  const std::string& input = p[0];
  // The words after the inputs are counted from the end, so they are found whether or not a second
  // input is given: the output is p[1] of six words and p[2] of seven.
  const std::string& output = p[n - 5];
  const int minFaces = clampedInt(p[n - 4]);
  const int maxGenerations = clampedInt(p[n - 3]);
  const float size = static_cast<float>(std::atof(p[n - 2].c_str()));
  const int triangleDetection = clampedInt(p[n - 1]);
  if (input.size() < 4 || output.size() < 4 || minFaces < 10 || maxGenerations < 1) {
    print("Invalid parameters");
    return -1;
  }
  // Written as !(size > 0) so that NaN is refused as well. A word that is not a number reads as 0
  // and fails here too.
  if (maxGenerations > cOctree::MAX_GENERATIONS || !(size > 0.0f) || !std::isfinite(size) || size > MAX_DROP_SCALE) {
    print("Invalid parameters");
    char range[200];
    snprintf(range, sizeof range, "minFaces at least 10, maxGenerations 1 to %d, size above 0 and at most %g",
             cOctree::MAX_GENERATIONS, static_cast<double>(MAX_DROP_SCALE));
    print(range);
    return -1;
  }
  cModel model;
  // Loaded without post-processing, so normals are not computed here; the leaves get whatever
  // normals the input brought along.
  if (model.load(input.c_str(), false) < 0) {
    printf1(print, "Could not find file \"%s\"", input.c_str());
    return -1;
  }
  model.scaleBy(size);
  if (n == 7) {
    cModel extra;
    // The second input is optional in effect too: if it cannot be loaded, the conversion goes on
    // with the first model alone.
    if (extra.load(p[1].c_str(), false) >= 0) {
      // Scaled by the same factor as the first model, so that both keep their sizes and places
      // relative to each other.
      extra.scaleBy(size);
      for (const cMesh& mesh : extra.meshes) model.addMesh(mesh);
    }
  }
  cOctree octree;
  if (octree.build(model, minFaces, maxGenerations, triangleDetection != 0) != 0) return -1;
  if (octree.save(output.c_str()) < 0) return -1;
  printf1(print, "Octree saved to file %s", output.c_str());
  return 0;
}
