#include "app/Cinematic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "script/CmlNode.h"

namespace {

const int32_t LETTERBOX_FRAMES = 20;

cVector3 lerp(const cVector3& a, const cVector3& b, float t) { return a + (b - a) * t; }

// Where frame lies between two key frames, 0 at the first and 1 at the second. Key frame
// numbers come from the level file and may be anywhere in the 32-bit range: the differences
// are taken in 64 bits.
float fraction(int32_t frame, int32_t from, int32_t to) {
  const int64_t span = static_cast<int64_t>(to) - from;
  return static_cast<float>(static_cast<double>(static_cast<int64_t>(frame) - from) / static_cast<double>(span));
}

cVector3 normalisedOr(const cVector3& v, const cVector3& fallback) {
  const float l2 = cVector3::dot(v, v);
  return l2 > 1e-12f ? v * (1.0f / std::sqrt(l2)) : fallback;
}

const cVector3& vectorOf(const cCmlNode* frame, size_t index) {
  static const cVector3 NONE;
  return index < frame->vectors.size() ? frame->vectors[index] : NONE;
}

void colourOf(const cCmlNode* filter, float out[4]) {
  const cVector3& rgb = vectorOf(filter, 0);
  out[0] = rgb.x;
  out[1] = rgb.y;
  out[2] = rgb.z;
  out[3] = filter->alpha();
}

}  // namespace

void cCinematic::reset() {
  m_element = nullptr;
  m_frame = 0;
  m_length = 0;
  m_rememberedState = 0;
  m_filter = nullptr;
}

void cCinematic::start(const cCmlNode* element) {
  if (!element) return;
  const bool wasRunning = m_element && m_frame > 0;
  m_frame = 0;
  m_element = element;
  m_length = element->length();

  const cCmlNode* camera = element->cinematicCamera();
  m_cameraCurrent = 0;
  m_cameraNext = camera && camera->childCount() >= 2 ? 1 : 0;
  m_cameraCurrentFrame = 0;
  m_cameraNextFrame = camera && camera->child(m_cameraNext) ? camera->child(m_cameraNext)->frameNumber() : 0;

  const cCmlNode* player = element->cinematicPlayer();
  m_playerCurrent = 0;
  m_playerNextFrame = player && player->child(0) ? player->child(0)->frameNumber() : 0;
  if (m_hooks.stopPlayer) m_hooks.stopPlayer();

  m_filterStart = 0;
  m_filterEnd = 0;
  m_filter = nullptr;
  for (float& c : m_filterStartColour) c = 0.0f;
  for (size_t i = 0; i < element->childCount(); ++i) {
    const cCmlNode* child = element->child(i);
    if (child->kind != cCmlNode::KIND_FILTER) continue;
    // A filter at frame 0 is where the fade starts from rather than where it goes.
    if (child->frameNumber() == 0) {
      colourOf(child, m_filterStartColour);
      continue;
    }
    m_filter = child;
    m_filterEnd = child->frameNumber();
    break;
  }
  // A cinematic that starts while another plays takes over the state the first one will give
  // back; only a cinematic started from outside one marks the state as its own.
  if (!wasRunning) m_rememberedState = GS_CINEMATIC;
}

float cCinematic::letterbox() const {
  if (!m_element || m_frame <= 0 || m_frame > m_length) return 0.0f;
  // m_frame lies in 1..m_length here, so the difference cannot overflow.
  const int32_t edge = std::min(m_frame, m_length - m_frame + 1);
  return std::min(1.0f, static_cast<float>(edge) / static_cast<float>(LETTERBOX_FRAMES));
}

void cCinematic::step(eGameState* state, float fadeColour[4]) {
  if (*state != GS_CINEMATIC) {
    m_rememberedState = *state;
    *state = GS_CINEMATIC;
  }
  if (m_element && m_frame < m_length) {
    stepCamera();
    stepPlayer();
    stepFilter(fadeColour);
    ++m_frame;
    return;
  }
  m_frame = 0;
  *state = m_rememberedState;
  for (int i = 0; i < 4; ++i) fadeColour[i] = 0.0f;
}

void cCinematic::stepCamera() {
  const cCmlNode* camera = m_element->cinematicCamera();
  if (!camera) return;
  const cCmlNode* current = camera->child(m_cameraCurrent);
  const cCmlNode* next = camera->child(m_cameraNext);
  if (!current || !next) return;
  cVector3 eye = vectorOf(current, 0);
  cVector3 target = vectorOf(current, 1);
  cVector3 up = vectorOf(current, 2);
  if (m_cameraCurrentFrame != m_cameraNextFrame) {
    const float t = fraction(m_frame, m_cameraCurrentFrame, m_cameraNextFrame);
    eye = lerp(eye, vectorOf(next, 0), t);
    target = lerp(target, vectorOf(next, 1), t);
    up = normalisedOr(lerp(up, vectorOf(next, 2), t), cVector3(0.0f, 1.0f, 0.0f));
  }
  if (m_hooks.setView) m_hooks.setView(eye, target, up);
  m_eye = eye;
  if (m_frame == m_cameraNextFrame) {
    m_cameraCurrent = m_cameraNext;
    if (m_cameraNext + 1 < camera->childCount()) ++m_cameraNext;
    m_cameraCurrentFrame = m_cameraNextFrame;
    m_cameraNextFrame = camera->child(m_cameraNext)->frameNumber();
  }
}

void cCinematic::stepPlayer() {
  const cCmlNode* player = m_element->cinematicPlayer();
  if (!player || m_frame != m_playerNextFrame) return;
  const cCmlNode* current = player->child(m_playerCurrent);
  if (current && m_hooks.applyPlayerFrame) m_hooks.applyPlayerFrame(current);
  ++m_playerCurrent;
  const cCmlNode* next = player->child(m_playerCurrent);
  // Past the last frame of the track; a length at the top of the range has no frame after it,
  // and the frame counter never reaches the lowest number.
  m_playerNextFrame = next ? next->frameNumber() : (m_length < INT32_MAX ? m_length + 1 : INT32_MIN);
}

void cCinematic::stepFilter(float fadeColour[4]) {
  if (!m_filter) return;
  float target[4];
  colourOf(m_filter, target);
  const float t = m_filterEnd != m_filterStart ? fraction(m_frame, m_filterStart, m_filterEnd) : 1.0f;
  for (int i = 0; i < 4; ++i) fadeColour[i] = m_filterStartColour[i] + (target[i] - m_filterStartColour[i]) * t;
  if (m_frame == m_filterEnd) {
    m_filterStart = m_filterEnd;
    for (int i = 0; i < 4; ++i) m_filterStartColour[i] = target[i];
    m_filter = filterAfter(m_frame);
    if (m_filter) m_filterEnd = m_filter->frameNumber();
  }
}

const cCmlNode* cCinematic::filterAfter(int32_t frame) const {
  for (size_t i = 0; i < m_element->childCount(); ++i) {
    const cCmlNode* child = m_element->child(i);
    if (child->kind == cCmlNode::KIND_FILTER && child->frameNumber() > frame) return child;
  }
  return nullptr;
}
