/*
 * Loads and saves a level's surroundings as one binary file, and animates and draws them each
 * frame. The environmentMesh functions work on mesh and colour arrays alone, while cEnvironment
 * owns the data and decides when they run. load() reads into locals, then fills the members, the
 * wave tables and the water's colour array. After that, update() draws the backdrops, steps and
 * draws the water, draws the fires, checks the player against the kill height and scrolls the
 * layered backdrop. The two wave indices and the frame counter carry the water's motion from one
 * update to the next.
 */
#include "world/Environment.h"

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "render/ByteReader.h"
#include "render/ByteWriter.h"
#include "render/CharacterLight.h"
#include "render/CpmRecords.h"
#include "render/GlExtensions.h"
#include "render/MaterialTable.h"
#include "render/Model.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/TextureSource.h"

namespace {

constexpr float PI = 3.141592f;
// Both periods count table entries per half wave. A full wave takes about 85.33 entries in table A
// and 64 in table B, so 512 entries hold 6 and 8 whole waves, and an index can wrap from the last
// entry to the first without a jump in the water.
constexpr float WAVE_PERIOD_A = 42.666668f;
constexpr float WAVE_PERIOD_B = 32.0f;
constexpr float WAVE_HEIGHT_A = 0.2f;
constexpr float WAVE_HEIGHT_B = 0.3f;
constexpr float WATER_COLOUR[4] = {0.1f, 0.4f, 0.2f, 0.6f};
constexpr size_t MAX_TEXTURE_NAME = 254;
// materialIndex, three counts, layers and the second-layer count.
constexpr uint64_t MESH_HEADER_BYTES = 4 * 4 + 1 + 4;

bool windowOpen() { return cRenderer::instance()->hasWindow(); }

// The extension entry points are pointers that can be null. All three are needed together, so the
// second layer is skipped if one is missing.
bool multitextureReady() {
  return ext::glActiveTextureARB && ext::glMultiTexCoord2fARB && ext::glClientActiveTextureARB;
}

// glDrawElements does not check indices against the client arrays, so one index past the last
// vertex would make it read beyond the vector. Both draw functions refuse the whole mesh in that
// case.
bool facesWithin(const cMesh& mesh) {
  for (uint32_t i : mesh.faces)
    if (i >= mesh.vertices.size()) return false;
  return true;
}

void writeVector(cByteWriter& out, const cVector3& v) {
  out.f32(v.x);
  out.f32(v.y);
  out.f32(v.z);
}

// A water mesh names a colour of its own unless it is textured, white, or the usual green.
bool hasOwnColour(const cMesh& water) {
  if (water.textured()) return false;
  const uint8_t* c = water.colour;
  const bool white = c[0] == 255 && c[1] == 255 && c[2] == 255;
  // These bytes are the first three WATER_COLOUR values scaled to 255: 0.1 gives 25.5, rounded to
  // 26, 0.4 gives 102 and 0.2 gives 51.
  const bool usual = c[0] == 26 && c[1] == 102 && c[2] == 51;
  return !white && !usual;
}

// The % operator keeps the sign of its left operand, so a vertex left of the grid would give a
// negative table index. With size 512, -3 leaves -3 and becomes 509.
int positiveModulo(int value, int size) {
  const int r = value % size;
  return r < 0 ? r + size : r;
}

}  // namespace

// ---- Mesh operations

namespace environmentMesh {

void drawLayeredAdditive(const cMesh& mesh) {
  if (mesh.vertices.empty() || mesh.faces.empty() || !facesWithin(mesh)) return;
  // A layer is used only if it has a coordinate for each vertex. The two tests are independent:
  // the mesh can be drawn with both layers, either one, or plain white.
  const bool base = mesh.textureId >= 0 && mesh.texCoords.size() >= mesh.vertices.size();
  const bool second = mesh.layers >= 2 && mesh.layer2Coords.size() >= mesh.vertices.size() && multitextureReady();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
  glDisableClientState(GL_NORMAL_ARRAY);
  // Texture enables and binds go to the active unit, so unit 0 is selected before the base texture
  // is bound. The client-side selection for coordinate arrays is separate and has to be switched
  // as well.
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
    // The environment mode belongs to the active unit. GL_ADD here adds the second texture to unit
    // 0's result, and it is set back to GL_MODULATE below while unit 1 is still selected.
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
  // The colour pointer is read four floats per vertex, so a shorter array draws nothing rather
  // than being read past its end.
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

// Shifts only the first coordinate set, so the second layer stays put while the base slides. At
// DRIFT_U per update, one full texture width takes 50,000 updates.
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

// Table A is read by x alone and table B by x + z, so one wave runs along an axis and the other
// diagonally. With scale 100, a vertex at x = 50, z = -100 has i = 384 and j = 0. With indices 1
// and 510 it reads A[385] and B[894 mod 512 = 382].
void applyWaves(cMesh& mesh, std::vector<float>& colours, const float* tableA, const float* tableB, int indexA,
                int indexB, float scale, float base, float baseGreen, float baseBlue) {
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
    // The height stays within about 0.5 either way, so green and blue move at most 0.125 from
    // their base. Red and alpha are left as setVertexColour wrote them.
    colours[k * 4 + 1] = 0.25f * h + baseGreen;
    colours[k * 4 + 2] = 0.25f * h + baseBlue;
  }
}

}  // namespace environmentMesh

