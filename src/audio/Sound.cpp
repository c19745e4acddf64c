/*
 * Stores a sound's name, kind and table entry as given, unchecked.
 */
#include "audio/Sound.h"

cSound::cSound(const std::string& name, int32_t kind, int32_t sourceIndex)
    : m_name(name), m_kind(kind), m_sourceIndex(sourceIndex) {}

cSound::~cSound() = default;
