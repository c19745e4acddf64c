#include "world/Environment.h"

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "render/ByteReader.h"
#include "render/ByteWriter.h"
#include "render/GlExtensions.h"
#include "render/MaterialTable.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "render/TextureSource.h"

namespace {

constexpr float PI = 3.141592f;
constexpr float WAVE_PERIOD_A = 42.666668f;
constexpr float WAVE_PERIOD_B = 32.0f;
constexpr float WAVE_HEIGHT_A = 0.2f;
constexpr float WAVE_HEIGHT_B = 0.3f;
constexpr float WATER_COLOUR[4] = {0.1f, 0.4f, 0.2f, 0.6f};
constexpr size_t MAX_TEXTURE_NAME = 254;
// materialIndex, three counts, layers and the second-layer count.
constexpr uint64_t MESH_HEADER_BYTES = 4 * 4 + 1 + 4;

bool windowOpen() { return cRenderer::instance()->hasWindow(); }

bool multitextureReady() {
  return ext::glActiveTextureARB && ext::glMultiTexCoord2fARB && ext::glClientActiveTextureARB;
}

bool facesWithin(const cMesh& mesh) {
  for (uint32_t i : mesh.faces)
    if (i >= mesh.vertices.size()) return false;
  return true;
}

// ---- The file's material table and mesh records, laid out as in a CPM model file.

bool readMaterials(cByteReader& in, cMaterialTable& table) {
  uint32_t count;
  if (!in.u32(count) || !in.fits(count, 5)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t colour[4] = {0, 0, 0, 0};
    uint8_t twoLayer, nameLength;
    if (!in.bytes(colour, 3) || !in.u8(twoLayer) || !in.u8(nameLength)) return false;
    std::string name;
    if (nameLength > 0) {
      char buffer[256];
      if (!in.bytes(buffer, nameLength)) return false;
      buffer[nameLength - 1] = '\0';
      name = buffer;
    }
    table.append(colour, -1, twoLayer != 0, std::move(name));
  }
  return true;
}

bool readVectors(cByteReader& in, uint32_t count, std::vector<cVector3>& out) {
  if (!in.fits(count, 12)) return false;
  out.resize(count);
  for (cVector3& v : out)
    if (!in.f32(v.x) || !in.f32(v.y) || !in.f32(v.z)) return false;
  return true;
}

bool readCorners(cByteReader& in, uint32_t faceCount, std::vector<uint32_t>& out) {
  if (!in.fits(faceCount, 12)) return false;
  out.resize(static_cast<size_t>(faceCount) * 3);
  for (uint32_t& i : out)
    if (!in.u32(i)) return false;
  return true;
}

bool readMeshRecord(cByteReader& in, const cMaterialTable& table, cMesh& mesh) {
  uint32_t material, vertexCount, faceCount, texCoordCount, layer2Count;
  uint8_t layers;
  if (!in.fits(1, MESH_HEADER_BYTES) || !in.u32(material) || !in.u32(vertexCount) || !in.u32(faceCount) ||
      !in.u32(texCoordCount) || !in.u8(layers) || !in.u32(layer2Count))
    return false;
  if (material >= table.size()) return false;
  for (int i = 0; i < 4; ++i) mesh.colour[i] = table.materials[material].colour[i];
  mesh.textureId = table.materials[material].textureId;
  mesh.layers = layers;
  if (!readVectors(in, vertexCount, mesh.vertices)) return false;
  if (layers >= 2) {
    if (!in.fits(layer2Count, 12)) return false;
    mesh.layer2Coords.resize(layer2Count);
    for (cLayer2Coord& c : mesh.layer2Coords)
      if (!in.f32(c.u) || !in.f32(c.v) || !in.f32(c.w)) return false;
  } else {
    uint8_t hasNormals;
    if (!in.u8(hasNormals)) return false;
    if (hasNormals == 1 && !readVectors(in, vertexCount, mesh.normals)) return false;
  }
  if (!in.fits(texCoordCount, 8)) return false;
  mesh.texCoords.resize(texCoordCount);
  for (cTexCoord& t : mesh.texCoords)
    if (!in.f32(t.u) || !in.f32(t.v)) return false;
  if (!readCorners(in, faceCount, mesh.faces) || !readCorners(in, faceCount, mesh.faceTexCoords)) return false;
  if (layers == 2 && !readCorners(in, faceCount, mesh.faceLayer2)) return false;
  return mesh.indicesValid();
}

void writeMaterials(cByteWriter& out, const cMaterialTable& table) {
  out.u32(static_cast<uint32_t>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    out.bytes(table.materials[i].colour, 3);
    out.u8(table.twoLayer[i]);
    std::string name = table.names[i];
    if (name.size() > MAX_TEXTURE_NAME) name.resize(MAX_TEXTURE_NAME);
    if (name.empty()) {
      out.u8(0);
      continue;
    }
    out.u8(static_cast<uint8_t>(name.size() + 1));
    out.bytes(name.c_str(), name.size() + 1);
  }
}

void writeCorners(cByteWriter& out, const std::vector<uint32_t>& corners, size_t count) {
  for (size_t i = 0; i < count; ++i) out.u32(i < corners.size() ? corners[i] : 0);
}

void writeMeshRecord(cByteWriter& out, const cMesh& mesh, int material) {
  const bool twoLayer = mesh.layers >= 2;
  out.u32(static_cast<uint32_t>(material));
  out.u32(static_cast<uint32_t>(mesh.vertexCount()));
  out.u32(static_cast<uint32_t>(mesh.faceCount()));
  out.u32(static_cast<uint32_t>(mesh.texCoordCount()));
  out.u8(mesh.layers);
  out.u32(twoLayer ? static_cast<uint32_t>(mesh.layer2Count()) : 0);
  for (const cVector3& v : mesh.vertices) {
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
  }
  if (twoLayer) {
    for (const cLayer2Coord& c : mesh.layer2Coords) {
      out.f32(c.u);
      out.f32(c.v);
      out.f32(c.w);
    }
  } else if (!mesh.normals.empty() && mesh.normals.size() == mesh.vertices.size()) {
    out.u8(1);
    for (const cVector3& n : mesh.normals) {
      out.f32(n.x);
      out.f32(n.y);
      out.f32(n.z);
    }
  } else {
    out.u8(0);
  }
  for (const cTexCoord& t : mesh.texCoords) {
    out.f32(t.u);
    out.f32(t.v);
  }
  const size_t corners = static_cast<size_t>(mesh.faceCount()) * 3;
  writeCorners(out, mesh.faces, corners);
  writeCorners(out, mesh.faceTexCoords, corners);
  if (mesh.layers == 2) writeCorners(out, mesh.faceLayer2, corners);
}

void writeVector(cByteWriter& out, const cVector3& v) {
  out.f32(v.x);
  out.f32(v.y);
  out.f32(v.z);
}

int positiveModulo(int value, int size) {
  const int r = value % size;
  return r < 0 ? r + size : r;
}

}  // namespace

