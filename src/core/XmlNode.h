#ifndef MORROWGLEAM_CORE_XMLNODE_H
#define MORROWGLEAM_CORE_XMLNODE_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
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

// The name or value of an attribute: bytes of the document its tree was read from (or of the
// attribute list's own store), always followed by a NUL, so that it reads like a C string.
class cXmlText {
 public:
  cXmlText() = default;
  // The text must stay, with a NUL after its last byte, as long as this refers to it.
  cXmlText(const char* text, size_t size) : m_data(text), m_size(static_cast<uint32_t>(size)) {}

  const char* data() const { return m_data; }
  const char* c_str() const { return m_data; }
  size_t size() const { return m_size; }
  size_t length() const { return m_size; }
  bool empty() const { return m_size == 0; }
  std::string_view view() const { return std::string_view(m_data, m_size); }
  std::string str() const { return std::string(m_data, m_size); }
  operator std::string() const { return str(); }

 private:
  const char* m_data = "";
  uint32_t m_size = 0;
};

inline bool operator==(const cXmlText& a, const cXmlText& b) { return a.view() == b.view(); }
inline bool operator==(const cXmlText& a, std::string_view b) { return a.view() == b; }
inline bool operator==(std::string_view a, const cXmlText& b) { return a == b.view(); }
inline bool operator==(const cXmlText& a, const std::string& b) { return a.view() == b; }
inline bool operator==(const std::string& a, const cXmlText& b) { return a == b.view(); }
inline bool operator==(const cXmlText& a, const char* b) { return a.view() == b; }
inline bool operator==(const char* a, const cXmlText& b) { return a == b.view(); }
template <typename T>
bool operator!=(const cXmlText& a, const T& b) {
  return !(a == b);
}
template <typename T>
bool operator!=(const T& a, const cXmlText& b) {
  return !(a == b);
}
inline bool operator!=(const cXmlText& a, const cXmlText& b) { return !(a == b); }
inline std::string operator+(std::string a, const cXmlText& b) { return a.append(b.data(), b.size()); }
inline std::string operator+(const cXmlText& a, const std::string& b) { return a.str() + b; }
inline std::string operator+(const char* a, const cXmlText& b) { return std::string(a).append(b.data(), b.size()); }
inline std::string operator+(const cXmlText& a, const char* b) { return a.str() + b; }
std::ostream& operator<<(std::ostream& out, const cXmlText& text);

// The attributes of one element, ordered by name like a map but kept in one block: elements
// carry a handful each, and a level holds thousands of elements. Names and values point into
// the document the tree was read from; values set by hand are kept by the list itself.
class cXmlAttributes {
 public:
  struct tEntry {
    tEntry(cXmlText name, cXmlText value) : first(name), second(value) {}
    // Straight from the document's bytes, built where it is kept.
    tEntry(const char* name, size_t nameLength, const char* value, size_t valueLength)
        : first(name, nameLength), second(value, valueLength) {}
    cXmlText first;
    cXmlText second;
  };
  using tEntries = std::vector<tEntry, cXmlPoolAllocator<tEntry>>;
  using const_iterator = tEntries::const_iterator;
  // One attribute as the reader found it in the document.
  struct cSpan {
    const char* name;
    size_t nameLength;
    const char* value;
    size_t valueLength;
  };
  // What operator[] gives: assigning to it sets the attribute's value.
  class cSlot {
   public:
    cSlot& operator=(std::string_view value) {
      m_owner.set(m_name, value);
      return *this;
    }
    operator cXmlText() const;

   private:
    friend class cXmlAttributes;
    cSlot(cXmlAttributes& owner, std::string_view name) : m_owner(owner), m_name(name) {}
    cXmlAttributes& m_owner;
    std::string_view m_name;
  };

  cXmlAttributes();
  cXmlAttributes(const cXmlAttributes&) = delete;
  cXmlAttributes& operator=(const cXmlAttributes&) = delete;
  ~cXmlAttributes();

  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const_iterator find(std::string_view name) const;
  size_t count(std::string_view name) const { return find(name) == end() ? 0 : 1; }
  // Sets the named attribute, keeping copies of both texts.
  void set(std::string_view name, std::string_view value);
  cSlot operator[](std::string_view name) { return cSlot(*this, name); }

 private:
  friend class cXmlReader;
  struct cOwnedText;
  // Takes the attributes of one start tag in the order written: ordered by name, the last of a
  // name winning. The texts stay where they are in the document.
  void assign(std::vector<cSpan>& spans);
  cXmlText keep(std::string_view text);

  tEntries m_entries;
  // Texts given by hand, newest first.
  std::unique_ptr<cOwnedText> m_owned;
};

// One element of a hand-written XML document, read by the game's own lenient reader:
// elements, attributes (quoted, unquoted, bare flags), text and comments; nothing else.
class cXmlNode {
 public:
  enum eFlavour { FLAVOUR_XML = 0, FLAVOUR_CML = 1 };
  using tFactory = std::unique_ptr<cXmlNode> (*)();

  cXmlNode();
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

  std::string getAttribute(std::string_view name) const;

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
  // Points into the document, like the attributes.
  cXmlText name;

 private:
  friend class cXmlReader;
  struct cDocumentText;
  std::unique_ptr<cXmlNode> makeChild() const;

  // The root keeps the text its tree was read from: attribute names and values point into it,
  // so no element of the tree may outlive its root.
  std::unique_ptr<cDocumentText> m_document;
};

#endif
