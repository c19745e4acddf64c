#ifndef MORROWGLEAM_SCRIPT_CMLSCRIPT_H
#define MORROWGLEAM_SCRIPT_CMLSCRIPT_H

#include <memory>
#include <string>
#include <vector>

#include "script/CmlNode.h"
#include "script/CmlProblemLog.h"
#include "script/CmlStandaloneServices.h"

class cCmlServices;

// A loaded level script: the element tree with every call compiled. The running game keeps
// one and reloads it for each level; the intro keeps its own.
class cCmlScript {
 public:
  static constexpr int LOAD_UNREADABLE = -1;
  static constexpr int LOAD_INVALID = -2;

  // Reads and compiles a CML file. 0 on success; LOAD_UNREADABLE when the file cannot be read
  // as XML, LOAD_INVALID when it holds an element the language does not have. After a failure
  // the tree is incomplete and only good for clear(). Without services the script compiles
  // against a standalone set of its own (no catalogue, its own globals).
  int load(const std::string& fileName, cCmlServices* services = nullptr);
  // The same for a document already in memory.
  int loadFromMemory(const std::string& document, cCmlServices* services = nullptr);
  void clear();

  // The level element; null before a load.
  cCmlNode* root() const { return m_root.get(); }
  // What the last load found wrong, in the order found.
  const std::vector<cCmlProblem>& problems() const { return m_problems.problems(); }
  // Whether problems also become rows of the game's log (they do unless told otherwise).
  void setLogging(bool logging) { m_problems.setLogging(logging); }

 private:
  int build(int readResult, const std::string& source, cCmlServices* services);
  bool classify(cCmlNode& node);
  void postProcess(cCmlNode& node, cCmlServices& services);

  std::unique_ptr<cCmlNode> m_root;
  cCmlProblemLog m_problems;
  cCmlStandaloneServices m_ownServices;
};

#endif
