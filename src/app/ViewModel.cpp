#include "app/ViewModel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "app/Game.h"
#include "app/HeldItems.h"
#include "render/CharacterLight.h"
#include "render/Model.h"
#include "script/ItemDef.h"
#include "world/PlayerController.h"
#include "world/WorldObject.h"

namespace {

constexpr uint32_t RECOIL_MS = 180, SWING_MS = 320, THROW_MS = 360;
// At rest: low in the right of a 45-degree view, the muzzle turned a little towards the middle.
constexpr float REST_X = 0.15f, REST_Y = -0.15f, REST_Z = -0.52f, REST_YAW = 10.0f;

float ease(float t) {
  t = std::min(1.0f, std::max(0.0f, t));
  return t * t * (3 - 2 * t);
}

uint32_t durationOf(cViewModel::eMotion m) {
  switch (m) {
    case cViewModel::MOTION_RECOIL:
      return RECOIL_MS;
    case cViewModel::MOTION_SWING:
      return SWING_MS;
    case cViewModel::MOTION_THROW:
      return THROW_MS;
    default:
      return 1;
  }
}

// The front of a model along -z, where a muzzle flash belongs.
cVector3 muzzleOf(const cModel& model) {
  cVector3 front(0, 0, 0);
  bool any = false;
  for (const cMesh& mesh : model.meshes)
    for (const cVector3& v : mesh.vertices)
      if (!any || v.z < front.z) {
        front = v;
        any = true;
      }
  return front;
}

cViewModel* g_instance = nullptr;

}  // namespace

cViewModel::cViewModel() = default;
cViewModel::~cViewModel() = default;

cViewModel* cViewModel::instance() {
  if (!g_instance) g_instance = new cViewModel();
  return g_instance;
}

void cViewModel::destroy() {
  delete g_instance;
  g_instance = nullptr;
}

void cViewModel::setItem(cModel* model, int32_t weaponType) {
  if (model != m_model) m_motion = MOTION_NONE;
  m_model = model;
  m_weaponType = weaponType;
}

void cViewModel::use() {
  switch (m_weaponType) {
    case cItemDef::WEAPON_BALLISTIC:
      m_motion = MOTION_RECOIL;
      break;
    case cItemDef::WEAPON_MELEE:
      m_motion = MOTION_SWING;
      break;
    case cItemDef::WEAPON_PROJECTILE:
      m_motion = MOTION_THROW;
      break;
    default:
      m_motion = MOTION_NONE;
      break;
  }
  m_time = 0;
  m_motionFrames = 0;
}

void cViewModel::step(uint32_t elapsedMs) {
  m_clock += elapsedMs;
  if (m_motion == MOTION_NONE) return;
  m_time += elapsedMs;
  ++m_motionFrames;
  if (m_time >= durationOf(m_motion) && !flashing()) m_motion = MOTION_NONE;
}

float cViewModel::progress() const {
  if (m_motion == MOTION_NONE) return 1.0f;
  return std::min(1.0f, static_cast<float>(m_time) / static_cast<float>(durationOf(m_motion)));
}

void cViewModel::placement(float& x, float& y, float& z, float& pitch, float& yaw, float& roll) const {
  // A slow sway keeps the weapon from looking pasted on.
  const float c = static_cast<float>(m_clock % 100000u);
  x = REST_X + 0.003f * std::sin(c * 0.0011f);
  y = REST_Y + 0.004f * std::sin(c * 0.0023f);
  z = REST_Z;
  pitch = 0;
  yaw = REST_YAW;
  roll = 0;
  const float t = progress();
  switch (m_motion) {
    case MOTION_RECOIL: {
      // A sharp kick up and back, then a slower settle.
      const float kick = t < 0.15f ? t / 0.15f : 1 - ease((t - 0.15f) / 0.85f);
      pitch += 16 * kick;
      z += 0.05f * kick;
      y += 0.012f * kick;
      break;
    }
    case MOTION_SWING: {
      // From high on the right, across and down to the left, then back to rest.
      const float sweep = ease(t / 0.55f), back = ease((t - 0.6f) / 0.4f);
      const float s = sweep * (1 - back);
      const float lift = std::sin(3.14159265f * std::min(1.0f, t / 0.6f)) * (1 - back);
      x += -0.16f * s;
      y += 0.05f * lift - 0.03f * s;
      yaw += 50 * s - 20 * lift;
      pitch += 25 * lift - 30 * s;
      roll += 35 * lift;
      break;
    }
    case MOTION_THROW: {
      const float pull = ease(t / 0.35f) * (1 - ease((t - 0.35f) / 0.25f));
      const float push = ease((t - 0.35f) / 0.25f) * (1 - ease((t - 0.6f) / 0.4f));
      z += 0.08f * pull - 0.14f * push;
      y += 0.06f * pull + 0.02f * push;
      pitch += 30 * pull - 12 * push;
      break;
    }
    default:
      break;
  }
}

