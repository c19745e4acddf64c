#include "audio/AudioSystem.h"

#include <memory>

#include "core/ConfigMgr.h"

namespace {
std::unique_ptr<cAudioSystem> g_audio;
}

cAudioSystem* cAudioSystem::instance() {
  if (!g_audio) g_audio.reset(new cAudioSystem());
  return g_audio.get();
}

void cAudioSystem::destroy() { g_audio.reset(); }

cAudioSystem::cAudioSystem() : m_distanceMod(cConfigMgr::instance()->getFloat("sound", "MASTER_DISTANCE_MOD")) {}

void cAudioSystem::openDevice() {}

void cAudioSystem::update() {}
