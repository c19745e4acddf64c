#ifndef MORROWGLEAM_CORE_XMLNODE_H
#define MORROWGLEAM_CORE_XMLNODE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cXmlReader;

// One element of a hand-written XML document, read by the game's own lenient reader:
// elements, attributes (quoted, unquoted, bare flags), text and comments; nothing else.
class cXmlNode {
 public:
  enum eFlavour { FLAVOUR_XML = 0, FLAVOUR_CML = 1 };
  using tFactory = std::unique_ptr<cXmlNode> (*)();

  cXmlNode() = default;
  virtual ~cXmlNode();
  cXmlNode(const cXmlNode&) = delete;
  cXmlNode& operator=(const cXmlNode&) = delete;

  // Reads the file into this node as the document's root. 0 on success, -1 on failure
  // (missing file, no "<", or the file ends inside an element).
  int load(const std::string& fileName);
  // The same, from a document already in memory.
  int loadFromMemory(const std::string& document);

  std::string getAttribute(const std::string& name) const;

  // Children of a node of a given flavour are made by that flavour's factory; the script
  // loader registers the CML one.
  static void registerFlavour(int32_t flavour, tFactory factory);

  int32_t flavour = FLAVOUR_XML;
  std::string text;
  std::vector<std::unique_ptr<cXmlNode>> children;
  std::map<std::string, std::string> attributes;
  bool hasChildren = false;
  std::string name;

 private:
  friend class cXmlReader;
  std::unique_ptr<cXmlNode> makeChild() const;
};

#endif