void cViewModel::draw(unsigned rampTexture) const {
  if (!m_model) return;
  float x, y, z, pitch, yaw, roll;
  placement(x, y, z, pitch, yaw, roll);
  glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // In front of whatever the scene drew: a thin slice at the near end of the depth range.
  glDepthRange(0.0, 0.02);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_FOG);
  glTranslatef(x, y, z);
  glRotatef(yaw, 0, 1, 0);
  glRotatef(pitch, 1, 0, 0);
  glRotatef(roll, 0, 0, 1);
  // Lit from above and behind the eye, turned into the item's own frame.
  const float a = yaw * 3.14159265f / 180;
  const cVector3 light(30 * std::cos(a) - 60 * std::sin(a), 80, 30 * std::sin(a) + 60 * std::cos(a));
  characterLight::lightProps(true);
  if (rampTexture != 0)
    m_model->drawCelShaded(light, false, rampTexture, false);
  else
    m_model->drawArraysFlat();
  characterLight::lightProps(false);
  if (flashing()) drawFlash();
  glPopMatrix();
  glDepthRange(0.0, 1.0);
  glPopAttrib();
}

void cViewModel::drawFlash() const {
  const cVector3 muzzle = muzzleOf(*m_model);
  const float fade = std::max(0.4f, 1.0f - static_cast<float>(m_time) / FLASH_MS);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  // Fire glows round the muzzle whatever of the gun stands between it and the eye.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  // A star of fire facing the eye, a hot core inside a ragged orange fringe.
  glBegin(GL_TRIANGLE_FAN);
  glColor4f(1.0f, 0.95f, 0.7f, fade);
  glVertex3f(muzzle.x, muzzle.y, muzzle.z - 0.01f);
  const int points = 12;
  for (int i = 0; i <= points; ++i) {
    const float angle = 2 * 3.14159265f * i / points;
    const float r = (i % 2 ? 0.03f : 0.07f) * (0.7f + 0.3f * fade);
    glColor4f(1.0f, 0.55f, 0.1f, 0.0f);
    glVertex3f(muzzle.x + r * std::cos(angle), muzzle.y + r * std::sin(angle), muzzle.z - 0.01f);
  }
  glEnd();
  // The flash reaches out along the barrel too, seen from the side.
  glBegin(GL_TRIANGLES);
  glColor4f(1.0f, 0.85f, 0.4f, fade);
  glVertex3f(muzzle.x - 0.012f, muzzle.y, muzzle.z);
  glVertex3f(muzzle.x + 0.012f, muzzle.y, muzzle.z);
  glColor4f(1.0f, 0.5f, 0.1f, 0.0f);
  glVertex3f(muzzle.x, muzzle.y, muzzle.z - 0.09f);
  glEnd();
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

cModel* cViewModel::modelFor(const cItemDef& item) {
  const std::string key = item.name;
  auto found = m_models.find(key);
  if (found != m_models.end()) return found->second.get();
  std::unique_ptr<cModel> model;
  // A model of the item itself first; a thrown item's flying model only when it has none.
  const std::string candidates[] = {"s_mdl\\" + item.name + ".cpm", "3ds\\" + item.name + ".3ds", item.modelFile};
  for (const std::string& file : candidates) {
    if (file.empty()) continue;
    auto attempt = std::make_unique<cModel>();
    if (attempt->load(file.c_str(), true) >= 0 && attempt->meshCount() > 0) {
      if (file == item.modelFile && item.modelSize > 0) attempt->scaleToSize(item.modelSize);
      model = std::move(attempt);
      break;
    }
  }
  // An item without a model is remembered too, so its files are looked for only once.
  cModel* shown = model.get();
  m_models[key] = std::move(model);
  return shown;
}

void cViewModel::gameFrame(uint32_t elapsedMs) {
  cGame* game = cGame::instance();
  step(elapsedMs);
  // The same models go into the characters' hands, for the views that show them.
  handOutHeldItems([this](const cItemDef& item) { return modelFor(item); });
  cWorldObject* hero = game->player();
  const auto* controller = hero ? dynamic_cast<const cPlayerController*>(hero->controller()) : nullptr;
  if (!controller || game->drawPlayerModel()) {
    m_lastAction = -1;
    return;
  }
  const cItemDef* item = controller->item();
  if (!item || item->weaponType == cItemDef::WEAPON_NONE) {
    setItem(nullptr, 0);
    return;
  }
  setItem(modelFor(*item), item->weaponType);
  // Guns kick when the shot leaves, blows and throws start with the action. The controller
  // counts the action on at the end of each update, so after the update in which its count
  // was n it reads n + 1.
  const int32_t action = controller->actionFrame();
  const int32_t moment = item->weaponType == cItemDef::WEAPON_BALLISTIC ? item->animationAction : 0;
  if (action != m_lastAction && action == moment + 1) use();
  m_lastAction = action;
  draw(cModel::shadeRamp());
}