// ---- cEnvironment

cEnvironment::cEnvironment() { fillWaveTables(); }

// Defined here because the header only forward-declares cFireSystem, and destroying the unique_ptr
// members needs the complete type.
cEnvironment::~cEnvironment() = default;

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
  fires.clear();
  // drawFires() rebuilds the systems only when their number differs from the number of fires.
  // Without this clear, a new level with as many fires as the last would keep burning at the old
  // places.
  m_fireSystems.clear();

  std::vector<uint8_t> bytes;
  if (!cByteReader::readFile(fileName, bytes)) {
    cLogMgr::instance()->error("Failed to open environment file %s", fileName);
    return -1;
  }
  cByteReader in(bytes);
  cVector3 light;
  float size = 0, kill = 0, scale = 0, height = 0;
  uint8_t withWater = 0, delay = 0;
  // The reads must follow the order in which save() writes. The chain stops at the first failed
  // read, and ok then skips all later parsing.
  bool ok = in.f32(light.x) && in.f32(light.y) && in.f32(light.z) && in.f32(size) && in.f32(kill) && in.u8(withWater) &&
            in.f32(scale) && in.f32(height) && in.u8(delay);
  cMaterialTable table;
  ok = ok && readCpmMaterials(in, table);
  if (ok) table.resolve(*cTextureSource::current());
  cMesh meshes[3];
  ok = ok && readCpmMesh(in, table, meshes[0]) && readCpmMesh(in, table, meshes[1]);
  // The third mesh is in the file only if the water byte is nonzero. Otherwise meshes[2] stays
  // empty, and that is what water receives.
  if (ok && withWater) ok = readCpmMesh(in, table, meshes[2]);
  if (!ok) {
    cLogMgr::instance()->error("Environment file %s is corrupt", fileName);
    return -1;
  }
  // The fires are optional: a file that ends after its meshes has none.
  std::vector<cVector3> places;
  uint32_t fireCount = 0;
  bool firesRead = true;
  if (in.remaining() > 0) {
    // Each place takes 12 bytes, three floats of four. Both the limit and the bytes left are
    // checked before the loop, and a bad count costs only the fires and the light colour, not the
    // whole load.
    if (!in.u32(fireCount) || fireCount > MAX_FIRES || !in.fits(fireCount, 12)) {
      cLogMgr::instance()->error("Environment file %s places fires it does not hold", fileName);
      fireCount = 0;
      firesRead = false;
    }
    for (uint32_t k = 0; k < fireCount; ++k) {
      cVector3 at;
      if (in.f32(at.x) && in.f32(at.y) && in.f32(at.z)) places.push_back(at);
    }
  }
  // So is the light's colour, after the fires; what follows fires that did not read is not it.
  uint8_t colour[3] = {255, 255, 255};
  if (firesRead && in.remaining() > 0) {
    if (in.remaining() < 3 || !in.u8(colour[0]) || !in.u8(colour[1]) || !in.u8(colour[2])) {
      cLogMgr::instance()->error("Environment file %s ends inside its light colour; white light used", fileName);
      colour[0] = colour[1] = colour[2] = 255;
    }
  }

  // Nothing below can fail the load, so a corrupt file never leaves the scalar fields half
  // replaced.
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
  fires = std::move(places);
  for (int k = 0; k < 3; ++k) lightColour[k] = colour[k];
  characterLight::set(lightColour);
  for (int k = 0; k < 4; ++k) m_waterColour[k] = WATER_COLOUR[k];
  m_ownWaterColour = hasWater && hasOwnColour(water);
  // Only red, green and blue come from the mesh. Alpha keeps the 0.6 copied just above, so a
  // differently coloured sheet is equally see-through.
  if (m_ownWaterColour)
    for (int k = 0; k < 3; ++k) m_waterColour[k] = water.colour[k] / 255.0f;
  if (hasWater) {
    fillWaveTables();
    // A zero counter makes the first update step the waves at once. The colour array must also be
    // sized here, because applyWaves() leaves colours alone when the array is too short.
    m_waveCounter = 0;
    environmentMesh::setVertexColour(water, m_waterColours, m_waterColour[0], m_waterColour[1], m_waterColour[2],
                                     m_waterColour[3]);
  }
  // The light is handed over only at this point, so the hook has to be connected before load() is
  // called.
  if (m_hooks.setLight) m_hooks.setLight(lightPosition);
  return 0;
}

