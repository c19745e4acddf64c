/*
 * Provides the storage for the extension function pointers, all null at start.
 */
#include "render/GlExtensions.h"

namespace ext {

tActiveTextureARB glActiveTextureARB = nullptr;
tMultiTexCoord2fARB glMultiTexCoord2fARB = nullptr;
tClientActiveTextureARB glClientActiveTextureARB = nullptr;
tFogCoordfEXT glFogCoordfEXT = nullptr;

}  // namespace ext
