// Writes the weapon models that the game converts to CPM when it starts: "3ds\pistoltest.3ds" and
// "3ds\grenade.3ds" with their textures, and the ones shown as they are, "3ds\<item>.3ds" of the
// knife, the club, the rifle, the crossbow and the rock, below the game directory given as the
// argument. The models are made here from boxes and spheres, and written as real 3DS chunk trees.
//
//   makeweaponmodels GAME_DIR
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "math/Vector3.h"

namespace {

// One mesh with a single material. An object of two materials, such as a stock and a barrel,
// therefore needs two parts. Faces hold three vertex indices per triangle, in 16 bits, which
// limits a part to 65536 addressable vertices and its written vertex count to 65535.
struct cPart {
  std::string name;
  std::string material;
  std::vector<cVector3> vertices;  // game axes: y up, the muzzle towards -z
  std::vector<float> uv;           // two per vertex
  std::vector<uint16_t> faces;
};

// A part refers to its material by name, so the name here must match cPart::material exactly. An
// empty texture leaves the plain colour.
struct cPartMaterial {
  std::string name;
  uint8_t rgb[3];
  std::string texture;
};

// A growing byte buffer for nested chunks. Numbers are written lowest byte first by shifting, so
// the result does not depend on the machine. m_open is a stack of the offsets where unfinished
// chunks begin; every open() needs its own close(), innermost first.
class cChunks {
 public:
  void u8(uint8_t v) { m_bytes.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void f32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    u32(bits);
  }
  void text(const std::string& s) {
    for (char c : s) u8(static_cast<uint8_t>(c));
    u8(0);
  }
  // The header is six bytes: the id in two, then four for a length that is not known yet and stays
  // 0 until close() fills it in.
  size_t open(uint16_t id) {
    m_open.push_back(m_bytes.size());
    u16(id);
    u32(0);
    return m_open.back();
  }
  // The length covers the header and any chunks nested inside. A chunk holding one u32 gets 6 + 4
  // = 10. The length field starts two bytes after the chunk's start, behind the id.
  void close() {
    const size_t at = m_open.back();
    m_open.pop_back();
    const uint32_t length = static_cast<uint32_t>(m_bytes.size() - at);
    for (int k = 0; k < 4; ++k) m_bytes[at + 2 + k] = static_cast<uint8_t>(length >> (8 * k));
  }
  bool save(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
  }

