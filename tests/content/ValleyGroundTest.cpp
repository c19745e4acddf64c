// The valley's ground as a player meets it: wherever he looks at the cliffs, the ravine, the
// rim or a path, the surface drawn there is the one he stands on or is stopped by, and the
// paths lie on the ground the collision holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ContentFiles.h"
#include "math/CollisionWorld.h"
#include "render/Octree.h"

namespace {

struct sDrawnTriangle {
  cVector3 a, b, c;
  std::string material;
};

// The drawn level as its OBJ file holds it, in the game's axes (the file keeps z up), and
// sorted into one-unit columns so that a vertical line meets only the triangles near it.
class cDrawnGround {
 public:
  static constexpr float MIN = -80, SIZE = 160;
  static constexpr int COLUMNS = 160;

  bool load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::vector<cVector3> positions;
    std::string line, material;
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string tag;
      row >> tag;
      if (tag == "o") {
        row >> material;
      } else if (tag == "v") {
        float x, y, z;
        row >> x >> y >> z;
        positions.emplace_back(x, z, -y);
      } else if (tag == "f") {
        size_t corner[3];
        for (size_t& k : corner) {
          std::string ref;
          row >> ref;
          k = static_cast<size_t>(std::stoul(ref)) - 1;
          if (k >= positions.size()) return false;
        }
        m_triangles.push_back({positions[corner[0]], positions[corner[1]], positions[corner[2]], material});
      }
    }
    m_columns.assign(COLUMNS * COLUMNS, {});
    for (size_t t = 0; t < m_triangles.size(); ++t) {
      const sDrawnTriangle& tri = m_triangles[t];
      const int i0 = column(std::min({tri.a.x, tri.b.x, tri.c.x})), i1 = column(std::max({tri.a.x, tri.b.x, tri.c.x}));
      const int j0 = column(std::min({tri.a.z, tri.b.z, tri.c.z})), j1 = column(std::max({tri.a.z, tri.b.z, tri.c.z}));
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) m_columns[static_cast<size_t>(j) * COLUMNS + i].push_back(t);
    }
    return !m_triangles.empty();
  }

  // The highest drawn surface over (x, z), leaving out the given materials; false if none.
  bool top(float x, float z, const std::set<std::string>& leaveOut, float& y, std::string& material) const {
    bool found = false;
    for (size_t t : m_columns[static_cast<size_t>(column(z)) * COLUMNS + column(x)]) {
      const sDrawnTriangle& tri = m_triangles[t];
      if (leaveOut.count(tri.material)) continue;
      float h;
      if (heightAt(tri, x, z, h) && (!found || h > y)) {
        y = h;
        material = tri.material;
        found = true;
      }
    }
    return found;
  }

 private:
  static int column(float v) {
    return std::min(COLUMNS - 1, std::max(0, static_cast<int>(std::floor((v - MIN) / SIZE * COLUMNS))));
  }
  static bool heightAt(const sDrawnTriangle& t, float x, float z, float& y) {
    const float d = (t.b.z - t.c.z) * (t.a.x - t.c.x) + (t.c.x - t.b.x) * (t.a.z - t.c.z);
    if (std::fabs(d) < 1e-8f) return false;
    const float u = ((t.b.z - t.c.z) * (x - t.c.x) + (t.c.x - t.b.x) * (z - t.c.z)) / d;
    const float v = ((t.c.z - t.a.z) * (x - t.c.x) + (t.a.x - t.c.x) * (z - t.c.z)) / d;
    const float w = 1 - u - v;
    const float eps = -1e-5f;
    if (u < eps || v < eps || w < eps) return false;
    y = u * t.a.y + v * t.b.y + w * t.c.y;
    return true;
  }

  std::vector<sDrawnTriangle> m_triangles;
  std::vector<std::vector<size_t>> m_columns;
};

// The ground the player stands on: the first collision surface below a point, within a few
// units (a trace takes a hit in its first hundredth for a start inside the geometry, so the
// trace is kept short).
bool collisionGround(cOctree& collision, float x, float z, float from, float& y) {
  const float reach = 4;
  cSegment down(cVector3(x, from, z), cVector3(x, from - reach, z));
  down.update();
  const float t = traceSegment(down, collision);
  if (t >= 1.0f) return false;
  y = from - reach * t;
  return true;
}

class ValleyGroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_drawn.load(gameDir() + "/levels/valley.obj"));
    ASSERT_EQ(m_collision.load((gameDir() + "/levels/valley_collision.oct").c_str(), false), 0);
  }
  // Whether something is drawn at the height within a few centimetres of (x, z). The
  // collision's triangles reach a little past their edges (it tells a point inside by the
  // angles it sees the corners under), so by the edge of a step it may hold the hero on the
  // step a hair beyond it.
  bool drawnNear(float x, float z, float y, const std::set<std::string>& leaveOut) const {
    const float offsets[5][2] = {{0, 0}, {0.05f, 0}, {-0.05f, 0}, {0, 0.05f}, {0, -0.05f}};
    for (const auto& o : offsets) {
      float drawn = 0;
      std::string material;
      if (m_drawn.top(x + o[0], z + o[1], leaveOut, drawn, material) && std::fabs(drawn - y) <= 0.05f) return true;
    }
    return false;
  }
  cDrawnGround m_drawn;
  cOctree m_collision;
};

