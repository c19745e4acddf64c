/*
 * Files collision bodies by index in square cells on the x-z plane, so that a query gets the
 * bodies near a capsule instead of the whole list; height plays no part. build() picks the cell
 * size and files each body under the cells its box covers, and the range stored then is what finds
 * those entries again when the body moves. Bodies too wide or too far out go to a separate list
 * that is added to the result of every query. Results are candidates in ascending index order,
 * without duplicates.
 */
#include "math/BodyGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// A body wider than this many cells is met by every query instead of filling the cells.
constexpr int32_t WIDE_CELLS = 8;
// Coordinates beyond this many cells from the origin (or not numbers at all) are not filed.
constexpr float FAR_CELLS = 1.0e6f;
constexpr float MIN_CELL = 1.0f;
constexpr float MAX_CELL = 64.0f;

// The box round a capsule exactly as the body test computes it.
void boxOf(const cCapsule& c, float& loX, float& hiX, float& loZ, float& hiZ) {
  loX = std::min(c.start.x, c.end.x) - c.radius;
  hiX = std::max(c.start.x, c.end.x) + c.radius;
  loZ = std::min(c.start.z, c.end.z) - c.radius;
  hiZ = std::max(c.start.z, c.end.z) + c.radius;
}

}  // namespace

cBodyGrid::cRange cBodyGrid::rangeOf(const cCapsule& capsule) const {
  float loX, hiX, loZ, hiZ;
  boxOf(capsule, loX, hiX, loZ, hiZ);
  cRange r;
  // floor rather than a plain cast, so that negative coordinates get cells of their own: with
  // cells of 2, x from -0.5 to 0.5 covers cells -1 and 0, where truncation would give 0 for both.
  const float fx0 = std::floor(loX / m_cellSize), fx1 = std::floor(hiX / m_cellSize);
  const float fz0 = std::floor(loZ / m_cellSize), fz1 = std::floor(hiZ / m_cellSize);
  // Written so that a NaN fails every comparison and lands in the wide list.
  const bool sane = fx0 >= -FAR_CELLS && fx1 <= FAR_CELLS && fz0 >= -FAR_CELLS && fz1 <= FAR_CELLS && fx0 <= fx1 &&
                    fz0 <= fz1;
  // The difference is one less than the number of cells: 0 to 7 is filed in eight columns, 0 to 8
  // is wide.
  if (!sane || fx1 - fx0 >= WIDE_CELLS || fz1 - fz0 >= WIDE_CELLS) {
    r.wide = true;
    return r;
  }
  r.x0 = static_cast<int32_t>(fx0);
  r.x1 = static_cast<int32_t>(fx1);
  r.z0 = static_cast<int32_t>(fz0);
  r.z1 = static_cast<int32_t>(fz1);
  return r;
}

void cBodyGrid::file(uint32_t index, const cRange& range) {
  if (range.wide) {
    // Kept in ascending order, which the binary search in unfile() needs.
    m_wide.insert(std::lower_bound(m_wide.begin(), m_wide.end(), index), index);
    return;
  }
  for (int32_t x = range.x0; x <= range.x1; ++x)
    for (int32_t z = range.z0; z <= range.z1; ++z) m_cells[cellKey(x, z)].push_back(index);
}

void cBodyGrid::unfile(uint32_t index, const cRange& range) {
  if (range.wide) {
    const auto at = std::lower_bound(m_wide.begin(), m_wide.end(), index);
    if (at != m_wide.end() && *at == index) m_wide.erase(at);
    return;
  }
  for (int32_t x = range.x0; x <= range.x1; ++x) {
    for (int32_t z = range.z0; z <= range.z1; ++z) {
      const auto cell = m_cells.find(cellKey(x, z));
      if (cell == m_cells.end()) continue;
      std::vector<uint32_t>& in = cell->second;
      const auto at = std::find(in.begin(), in.end(), index);
      // The last entry fills the gap, so a cell's order is not kept; query() sorts its result.
      if (at != in.end()) {
        *at = in.back();
        in.pop_back();
      }
    }
  }
}

void cBodyGrid::build(const std::vector<cCollisionBody>& bodies) {
  // Cells about twice the size of a typical body: most bodies fill one to four of them.
  std::vector<float> extents;
  extents.reserve(bodies.size());
  for (const cCollisionBody& body : bodies) {
    float loX, hiX, loZ, hiZ;
    boxOf(body.capsule, loX, hiX, loZ, hiZ);
    const float extent = std::max(hiX - loX, hiZ - loZ);
    if (extent >= 0.0f && extent < MAX_CELL) extents.push_back(extent);
  }
  m_cellSize = 4.0f;
  if (!extents.empty()) {
    // Only the middle element needs its place: extents 1, 2, 3 and 4 give 3, and so cells of 6.
    std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2), extents.end());
    m_cellSize = std::min(MAX_CELL, std::max(MIN_CELL, 2.0f * extents[extents.size() / 2]));
  }
  for (auto& cell : m_cells) cell.second.clear();
  m_wide.clear();
  m_ranges.assign(bodies.size(), cRange());
  m_seen.assign(bodies.size(), 0);
  m_query = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    m_ranges[i] = rangeOf(bodies[i].capsule);
    file(static_cast<uint32_t>(i), m_ranges[i]);
  }
  m_built = true;
}

void cBodyGrid::refresh(size_t index, const cCapsule& capsule) {
  if (index >= m_ranges.size()) return;
  const cRange now = rangeOf(capsule);
  if (now == m_ranges[index]) return;
  // The old range must be used here, before it is overwritten, since the body's entries lie under
  // it.
  unfile(static_cast<uint32_t>(index), m_ranges[index]);
  m_ranges[index] = now;
  file(static_cast<uint32_t>(index), now);
}

void cBodyGrid::refreshAll(const std::vector<cCollisionBody>& bodies) {
  if (!matches(bodies)) {
    build(bodies);
    return;
  }
  for (size_t i = 0; i < bodies.size(); ++i) refresh(i, bodies[i].capsule);
}

void cBodyGrid::query(const cCapsule& capsule, std::vector<uint32_t>& out) {
  out.clear();
  const cRange range = rangeOf(capsule);
  if (range.wide) {
    for (size_t i = 0; i < m_ranges.size(); ++i) out.push_back(static_cast<uint32_t>(i));
    return;
  }
  // A body counts as seen when its stamp equals this query's number, which saves clearing m_seen
  // each time. Zero means never seen, so when the counter wraps the stamps are cleared and
  // counting restarts at 1.
  if (++m_query == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0);
    m_query = 1;
  }
  for (uint32_t index : m_wide) {
    m_seen[index] = m_query;
    out.push_back(index);
  }
  for (int32_t x = range.x0; x <= range.x1; ++x) {
    for (int32_t z = range.z0; z <= range.z1; ++z) {
      const auto cell = m_cells.find(cellKey(x, z));
      if (cell == m_cells.end()) continue;
      for (uint32_t index : cell->second) {
        if (m_seen[index] == m_query) continue;
        m_seen[index] = m_query;
        out.push_back(index);
      }
    }
  }
  std::sort(out.begin(), out.end());
}
