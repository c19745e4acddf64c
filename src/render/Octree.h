#ifndef MORROWGLEAM_RENDER_OCTREE_H
#define MORROWGLEAM_RENDER_OCTREE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "math/Geometry.h"
#include "math/Vector3.h"
#include "render/Model.h"

class cByteReader;
class cByteWriter;
class cFrustum;
class cMaterialTable;
class cOctree;
class cDrawnFaces;

// Leaf models handed out by the queries; the tree owns them until it is rebuilt, reloaded or
// cleared. A leaf is visited once per query, so no model is listed twice.
typedef std::vector<const cModel*> cModelList;

// One mesh of a leaf's drawing: its display list and the box round the faces it draws. Pieces
// of all visible leaves are drawn nearest first, so that the depth test rejects hidden
// surfaces before they are shaded.
struct cOctreePiece {
  unsigned list = 0;
  cVector3 lo, hi, centre;
  // Pieces of the same leaf that this one must follow when both are drawn (see OctreeDraw).
  std::vector<cOctreePiece*> drawnAfter;
  // The draw that last found it visible and the one that last drew it.
  uint32_t visibleFrame = 0;
  uint32_t drawnFrame = 0;
};

// One cube of the tree. Child index bits pick the half of the parent cube: bit 0 the smaller z,
// bit 1 the smaller x, bit 2 the smaller y.
struct cOctreeNode {
  static constexpr int CHILDREN = 8;

  bool internal = false;
  float size = 0.0f;
  int faceCount = 0;
  cVector3 centre;
  std::unique_ptr<cModel> geometry;
  std::unique_ptr<cOctreeNode> children[CHILDREN];
  cOctree* owner = nullptr;
  // A leaf read or built with a window open draws through one piece per mesh.
  std::vector<cOctreePiece> pieces;
  // Box round the faces this node's lists draw (a face kept by several leaves is drawn by the
  // first of them only); drawing culls by it. Empty while nothing is drawn below the node.
  cVector3 drawMin, drawMax;
  bool drawsSomething = false;

  explicit cOctreeNode(cOctree* tree) : owner(tree) {}
  ~cOctreeNode();
  cOctreeNode(const cOctreeNode&) = delete;
  cOctreeNode& operator=(const cOctreeNode&) = delete;
};

// The static geometry of a level cut into cubes: drawn mesh by mesh from display lists with
// frustum culling, and asked by the collision code which leaves lie near a shape.
class cOctree {
 public:
  static constexpr int DEFAULT_MAX_GENERATIONS = 4;
  static constexpr int DEFAULT_MIN_FACES = 450;
  // Leaf meshes are renumbered into 16-bit indices.
  static constexpr size_t MAX_LEAF_MESH_VERTICES = 65535;

  // Node record types of the file.
  static constexpr uint32_t RECORD_INTERNAL = 0;
  static constexpr uint32_t RECORD_LEAF = 1;
  static constexpr uint32_t RECORD_EMPTY = 2;

  cOctree();
  ~cOctree();
  cOctree(const cOctree&) = delete;
  cOctree& operator=(const cOctree&) = delete;

  // A cube of a level split this often is far below any face; a deeper tree could not be read
  // back either.
  static constexpr int MAX_GENERATIONS = 12;
  // Replaces the tree with one cut from the model: 0, or -1 with a log row and the tree
  // unchanged when maxGenerations lies outside 0 to MAX_GENERATIONS or minFaces is negative.
  // A model without meshes changes nothing. Faces shared by several cubes are copied into each;
  // once the copies would pass a budget set by the model's size, cubes are no longer split.
  int build(const cModel& model, int minFaces, int maxGenerations, bool triangleDetection);
  // Face copies the last build made, over all its cubes.
  size_t builtFaceCopies() const { return m_faceCopies; }
  // The visible leaves, their pieces nearest the eye first.
  void draw();
  void clear();
  // Pieces the last draw called.
  int lastPieces() const { return static_cast<int>(m_visible.size()); }

  // Node records only: the caller writes the material table first.
  void write(cByteWriter& out, const cMaterialTable& table) const;
  // Material table, then the node records. With drawable set the table's textures are loaded and
  // every leaf mesh gets its display list; the collision tree needs neither. 0, or -1 with a log row
  // for a record that is unknown or cut short (the tree keeps what was read before it).
  int read(cByteReader& in, cMaterialTable& table, const char* fileName, bool drawable = true);
  // A whole octree file: the material table of every leaf mesh followed by the node records.
  int save(const char* fileName) const;
  int load(const char* fileName, bool drawable = true);