// ---- Mesh operations

namespace environmentMesh {

void drawLayeredAdditive(const cMesh& mesh) {
  if (mesh.vertices.empty() || mesh.faces.empty() || !facesWithin(mesh)) return;
  const bool base = mesh.textureId >= 0 && mesh.texCoords.size() >= mesh.vertices.size();
  const bool second = mesh.layers >= 2 && mesh.layer2Coords.size() >= mesh.vertices.size() && multitextureReady();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
  glDisableClientState(GL_NORMAL_ARRAY);
  if (second) ext::glActiveTextureARB(GL_TEXTURE0_ARB);
  if (base) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mesh.textureId));
    if (second) ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords.data());
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  if (second) {
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mesh.secondTexture()));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    ext::glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(cLayer2Coord), mesh.layer2Coords.data());
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.faces.size()), GL_UNSIGNED_INT, mesh.faces.data());
  // Arrays and the second unit left on would leak into everything drawn after.
  if (second) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (base) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void drawVertexColoured(const cMesh& mesh, const std::vector<float>& colours) {
  if (mesh.vertices.empty() || mesh.faces.empty() || !facesWithin(mesh)) return;
  if (colours.size() < mesh.vertices.size() * 4) return;
  glDisable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
  glColorPointer(4, GL_FLOAT, 0, colours.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.faces.size()), GL_UNSIGNED_INT, mesh.faces.data());
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void setVertexColour(const cMesh& mesh, std::vector<float>& colours, float r, float g, float b, float a) {
  colours.assign(mesh.vertices.size() * 4, 0.0f);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    colours[i * 4 + 0] = r;
    colours[i * 4 + 1] = g;
    colours[i * 4 + 2] = b;
    colours[i * 4 + 3] = a;
  }
}

