#ifndef MORROWGLEAM_CORE_XMLNODE_H
#define MORROWGLEAM_CORE_XMLNODE_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class cXmlReader;

// Blocks of up to a few hundred bytes for the tree's nodes and attribute lists, kept for the
// next document when they are given back.
void* xmlPoolAllocate(size_t size);
void xmlPoolRelease(void* memory, size_t size);

template <typename T>
struct cXmlPoolAllocator {
  using value_type = T;
  cXmlPoolAllocator() = default;
  template <typename U>
  cXmlPoolAllocator(const cXmlPoolAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(xmlPoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { xmlPoolRelease(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const cXmlPoolAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const cXmlPoolAllocator<U>&) const { return false; }
};

// The attributes of one element, ordered by name like a map but kept in one block: elements
// carry a handful each, and a level holds thousands of elements.
class cXmlAttributes {
 public:
  using tEntry = std::pair<std::string, std::string>;
  using tEntries = std::vector<tEntry, cXmlPoolAllocator<tEntry>>;
  using const_iterator = tEntries::const_iterator;
  // One attribute as the reader found it in the document.
  struct cSpan {
    const char* name;
    size_t nameLength;
    const char* value;
    size_t valueLength;
  };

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
  // Takes the attributes of one start tag in the order written: ordered by name, the last of a
  // name winning, each string made once.
  void assign(std::vector<cSpan>& spans);

  tEntries m_entries;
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

  // Nodes (of every flavour) come from blocks kept for them: a level makes tens of thousands
  // and takes them apart all at once, which the general allocator does slowly.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size);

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
  bool hasChildren = false;
  std::string text;
  using tChildren = std::vector<std::unique_ptr<cXmlNode>, cXmlPoolAllocator<std::unique_ptr<cXmlNode>>>;
  tChildren children;
  cXmlAttributes attributes;
  std::string name;

 private:
  friend class cXmlReader;
  std::unique_ptr<cXmlNode> makeChild() const;
};

#endif
