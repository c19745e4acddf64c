/*
 * Hands out texture ids as one-based positions in a growing name list, so ids stay valid and 0 is
 * never issued.
 */
#include "render/TextureNames.h"

#include <strings.h>

#include "render/Image.h"

int cTextureNames::load(const char* fileName) {
  if (!fileName || !*fileName) return -1;
  // The first spelling is kept, and repeats never reach the picture check.
  for (size_t i = 0; i < m_names.size(); ++i)
    if (strcasecmp(m_names[i].c_str(), fileName) == 0) return static_cast<int>(i) + 1;
  m_names.push_back(fileName);
  if (cImage::locate(fileName).empty()) m_missing.push_back(fileName);
  return static_cast<int>(m_names.size());
}

std::string cTextureNames::name(int id) const {
  if (id < 1 || id > static_cast<int>(m_names.size())) return std::string();
  return m_names[static_cast<size_t>(id) - 1];
}
