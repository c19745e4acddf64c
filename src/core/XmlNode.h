#ifndef MORROWGLEAM_CORE_XMLNODE_H
#define MORROWGLEAM_CORE_XMLNODE_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class cXmlReader;

// The attributes of one element, ordered by name like a map but kept in one block: elements
// carry a handful each, and a level holds thousands of elements.
class cXmlAttributes {
 public:
  using tEntry = std::pair<std::string, std::string>;
  using const_iterator = std::vector<tEntry>::const_iterator;

  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const_iterator find(const std::string& name) const;
  size_t count(const std::string& name) const { return find(name) == end() ? 0 : 1; }
  // The value of the named attribute, added empty when it is missing.
  std::string& operator[](const std::string& name);

 private:
  friend class cXmlReader;
  // Appends without ordering; `settle` then orders the entries, the last of a name winning.
  void append(const char* name, size_t nameLength, const char* value, size_t valueLength);
  void settle();

  std::vector<tEntry> m_entries;
};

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

  // Hand-written documents nest a few levels; anything deeper than this is refused, so that
  // every walker of the tree stays shallow.
  static constexpr size_t MAX_DEPTH = 256;

  int32_t flavour = FLAVOUR_XML;
  std::string text;
  std::vector<std::unique_ptr<cXmlNode>> children;
  cXmlAttributes attributes;
  bool hasChildren = false;
  std::string name;

 private:
  friend class cXmlReader;
  std::unique_ptr<cXmlNode> makeChild() const;
};

#endif
