/*
 * Turns a text of words separated by white space into two tables of padded slots, one by command
 * number and one by key code. read() takes in the whole file and hands it to parse(), which begins
 * with reset(), so nothing of an earlier load stays behind. keySlot() answers for every int, since
 * codes outside the table get the unnamed slot.
 */
#include "ui/KeyNameTable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/Platform.h"

const char* const cKeyNameTable::FILE_NAME = "keynames.cfl";

namespace {

// Lays the text over the start of the base, whose remainder is the padding: a 4-letter word over
// 15 blanks keeps 11 of them, and a 17-letter word widens that slot to 17.
std::string padded(const std::string& base, const std::string& text, size_t limit) {
  std::string slot = base;
  const std::string cut = text.substr(0, limit);
  if (slot.size() < cut.size()) slot.resize(cut.size(), ' ');
  slot.replace(0, cut.size(), cut);
  return slot;
}

bool parseCode(const std::string& text, long* code) {
  errno = 0;
  char* end = nullptr;
  *code = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end != text.c_str() && *end == '\0';
}

const std::string& unnamedKey() {
  static const std::string slot = "?" + std::string(cKeyNameTable::KEY_PAD - 1, ' ');
  return slot;
}

}  // namespace

cKeyNameTable::cKeyNameTable() { reset(); }

void cKeyNameTable::reset() {
  for (std::string& slot : m_commands) slot.assign(COMMAND_PAD, ' ');
  for (std::string& slot : m_keys) slot = unnamedKey();
}

void cKeyNameTable::read(const std::string& path) {
  reset();
  FILE* f = platform::openDataFile(path, "rb");
  if (!f) return;
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  fclose(f);
  parse(text);
}

void cKeyNameTable::parse(const std::string& text) {
  reset();
  std::istringstream in(text);
  std::string word;
  for (int c = 0; c < COMMAND_SLOTS && in >> word; ++c) m_commands[c] = padded(m_commands[c], word, SLOT_LIMIT);
  std::string codeText;
  while (in >> word >> codeText) {
    long code = 0;
    // Codes 1 to 321 are kept; any other code skips its pair, and a repeated code takes the later
    // name.
    if (!parseCode(codeText, &code) || code < 1 || code >= KEY_SLOTS) continue;
    m_keys[code] = padded(unnamedKey(), word, SLOT_LIMIT);
  }
}

const std::string& cKeyNameTable::keySlot(int keyCode) const {
  if (keyCode < 0 || keyCode >= KEY_SLOTS) return unnamedKey();
  return m_keys[keyCode];
}

std::string cKeyNameTable::word(const std::string& slot) {
  const size_t end = slot.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : slot.substr(0, end + 1);
}