 private:
  std::vector<uint8_t> m_bytes;
  std::vector<size_t> m_open;
};

// Builds the whole file in memory: materials first, then one named object per part with its
// vertices, texture coordinates and faces. Counts are stored in 16 bits, which bounds the size of
// a part.
void write3ds(const std::string& path, const std::vector<cPartMaterial>& materials, const std::vector<cPart>& parts) {
  cChunks c;
  c.open(0x4D4D);
  c.open(0x0002);
  c.u32(3);
  c.close();
  c.open(0x3D3D);
  c.open(0x3D3E);
  c.u32(3);
  c.close();
  for (const cPartMaterial& m : materials) {
    c.open(0xAFFF);
    c.open(0xA000);
    c.text(m.name);
    c.close();
    c.open(0xA020);
    c.open(0x0011);
    c.u8(m.rgb[0]);
    c.u8(m.rgb[1]);
    c.u8(m.rgb[2]);
    c.close();
    c.close();
    if (!m.texture.empty()) {
      c.open(0xA200);
      c.open(0x0030);
      c.u16(100);
      c.close();
      c.open(0xA300);
      c.text(m.texture);
      c.close();
      c.close();
    }
    c.close();
  }
  for (const cPart& p : parts) {
    c.open(0x4000);
    c.text(p.name);
    c.open(0x4100);
    c.open(0x4110);
    c.u16(static_cast<uint16_t>(p.vertices.size()));
    // The file is z-up: the game's (x, y, z) is the file's (x, -z, y).
    for (const cVector3& v : p.vertices) {
      // This is a quarter turn about x, not a mirror, so triangles keep their winding. A muzzle at
      // game (0, 0, -0.18) lands at (0, 0.18, 0) in the file.
      c.f32(v.x);
      c.f32(-v.z);
      c.f32(v.y);
    }
    c.close();
    c.open(0x4140);
    // The count comes from the vertices, not from uv, so uv must hold exactly two floats for each
    // vertex or the chunk's contents no longer fit its count.
    c.u16(static_cast<uint16_t>(p.vertices.size()));
    for (float f : p.uv) c.f32(f);
    c.close();
    c.open(0x4120);
    c.u16(static_cast<uint16_t>(p.faces.size() / 3));
    for (size_t i = 0; i < p.faces.size(); i += 3) {
      c.u16(p.faces[i]);
      c.u16(p.faces[i + 1]);
      c.u16(p.faces[i + 2]);
      c.u16(7);
    }
    // Opened while the face chunk is still open, so it nests inside and adds to that chunk's
    // length. It assigns the part's material to its triangles by listing their numbers from 0 up.
    c.open(0x4130);
    c.text(p.material);
    c.u16(static_cast<uint16_t>(p.faces.size() / 3));
    for (size_t f = 0; f < p.faces.size() / 3; ++f) c.u16(static_cast<uint16_t>(f));
    c.close();
    c.close();
    c.close();
    c.close();
  }
  // The two outermost chunks must be closed before saving, or their lengths would still be 0 in
  // the file.
  c.close();
  c.close();
  if (!c.save(path)) std::fprintf(stderr, "makeweaponmodels: cannot write %s\n", path.c_str());
}

// An axis-aligned box of four vertices per side, so every side has its own texture square.
void addBox(cPart& part, const cVector3& lo, const cVector3& hi) {
  // lo must be the smaller corner on each axis: swapping the two on one axis mirrors the box and
  // turns its sides inside out.
  const cVector3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  // Corners of each side, counter-clockwise seen from outside.
  const int sides[6][4] = {{1, 0, 3, 2}, {4, 5, 6, 7}, {0, 1, 5, 4}, {7, 6, 2, 3}, {0, 4, 7, 3}, {5, 1, 2, 6}};
  const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  for (const auto& side : sides) {
    // Indices start after the vertices already in the part, so several boxes can share one. A box
    // adds 24 vertices; the first side of a second box thus uses 24, 25, 26 and 24, 26, 27.
    const uint16_t base = static_cast<uint16_t>(part.vertices.size());
    for (int k = 0; k < 4; ++k) {
      part.vertices.push_back(p[side[k]]);
      part.uv.push_back(uv[k * 2]);
      part.uv.push_back(uv[k * 2 + 1]);
    }
    part.faces.insert(part.faces.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                         static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
  }
}

// Lays a grid of rings + 1 rows by segments + 1 columns from the top pole to the bottom one. The
// last column repeats the first one's positions with u = 1, so the texture closes without running
// backwards. The grenade's 10 by 16 gives 11 * 17 = 187 vertices and 320 triangles. Both counts
// must be above zero, as they are divisors.
void addSphere(cPart& part, const cVector3& centre, float radius, float stretchY, int rings, int segments) {
  const float pi = 3.14159265f;
  const uint16_t base = static_cast<uint16_t>(part.vertices.size());
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float theta = pi * i / rings, phi = 2 * pi * j / segments;
      part.vertices.push_back(centre + cVector3(radius * std::sin(theta) * std::cos(phi),
                                                radius * stretchY * std::cos(theta),
                                                radius * std::sin(theta) * std::sin(phi)));
      part.uv.push_back(static_cast<float>(j) / segments);
      part.uv.push_back(1.0f - static_cast<float>(i) / rings);
    }
  const auto at = [&](int i, int j) { return static_cast<uint16_t>(base + i * (segments + 1) + j); };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      // Seen from outside these run counter-clockwise.
      part.faces.insert(part.faces.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      // In the first and last rows one triangle of each pair has two corners on the pole and so no
      // area; the other one closes the cap.
      part.faces.insert(part.faces.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
}

// 64 x 64 uncompressed 24-bit TGA; the pattern function gives R, G, B for a texel.
template <typename tPattern>
void writeTga(const std::string& path, tPattern pattern) {
  const int size = 64;
  // The 18 header bytes start as zero and only the needed ones are set. Width and height take just
  // their low byte here, so size must stay below 256. With the descriptor byte left at 0, the
  // first row written is the bottom of the picture.
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;
  out[12] = size;
  out[14] = size;
  out[16] = 24;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t rgb[3];
      pattern(x, y, rgb);
      // TGA stores blue first, hence the reversed order.
      out.push_back(rgb[2]);
      out.push_back(rgb[1]);
      out.push_back(rgb[0]);
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size())
    std::fprintf(stderr, "makeweaponmodels: cannot write %s\n", path.c_str());
  if (f) std::fclose(f);
}

void makePistol(const std::string& dir) {
  cPart body{"Pistol", "Gunmetal", {}, {}, {}};
  addBox(body, cVector3(-0.015f, 0.02f, -0.16f), cVector3(0.015f, 0.055f, 0.03f));   // slide
  addBox(body, cVector3(-0.006f, 0.03f, -0.18f), cVector3(0.006f, 0.045f, -0.16f));  // muzzle
  addBox(body, cVector3(-0.014f, -0.09f, -0.01f), cVector3(0.014f, 0.02f, 0.03f));   // grip
  cPart guard{"Guard", "Black", {}, {}, {}};
  addBox(guard, cVector3(-0.004f, -0.01f, -0.05f), cVector3(0.004f, 0.0f, -0.01f));
  addBox(guard, cVector3(-0.004f, -0.01f, -0.055f), cVector3(0.004f, 0.02f, -0.05f));
  write3ds(dir + "/pistoltest.3ds", {{"Gunmetal", {120, 124, 130}, "pistol.tga"}, {"Black", {30, 30, 34}, ""}},
           {body, guard});
  // The file name must equal the texture named in the material above, as the model stores only
  // that name.
  writeTga(dir + "/pistol.tga", [](int x, int y, uint8_t rgb[3]) {
    // Brushed metal with a few darker grooves.
    const int grain = ((x * 37 + y * 11) % 17) - 8;
    const bool groove = (y % 16) < 2;
    // grain runs from -8 to 8, so level stays within 62 to 78 in a groove and 132 to 148
    // elsewhere, and adding 10 still fits a byte. At x = 1, y = 0 the grain is 37 % 17 - 8 = -5,
    // giving 65, 69, 75.
    const int level = (groove ? 70 : 140) + grain;
    rgb[0] = static_cast<uint8_t>(level);
    rgb[1] = static_cast<uint8_t>(level + 4);
    rgb[2] = static_cast<uint8_t>(level + 10);
  });
}

void makeGrenade(const std::string& dir) {
  cPart body{"Grenade", "Olive", {}, {}, {}};
  // The stretch makes the body taller than wide: it reaches 0.035 * 1.3 = 0.0455 up and down, so
  // the lever's first box, starting at 0.04, sinks into its top.
  addSphere(body, cVector3(0, 0, 0), 0.035f, 1.3f, 10, 16);
  cPart lever{"Lever", "Steel", {}, {}, {}};
  addBox(lever, cVector3(-0.008f, 0.04f, -0.008f), cVector3(0.008f, 0.06f, 0.008f));
  addBox(lever, cVector3(0.008f, -0.02f, -0.005f), cVector3(0.014f, 0.058f, 0.005f));
  write3ds(dir + "/grenade.3ds", {{"Olive", {80, 100, 50}, "grenade.tga"}, {"Steel", {170, 170, 175}, ""}},
           {body, lever});
  writeTga(dir + "/grenade.tga", [](int x, int y, uint8_t rgb[3]) {
    // The segmented body: olive squares with dark seams.
    const bool seam = (x % 8) == 0 || (y % 8) == 0;
    rgb[0] = seam ? 40 : 90;
    rgb[1] = seam ? 50 : 110;
    rgb[2] = seam ? 25 : 55;
  });
}

// The weapons the hero can carry besides the pistol and the grenade, each with its grip at the
// origin, so that a hand or the first-person view holds them there.
void makeKnife(const std::string& dir) {
  // The boxes meet end to end along z, at -0.015, -0.025 and -0.17. Moving one of these planes
  // means changing both boxes that touch it, or a gap opens.
  cPart handle{"Handle", "Horn", {}, {}, {}};
  addBox(handle, cVector3(-0.008f, -0.012f, -0.015f), cVector3(0.008f, 0.012f, 0.07f));
  cPart blade{"Blade", "Blade", {}, {}, {}};
  addBox(blade, cVector3(-0.018f, -0.02f, -0.025f), cVector3(0.018f, 0.02f, -0.015f));  // guard
  addBox(blade, cVector3(-0.002f, -0.011f, -0.17f), cVector3(0.002f, 0.014f, -0.025f));
  addBox(blade, cVector3(-0.002f, -0.004f, -0.2f), cVector3(0.002f, 0.01f, -0.17f));  // the point
  write3ds(dir + "/knife.3ds", {{"Horn", {96, 64, 40}, ""}, {"Blade", {205, 208, 215}, ""}}, {handle, blade});
}

void makeClub(const std::string& dir) {
  cPart wood{"Club", "Oak", {}, {}, {}};
  // Thickening from the grip to the head in four steps, a knot near the end.
  const float steps[5] = {0.05f, -0.08f, -0.2f, -0.32f, -0.44f};
  for (int i = 0; i < 4; ++i) {
    // The half-width grows from 0.016 at the grip to 0.043 at the head. The steps run downwards in
    // z, so steps[i + 1] is the low corner and steps[i] the high one, as addBox needs.
    const float r = 0.016f + 0.009f * i;
    addBox(wood, cVector3(-r, -r, steps[i + 1]), cVector3(r, r, steps[i]));
  }
  // Set off centre: it sticks out of the head by 0.007 on the -x and +y sides and stays buried on
  // the others.
  addBox(wood, cVector3(-0.05f, -0.03f, -0.4f), cVector3(0.03f, 0.05f, -0.33f));
  write3ds(dir + "/club.3ds", {{"Oak", {110, 78, 46}, ""}}, {wood});
}

void makeRifle(const std::string& dir) {
  cPart wood{"Stock", "Walnut", {}, {}, {}};
  addBox(wood, cVector3(-0.016f, -0.075f, 0.02f), cVector3(0.016f, 0.02f, 0.24f));   // butt
  addBox(wood, cVector3(-0.014f, -0.03f, -0.32f), cVector3(0.014f, 0.02f, 0.02f));   // fore-end
  addBox(wood, cVector3(-0.012f, -0.08f, -0.01f), cVector3(0.012f, 0.0f, 0.03f));    // grip
  cPart steel{"Barrel", "Blued", {}, {}, {}};
  // The barrel rests on the stock's top at y = 0.02, and the mount fills the space from the
  // barrel's top at 0.036 to the scope's underside at 0.05.
  addBox(steel, cVector3(-0.008f, 0.02f, -0.62f), cVector3(0.008f, 0.036f, 0.0f));   // barrel
  addBox(steel, cVector3(-0.012f, 0.05f, -0.2f), cVector3(0.012f, 0.074f, -0.02f));  // scope
  addBox(steel, cVector3(-0.004f, 0.036f, -0.15f), cVector3(0.004f, 0.05f, -0.07f)); // mount
  write3ds(dir + "/rifle.3ds", {{"Walnut", {104, 66, 38}, ""}, {"Blued", {60, 64, 74}, ""}}, {wood, steel});
}

void makeCrossbow(const std::string& dir) {
  cPart wood{"Tiller", "Ash", {}, {}, {}};
  addBox(wood, cVector3(-0.016f, -0.03f, -0.3f), cVector3(0.016f, 0.015f, 0.16f));
  addBox(wood, cVector3(-0.012f, -0.09f, -0.01f), cVector3(0.012f, -0.03f, 0.03f));
  cPart bow{"Bow", "Steel", {}, {}, {}};
  // The limbs pass through the tiller just below its top at 0.015, while the bolt lies on that top
  // and reaches 0.04 beyond the front end.
  addBox(bow, cVector3(-0.22f, 0.0f, -0.3f), cVector3(0.22f, 0.014f, -0.27f));   // the limbs
  addBox(bow, cVector3(-0.2f, 0.004f, -0.14f), cVector3(0.2f, 0.008f, -0.135f)); // the drawn string
  addBox(bow, cVector3(-0.004f, 0.015f, -0.34f), cVector3(0.004f, 0.025f, -0.1f)); // the bolt
  write3ds(dir + "/crossbow.3ds", {{"Ash", {150, 118, 74}, ""}, {"Steel", {150, 152, 160}, ""}}, {wood, bow});
}

void makeRock(const std::string& dir) {
  cPart stone{"Rock", "Stone", {}, {}, {}};
  // So few rings and segments leave visible facets. The centre is moved 0.02 forward, yet the
  // origin, where it is held, stays inside the stone.
  addSphere(stone, cVector3(0, 0, -0.02f), 0.045f, 0.8f, 6, 8);
  write3ds(dir + "/rock.3ds", {{"Stone", {128, 124, 116}, ""}}, {stone});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makeweaponmodels GAME_DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/3ds";
  std::error_code ec;
  // The folder has to exist before the models are made, because fopen does not create directories.
  // One that is already there is no error, so the tool can be run again.
  std::filesystem::create_directories(dir, ec);
  // Only created here; the models and textures below all go to 3ds.
  std::filesystem::create_directories(std::string(argv[1]) + "/s_mdl", ec);
  makePistol(dir);
  makeGrenade(dir);
  makeKnife(dir);
  makeClub(dir);
  makeRifle(dir);
  makeCrossbow(dir);
  makeRock(dir);
  return 0;
}