int cEnvironment::save(const char* fileName) const {
  cModel model;
  model.meshes.push_back(backdrop);
  model.meshes.push_back(layeredBackdrop);
  // The mesh order, and leaving water out when the flag byte is 0, must match what load() expects.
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
  writeCpmMaterials(out, table, fileName);
  for (const cMesh& mesh : model.meshes) writeCpmMesh(out, mesh, table.find(mesh));
  const bool white = lightColour[0] == 255 && lightColour[1] == 255 && lightColour[2] == 255;
  // The colour can only be found after a fire count. With no fires and a light of 255, 200, 150, a
  // count of 0 is written first and then the three bytes; otherwise load() would take the colour
  // for a count. White light without fires writes nothing here.
  if (!fires.empty() || !white) {
    out.u32(static_cast<uint32_t>(fires.size()));
    for (const cVector3& at : fires) writeVector(out, at);
  }
  if (!white)
    for (uint8_t c : lightColour) out.u8(c);
  if (!out.save(fileName)) {
    cLogMgr::instance()->error("Failed to write environment file %s", fileName);
    return -1;
  }
  return 0;
}

// Without a window the waves, the kill height and the drift still advance; only drawing is
// skipped. The blended water is drawn after the backdrops so that they show through it.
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
  if (draw) drawFires();
  applyKillHeight();
  environmentMesh::scrollTexCoords(layeredBackdrop, DRIFT_U, 0.0f);
}

// The counter is reloaded on the update that steps, so waveDelay is the number of idle updates
// between steps: 3 moves the water every fourth update, 0 every update.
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
  // Index B runs backwards, so the two waves travel against each other. Adding the table size
  // before subtracting keeps the value from going negative: 0 becomes 511.
  m_waveIndexB = (m_waveIndexB + WAVE_TABLE_SIZE - 1) % WAVE_TABLE_SIZE;
  // The usual green water turns blue-green in its waves; another colour keeps its own.
  const float green = m_ownWaterColour ? m_waterColour[1] : 0.4f, blue = m_ownWaterColour ? m_waterColour[2] : 0.5f;
  environmentMesh::applyWaves(water, m_waterColours, m_waveTableA, m_waveTableB, m_waveIndexA, m_waveIndexB, waveScale,
                              waterHeight, green, blue);
}

void cEnvironment::drawWater() const {
  // The sheet is see-through: whatever lies under it must still be drawn after it.
  glDepthMask(GL_FALSE);
  // The blend function is not set here, so the sheet is blended with whichever one is current.
  glEnable(GL_BLEND);
  environmentMesh::drawVertexColoured(water, m_waterColours);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Fire systems are made on the first drawn frame and advance by one step per draw, so fires
// neither exist nor age while no window is open.
void cEnvironment::drawFires() {
  if (m_fireSystems.size() != fires.size()) {
    m_fireSystems.clear();
    for (size_t k = 0; k < fires.size(); ++k)
      m_fireSystems.push_back(std::make_unique<cFireSystem>(fires[k], static_cast<uint32_t>(k + 1)));
  }
  for (auto& fire : m_fireSystems) {
    fire->update(1.0f);
    fire->draw();
  }
}

void cEnvironment::applyKillHeight() {
  cVector3 position;
  if (!m_hooks.playerPosition || !m_hooks.playerPosition(&position)) return;
  // Written as a negation so that a height that is not a number counts as not below.
  if (!(position.y < killHeight)) return;
  if (hasWater) {
    // Falling into water deals the full MAX_HP as damage, again on each update while the player is
    // below the kill height. A level without water asks for a restart instead.
    if (m_hooks.damagePlayer) m_hooks.damagePlayer(cConfigMgr::instance()->getInt("character", "MAX_HP"));
    return;
  }
  // The player stays below the kill height until the switch happens, so without this test a new
  // restart would be requested every frame.
  const bool pending = m_hooks.levelSwitchPending && m_hooks.levelSwitchPending();
  if (!pending && m_hooks.restartFromSave) m_hooks.restartFromSave();
}