  // "Total Nodes: %d, last drawn: %d Last Trace: %d"
  void statistics(char* buffer, size_t size) const;

  void collectSphere(const cSphere& sphere, cModelList& out);
  void collectSphereMove(const cSphere& from, const cSphere& to, cModelList& out);
  void collectSpheres(const cSphere* spheres, int count, cModelList& out);
  void collectCapsule(const cCapsule& capsule, cModelList& out);
  void collectCapsules(const cCapsule* capsules, int count, cModelList& out);
  // Eight floats per entry, the first three the position and the fourth the radius; four floats
  // per direction. Each entry becomes a capsule from the position along the direction with twice
  // the radius.
  void collectCapsulesFrom(const float* entries, const float* directions, int count, cModelList& out);
  void collectSegment(const cSegment& segment, cModelList& out);

  // Strict query tests of one node cube.
  static bool sphereTouchesCube(const cSphere& sphere, const cVector3& centre, float size);
  // The capsule is read updated.
  static bool capsuleTouchesCube(const cCapsule& capsule, const cVector3& centre, float size);
  // Equality counts as touching.
  static bool segmentTouchesCube(const cSegment& segment, const cVector3& centre, float size);

  static cVector3 childCentre(const cVector3& centre, float size, int child);
  // Corner rule of the split: inclusive on every dividing plane.
  static bool childHoldsPoint(int child, const cVector3& centre, const cVector3& point);

  const cOctreeNode* root() const { return m_root.get(); }
  int leafCount() const { return m_leafCount; }
  int lastDrawn() const { return m_lastDrawn; }
  int lastTrace() const { return m_lastTrace; }
  int maxGenerations() const { return m_maxGenerations; }
  int minFaces() const { return m_minFaces; }
  bool triangleDetection() const { return m_triangleDetection; }
  void setFrustum(cFrustum* frustum) { m_frustum = frustum; }

 private:
  struct cFaceSet;

  void buildNode(cOctreeNode& node, const cModel& model, const cFaceSet& faces, int faceCount, const cVector3& centre,
                 float size);
  void splitNode(cOctreeNode& node, const cModel& model, const cFaceSet& faces);
  void makeLeaf(cOctreeNode& node, const cModel& model, const cFaceSet& faces, int faceCount);
  void makeDisplayLists(cOctreeNode& node);
  void makeDisplayLists(cOctreeNode& node, cDrawnFaces& drawn);
  void makePieces(cOctreeNode& node, const cModel& firsts);
  void collectVisible(cOctreeNode& node, bool check);
  void drawPiece(cOctreePiece& piece);
  bool readNode(cOctreeNode& node, uint32_t type, cByteReader& in, const cMaterialTable& table);
  void writeNode(const cOctreeNode* node, cByteWriter& out, const cMaterialTable& table) const;

  typedef std::function<bool(const cVector3& centre, float size)> tCubeTest;
  void collect(const tCubeTest& touches, cModelList& out);
  void collectNode(const cOctreeNode& node, const tCubeTest& touches, cModelList& out);

  std::unique_ptr<cOctreeNode> m_root;
  cFrustum* m_frustum;
  int m_depth = 0;
  size_t m_faceCopies = 0;
  size_t m_faceCopyBudget = 0;
  bool m_budgetReported = false;
  int m_maxGenerations = DEFAULT_MAX_GENERATIONS;
  int m_minFaces = DEFAULT_MIN_FACES;
  int m_leafCount = 0;
  // Set once the display lists exist: drawing then culls by the boxes of the faces drawn.
  bool m_drawBoxes = false;
  // The visible pieces of the frame being drawn with their distance keys; kept between frames
  // so that drawing allocates nothing once it has grown.
  std::vector<std::pair<float, cOctreePiece*>> m_visible;
  uint32_t m_frame = 0;
  int m_lastDrawn = 0;
  int m_lastTrace = 0;
  bool m_triangleDetection = false;
};

// The level converter behind the console command and the command-line tool: params are the
// command's parameters (6 or 7), print shows one message line. 0 when the octree was saved.
extern const char DROP_OCTREE_USAGE[];
int dropOctree(const std::vector<std::string>& params, const std::function<void(const char*)>& print);

#endif
