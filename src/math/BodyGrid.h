#ifndef MORROWGLEAM_MATH_BODYGRID_H
#define MORROWGLEAM_MATH_BODYGRID_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "math/CollisionBody.h"

// The collision bodies filed in square cells over the ground plane (x and z) by the box round
// each capsule, so a body meets only those filed near it instead of every body of the level.
// A body whose box meets a capsule's box always shares a cell with it; the caller still runs
// the exact tests on what comes back.
class cBodyGrid {
 public:
  // Files every body anew; the cell size follows the bodies' sizes.
  void build(const std::vector<cCollisionBody>& bodies);
  bool matches(const std::vector<cCollisionBody>& bodies) const { return m_built && m_ranges.size() == bodies.size(); }
  void invalidate() { m_built = false; }
  // Files one body again after it moved; nothing changes while it stays within its cells.
  void refresh(size_t index, const cCapsule& capsule);
  void refreshAll(const std::vector<cCollisionBody>& bodies);
  // Indices, ascending and each once, of the bodies filed in any cell the capsule's box covers.
  void query(const cCapsule& capsule, std::vector<uint32_t>& out);

 private:
  // Cells x0..x1 by z0..z1; a wide range (or one off any sane grid) is filed in the wide list.
  struct cRange {
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool wide = false;
    bool operator==(const cRange& o) const {
      return wide == o.wide && (wide || (x0 == o.x0 && z0 == o.z0 && x1 == o.x1 && z1 == o.z1));
    }
  };
  cRange rangeOf(const cCapsule& capsule) const;
  void file(uint32_t index, const cRange& range);
  void unfile(uint32_t index, const cRange& range);
  static uint64_t cellKey(int32_t x, int32_t z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
  }

  bool m_built = false;
  float m_cellSize = 4.0f;
  std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
  std::vector<cRange> m_ranges;
  std::vector<uint32_t> m_wide;
  // Marks of the last query each body was found by, so none comes back twice.
  std::vector<uint32_t> m_seen;
  uint32_t m_query = 0;
};

#endif
