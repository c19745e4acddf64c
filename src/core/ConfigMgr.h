#ifndef MORROWGLEAM_CORE_CONFIGMGR_H
#define MORROWGLEAM_CORE_CONFIGMGR_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// One ".cfg" file: every value typed by the characters it is written with.
class cConfigFile {
 public:
  static constexpr size_t MAX_LINE = 511;

  cConfigFile() = default;
  explicit cConfigFile(const std::string& path);

  void load(const std::string& path);

  int32_t getInt(const std::string& key);
  float getFloat(const std::string& key);
  std::string getString(const std::string& key);

 private:
  void parseLine(const std::string& line, const std::string& path);

  std::map<std::string, std::string> m_texts;
  std::map<std::string, float> m_floats;
  std::map<std::string, int32_t> m_ints;
};

// The cache of configuration topics; topic "window" is the file "window.cfg". Each file is read
// once, on the first request of its topic, and kept (even when it could not be opened).
class cConfigMgr {
 public:
  static cConfigMgr* instance();
  static void destroy();

  int32_t getInt(std::string topic, std::string key);
  float getFloat(std::string topic, std::string key);
  std::string getString(std::string topic, std::string key);

 private:
  cConfigFile& topicFile(const std::string& topic);

  std::map<std::string, std::unique_ptr<cConfigFile>> m_topics;
};

#endif