// Over the plateau's cliff, the ravine and the rim as far as a walk can reach, and along the
// paths: the top of what is drawn is where the collision holds the hero, within a few
// centimetres. Trees keep a simpler trunk and crown to bump into, the stream is a film of water
// over the ravine's bottom and the lanterns are out of the way, so those are left out; any rock,
// ledge or slope drawn without its collision (or the other way round) shows here.
TEST_F(ValleyGroundTest, WhatIsDrawnIsWhatTheHeroStandsOn) {
  const std::set<std::string> ownShapes = {"bark", "leaves", "stream", "lantern", "lanternpost"};
  const struct {
    const char* where;
    float x0, z0, x1, z1;
  } regions[] = {
      {"the plateau's cliff", -60, -40, 60, -29}, {"the ravine", 23, -36, 37, 6},
      {"the north rim", -62, -66, 62, -56},       {"the south rim", -62, 56, 62, 66},
      {"the west rim", -66, -56, -56, 56},        {"the east rim", 56, -56, 66, 56},
  };
  for (const auto& r : regions) {
    SCOPED_TRACE(r.where);
    int samples = 0, mismatches = 0;
    float steepest = 0;
    std::string first;
    // Off the ground's grid lines: a line down through a shared edge may slip between two
    // triangles in either file, which no walker ever finds.
    for (float z = r.z0 + 0.0171f; z <= r.z1; z += 0.37f)
      for (float x = r.x0 + 0.0123f; x <= r.x1; x += 0.41f) {
        float drawn = 0, held = 0;
        std::string material;
        if (!m_drawn.top(x, z, ownShapes, drawn, material)) continue;
        ++samples;
        if (!collisionGround(m_collision, x, z, drawn + 0.3f, held) || !drawnNear(x, z, held, ownShapes)) {
          if (mismatches++ < 5) {
            std::ostringstream where;
            where << material << " drawn at " << drawn << " over (" << x << ", " << z << "), held at " << held;
            first += where.str() + "; ";
          }
        }
        // How steep the cliffs get here, seen on the drawn ground a tenth apart.
        float beside = 0;
        std::string other;
        if (m_drawn.top(x, z - 0.1f, ownShapes, beside, other))
          steepest = std::max(steepest, std::fabs(beside - drawn) / 0.1f);
        if (m_drawn.top(x + 0.1f, z, ownShapes, beside, other))
          steepest = std::max(steepest, std::fabs(beside - drawn) / 0.1f);
      }
    EXPECT_GT(samples, 500);
    EXPECT_EQ(mismatches, 0) << "first: " << first;
    // A cliff is more than a slope: somewhere its face rises faster than a walker can climb
    // (a ground normal's upward part below 0.6 is a rise of 1.33 a unit).
    EXPECT_GT(steepest, 1.6f);
  }
}

// Points along the middle of the valley's paths: there the drawn ground is the path's earth,
// lying on the ground the hero walks on, neither floating over it nor sunk into it.
TEST_F(ValleyGroundTest, PathsLieOnTheGround) {
  const struct {
    float ax, az, bx, bz;
  } paths[] = {{-10, 2, -10, -6},     {-10, -6, 0, -26}, {-10, -6, 18, -20}, {0, -10, 25, -14},
               {35.5f, -14, 44, -14}, {-10, 3, 22, 8},   {0, -37, 0, -49},   {0, -50.6f, 0, -57}};
  int samples = 0;
  for (const auto& p : paths) {
    const float length = std::hypot(p.bx - p.ax, p.bz - p.az);
    for (float s = 0; s <= length; s += 0.5f) {
      const float x = p.ax + (p.bx - p.ax) * s / length + 0.0123f, z = p.az + (p.bz - p.az) * s / length + 0.0171f;
      float drawn = 0, held = 0;
      std::string material;
      ASSERT_TRUE(m_drawn.top(x, z, {"bark", "leaves", "lantern", "lanternpost", "thatch"}, drawn, material))
          << x << ", " << z;
      // The hut's floor, the bridge and the steps carry a path across what they span.
      if (material == "wood" || material == "stone") continue;
      ++samples;
      EXPECT_EQ(material, "dirt") << "over (" << x << ", " << z << ")";
      ASSERT_TRUE(collisionGround(m_collision, x, z, drawn + 0.3f, held)) << x << ", " << z;
      EXPECT_NEAR(held, drawn, 0.05f) << "over (" << x << ", " << z << ")";
      // The earth of the path is the ground's own surface, not a strip laid over it.
      float below = 0;
      std::string under;
      if (m_drawn.top(x, z, {"bark", "leaves", "lantern", "lanternpost", "thatch", "dirt"}, below, under)) {
        EXPECT_LT(below, drawn - 0.3f) << under << " under the path over (" << x << ", " << z << ")";
      }
    }
  }
  EXPECT_GT(samples, 200);
}

}  // namespace