void scrollTexCoords(cMesh& mesh, float du, float dv) {
  for (cTexCoord& t : mesh.texCoords) {
    t.u += du;
    t.v += dv;
  }
}

int gridPosition(float coordinate, float scale) {
  const float position = (scale + coordinate) / scale * 256.0f;
  // Far outside the grid (or not a number) the conversion to int would be undefined; any
  // such vertex simply takes the grid's edge.
  if (!(std::fabs(position) < 1.0e8f)) return 0;
  return static_cast<int>(position);
}

void applyWaves(cMesh& mesh, std::vector<float>& colours, const float* tableA, const float* tableB, int indexA,
                int indexB, float scale, float base) {
  // A sheet without extent has no grid to read the tables by.
  if (!(scale > 0.0f)) return;
  const bool coloured = colours.size() >= mesh.vertices.size() * 4;
  const int n = cEnvironment::WAVE_TABLE_SIZE;
  for (size_t k = 0; k < mesh.vertices.size(); ++k) {
    cVector3& v = mesh.vertices[k];
    const int i = gridPosition(v.x, scale);
    const int j = gridPosition(v.z, scale);
    const float h = tableA[positiveModulo(i + indexA, n)] + tableB[positiveModulo(i + j + indexB, n)];
    v.y = base + h;
    if (!coloured) continue;
    colours[k * 4 + 1] = 0.25f * h + 0.4f;
    colours[k * 4 + 2] = 0.25f * h + 0.5f;
  }
}

}  // namespace environmentMesh

// ---- cEnvironment

cEnvironment::cEnvironment() { fillWaveTables(); }

void cEnvironment::fillWaveTables() {
  for (int k = 0; k < WAVE_TABLE_SIZE; ++k) {
    m_waveTableA[k] = WAVE_HEIGHT_A * std::cos(static_cast<float>(k) * PI / WAVE_PERIOD_A);
    m_waveTableB[k] = WAVE_HEIGHT_B * std::cos(static_cast<float>(k) * PI / WAVE_PERIOD_B);
  }
  m_waveIndexA = 0;
  m_waveIndexB = WAVE_TABLE_SIZE - 1;
}

