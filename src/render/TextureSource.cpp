/*
 * Sends texture lookups through one replaceable global source, whose default forwards to the
 * renderer singleton.
 */
#include "render/TextureSource.h"

#include "render/Renderer.h"

namespace {
cTextureSource g_rendererSource;
cTextureSource* g_current = &g_rendererSource;
}  // namespace

int cTextureSource::load(const char* fileName) { return cRenderer::instance()->loadTexture(fileName); }

std::string cTextureSource::name(int id) const { return cRenderer::instance()->getTextureName(id); }

cTextureSource* cTextureSource::current() { return g_current; }

cTextureSource* cTextureSource::install(cTextureSource* source) {
  cTextureSource* previous = g_current;
  // Only the pointer is kept, so an installed source must outlive its use.
  g_current = source ? source : &g_rendererSource;
  return previous;
}
