#ifndef MORROWGLEAM_TESTS_SCRIPT_CMLTESTFIXTURE_H
#define MORROWGLEAM_TESTS_SCRIPT_CMLTESTFIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "script/CmlScript.h"
#include "script/CmlStandaloneServices.h"
#include "support/TempDir.h"

// Loads small CML documents against a three-item catalogue (coin, key, pistol), in a working
// directory of its own so that each test's log can be read back.
class cCmlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    m_services.setItemNames({"coin", "key", "pistol"});
  }

  // Loads the document and expects it to load.
  cCmlNode& load(const std::string& document) {
    const int result = m_script.loadFromMemory(document, &m_services);
    EXPECT_EQ(result, 0) << document;
    static cCmlNode empty;
    return m_script.root() ? *m_script.root() : empty;
  }

  // The first element below the root along a chain of child positions.
  cCmlNode& at(std::initializer_list<size_t> positions) {
    cCmlNode* node = m_script.root();
    for (size_t p : positions) {
      node = node ? node->child(p) : nullptr;
    }
    EXPECT_NE(node, nullptr);
    static cCmlNode empty;
    return node ? *node : empty;
  }

  bool logHas(const std::string& text) {
    if (m_log.empty()) m_log = finishedLog();
    return m_log.find(text) != std::string::npos;
  }

  bool problemsHave(const std::string& text) const {
    for (const cCmlProblem& p : m_script.problems()) {
      if (p.message.find(text) != std::string::npos) return true;
    }
    return false;
  }

  cCmlStandaloneServices m_services;
  cCmlScript m_script;
  std::string m_log;
};

#endif