int cEnvironment::load(const char* fileName) {
  backdrop = cMesh();
  layeredBackdrop = cMesh();
  water = cMesh();
  hasWater = false;
  m_waterColours.clear();

  std::vector<uint8_t> bytes;
  if (!cByteReader::readFile(fileName, bytes)) {
    cLogMgr::instance()->error("Failed to open environment file %s", fileName);
    return -1;
  }
  cByteReader in(bytes);
  cVector3 light;
  float size = 0, kill = 0, scale = 0, height = 0;
  uint8_t withWater = 0, delay = 0;
  bool ok = in.f32(light.x) && in.f32(light.y) && in.f32(light.z) && in.f32(size) && in.f32(kill) && in.u8(withWater) &&
            in.f32(scale) && in.f32(height) && in.u8(delay);
  cMaterialTable table;
  ok = ok && readMaterials(in, table);
  if (ok) table.resolve(*cTextureSource::current());
  cMesh meshes[3];
  ok = ok && readMeshRecord(in, table, meshes[0]) && readMeshRecord(in, table, meshes[1]);
  if (ok && withWater) ok = readMeshRecord(in, table, meshes[2]);
  if (!ok) {
    cLogMgr::instance()->error("Environment file %s is corrupt", fileName);
    return -1;
  }

  lightPosition = light;
  waterSize = size;
  killHeight = kill;
  hasWater = withWater != 0;
  waveScale = scale;
  waterHeight = height;
  waveDelay = delay;
  backdrop = std::move(meshes[0]);
  layeredBackdrop = std::move(meshes[1]);
  water = std::move(meshes[2]);
  if (hasWater) {
    fillWaveTables();
    m_waveCounter = 0;
    environmentMesh::setVertexColour(water, m_waterColours, WATER_COLOUR[0], WATER_COLOUR[1], WATER_COLOUR[2],
                                     WATER_COLOUR[3]);
  }
  if (m_hooks.setLight) m_hooks.setLight(lightPosition);
  return 0;
}

int cEnvironment::save(const char* fileName) const {
  cModel model;
  model.meshes.push_back(backdrop);
  model.meshes.push_back(layeredBackdrop);
  if (hasWater) model.meshes.push_back(water);
  cMaterialTable table;
  table.build(model, *cTextureSource::current());

  cByteWriter out;
  writeVector(out, lightPosition);
  out.f32(waterSize);
  out.f32(killHeight);
  out.u8(hasWater ? 1 : 0);
  out.f32(waveScale);
  out.f32(waterHeight);
  out.u8(waveDelay);
  writeMaterials(out, table);
  for (const cMesh& mesh : model.meshes) writeMeshRecord(out, mesh, table.find(mesh));
  if (!out.save(fileName)) {
    cLogMgr::instance()->error("Failed to write environment file %s", fileName);
    return -1;
  }
  return 0;
}

void cEnvironment::update() {
  const bool draw = windowOpen();
  if (draw) {
    environmentMesh::drawLayeredAdditive(layeredBackdrop);
    backdrop.drawArraysFlat();
  }
  if (hasWater) {
    animateWater();
    if (draw) drawWater();
  }
  applyKillHeight();
  environmentMesh::scrollTexCoords(layeredBackdrop, DRIFT_U, 0.0f);
}

void cEnvironment::animateWater() {
  if (m_waveCounter == 0) {
    waveStep();
    m_waveCounter = waveDelay;
  } else {
    --m_waveCounter;
  }
}

void cEnvironment::waveStep() {
  m_waveIndexA = (m_waveIndexA + 1) % WAVE_TABLE_SIZE;
  m_waveIndexB = (m_waveIndexB + WAVE_TABLE_SIZE - 1) % WAVE_TABLE_SIZE;
  environmentMesh::applyWaves(water, m_waterColours, m_waveTableA, m_waveTableB, m_waveIndexA, m_waveIndexB, waveScale,
                              waterHeight);
}

void cEnvironment::drawWater() const {
  // The sheet is see-through: whatever lies under it must still be drawn after it.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  environmentMesh::drawVertexColoured(water, m_waterColours);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void cEnvironment::applyKillHeight() {
  cVector3 position;
  if (!m_hooks.playerPosition || !m_hooks.playerPosition(&position)) return;
  if (!(position.y < killHeight)) return;
  if (hasWater) {
    if (m_hooks.damagePlayer) m_hooks.damagePlayer(cConfigMgr::instance()->getInt("character", "MAX_HP"));
    return;
  }
  const bool pending = m_hooks.levelSwitchPending && m_hooks.levelSwitchPending();
  if (!pending && m_hooks.restartFromSave) m_hooks.restartFromSave();
}
