/*
 * Reads ".cfg" files of key and value lines and answers typed requests for their values. Each
 * value is classified by its characters when its line is parsed and goes into the text, float or
 * int map; the getters look in the map of the requested type first, and the two numeric ones then
 * fall back on each other's. A shared manager keeps one parsed file per topic, loading it on the
 * first request. Failures are logged and answered with zero or an empty string, so callers get no
 * error code.
 */
#include "core/ConfigMgr.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {

std::unique_ptr<cConfigMgr> g_configMgr;

enum eValueType { VALUE_INT, VALUE_FLOAT, VALUE_TEXT };

// One character outside digits, '-', '.', 'e' and blanks makes the value text, so "+5" and "1E3"
// are texts. "12" is an int, "1.5" and "1e3" are floats, and an empty value counts as an int that
// parses to 0.
eValueType classify(const std::string& value) {
  bool fractional = false;
  for (char c : value) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '-' && c != '.' && c != 'e' && c != ' ' && c != '\t') return VALUE_TEXT;
    if (c == '.' || c == 'e') fractional = true;
  }
  return fractional ? VALUE_FLOAT : VALUE_INT;
}

// Numbers in a file may be any size; what does not fit is held at the nearest value that does.
int32_t parseInt(const std::string& value) {
  // strtoll itself stops at the limits of long long, so even longer numbers still reach the right
  // clamp below.
  const long long parsed = std::strtoll(value.c_str(), nullptr, 10);
  if (parsed > INT32_MAX) return INT32_MAX;
  if (parsed < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(parsed);
}

float parseFloat(const std::string& value) {
  const double parsed = std::strtod(value.c_str(), nullptr);
  if (std::isnan(parsed)) return 0.0f;
  // Clamping comes before the cast, because converting a double beyond float's range is undefined;
  // strtod's infinity on overflow ends up here too.
  if (parsed > FLT_MAX) return FLT_MAX;
  if (parsed < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(parsed);
}

int32_t truncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // INT32_MAX has no exact float, so the test uses 2^31, the first float too large for the cast.
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

cConfigFile::cConfigFile(const std::string& path) { load(path); }

void cConfigFile::load(const std::string& path) {
  // The maps are emptied before the file is opened, so a failed load leaves no values from an
  // earlier one.
  m_texts.clear();
  m_floats.clear();
  m_ints.clear();

  std::ifstream in(platform::resolveDataPath(path));
  if (!in) {
    cLogMgr::instance()->error("Failed to open config file: " + path);
    return;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Files with Windows line ends leave a '\r' that would otherwise turn a number into a text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > MAX_LINE) {
      cLogMgr::instance()->error("Config line longer than 511 characters skipped in " + path);
      continue;
    }
    if (line.size() <= 3 || line[0] == '~') continue;
    parseLine(line, path);
  }
}

void cConfigFile::parseLine(const std::string& line, const std::string& path) {
  const size_t keyEnd = line.find_first_of(" \t");
  if (keyEnd == std::string::npos) {
    cLogMgr::instance()->error("Config line without a value ignored in " + path + ": " + line);
    return;
  }
  const std::string key = line.substr(0, keyEnd);
  const size_t valueStart = line.find_first_not_of(" \t", keyEnd);
  const std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);

  // A repeated key overwrites its value within one type, but entries of different types stay side
  // by side and the getter decides which is seen.
  switch (classify(value)) {
    case VALUE_TEXT:
      m_texts[key] = value;
      break;
    case VALUE_FLOAT:
      m_floats[key] = parseFloat(value);
      break;
    case VALUE_INT:
      m_ints[key] = parseInt(value);
      break;
  }
}

int32_t cConfigFile::getInt(const std::string& key) {
  const auto i = m_ints.find(key);
  if (i != m_ints.end()) return i->second;
  const auto f = m_floats.find(key);
  if (f != m_floats.end()) {
    cLogMgr::instance()->error("Float value " + key + " requested as int");
    // The fraction is cut off, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return truncateToInt(f->second);
  }
  cLogMgr::instance()->error("Invalid value requested from cfg, " + key);
  return 0;
}

float cConfigFile::getFloat(const std::string& key) {
  const auto f = m_floats.find(key);
  if (f != m_floats.end()) return f->second;
  const auto i = m_ints.find(key);
  if (i != m_ints.end()) {
    cLogMgr::instance()->error("Int value " + key + " requested as float");
    return static_cast<float>(i->second);
  }
  cLogMgr::instance()->error("Invalid value requested from cfg, " + key);
  return 0.0f;
}

// There is no fallback to the numeric maps: a value written as 12 is not found here.
std::string cConfigFile::getString(const std::string& key) {
  const auto t = m_texts.find(key);
  if (t != m_texts.end()) return t->second;
  cLogMgr::instance()->error("Invalid value requested from cfg, " + key);
  return std::string();
}

cConfigMgr* cConfigMgr::instance() {
  // After destroy the next call builds a new manager, which reads its files again.
  if (!g_configMgr) g_configMgr.reset(new cConfigMgr());
  return g_configMgr.get();
}

void cConfigMgr::destroy() { g_configMgr.reset(); }

cConfigFile& cConfigMgr::topicFile(const std::string& topic) {
  auto found = m_topics.find(topic);
  if (found != m_topics.end()) return *found->second;
  // The entry is stored before loading, so a file that fails to open is not tried again. The
  // unique_ptr keeps the returned reference valid while other topics are added.
  cConfigFile& file = *(m_topics[topic] = std::make_unique<cConfigFile>());
  file.load(topic + ".cfg");
  return file;
}

int32_t cConfigMgr::getInt(std::string topic, std::string key) { return topicFile(topic).getInt(key); }

float cConfigMgr::getFloat(std::string topic, std::string key) { return topicFile(topic).getFloat(key); }

std::string cConfigMgr::getString(std::string topic, std::string key) { return topicFile(topic).getString(key); }
