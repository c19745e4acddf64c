#include "core/XmlNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {

const char* const REPORT_ERROR = "__XML_REPORT_ERROR";
constexpr size_t MAX_TOKEN = 255;

cXmlNode::tFactory g_factories[2] = {nullptr, nullptr};

// What each byte means to the reader, looked up once instead of compared one by one.
constexpr uint8_t ENDS_TOKEN = 1;  // a blank, tab, ">" or "/" ends a token outside quotes
constexpr uint8_t QUOTE = 2;
constexpr uint8_t ENDS_TEXT = 4;  // "<", ">", tab, CR and LF interrupt a run of text
constexpr uint8_t ALNUM = 8;

struct cByteClasses {
  uint8_t of[256] = {};
  constexpr cByteClasses() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] |= ALNUM;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] |= ALNUM;
    for (int c = '0'; c <= '9'; ++c) of[c] |= ALNUM;
    for (unsigned char c : {' ', '\t', '>', '/'}) of[c] |= ENDS_TOKEN;
    of[static_cast<unsigned char>('"')] |= QUOTE;
    for (unsigned char c : {'<', '>', '\t', '\r', '\n'}) of[c] |= ENDS_TEXT;
  }
};
constexpr cByteClasses BYTES;

uint8_t classOf(char c) { return BYTES.of[static_cast<unsigned char>(c)]; }
bool isAlnum(unsigned char c) { return (BYTES.of[c] & ALNUM) != 0; }

}  // namespace

// Walks a document held whole in memory. The format is defined character by character; the
// reader takes runs of ordinary characters at once, which gives the same tree. Nesting is
// followed with a stack of its own, so a deep document cannot exhaust the program's stack.
class cXmlReader {
 public:
  explicit cXmlReader(const std::string& doc) : m_pos(doc.data()), m_end(doc.data() + doc.size()) {}

  // Skips up to and including the first character c; false when the document ends first.
  bool skipPast(char c) {
    const void* found = std::memchr(m_pos, c, static_cast<size_t>(m_end - m_pos));
    if (!found) {
      m_pos = m_end;
      return false;
    }
    m_pos = static_cast<const char*>(found) + 1;
    return true;
  }

  int document(cXmlNode& root) {
    const int opened = openElement(root);
    if (opened <= 0) return opened;
    std::vector<cXmlNode*> open;
    open.push_back(&root);
    while (!open.empty()) {
      cXmlNode& node = *open.back();
      const eContent step = content(node);
      if (step == CONTENT_END_OF_DOCUMENT) {
        for (cXmlNode* unfinished : open) unfinished->hasChildren = !unfinished->children.empty();
        return -1;
      }
      if (step == CONTENT_CLOSED) {
        node.hasChildren = !node.children.empty();
        open.pop_back();
        continue;
      }
      if (open.size() >= cXmlNode::MAX_DEPTH) {
        cLogMgr::instance()->error("XML document nested deeper than %d elements; not read",
                                   static_cast<int>(cXmlNode::MAX_DEPTH));
        return -1;
      }
      std::unique_ptr<cXmlNode> made = node.makeChild();
      cXmlNode& child = *made;
      node.children.push_back(std::move(made));
      const int childOpened = openElement(child);
      if (childOpened > 0) {
        open.push_back(&child);
      } else if (childOpened < 0) {
        // Only the end of the document fails an element, and it fails every open one.
        for (cXmlNode* unfinished : open) unfinished->hasChildren = !unfinished->children.empty();
        return -1;
      }
    }
    return 0;
  }

 private:
  enum eContent { CONTENT_CLOSED, CONTENT_CHILD, CONTENT_END_OF_DOCUMENT };

  // A token runs to a blank, tab, ">" or "/" outside quotes; false when the document ends
  // first. The character that ended it stays unread.
  bool token(const char*& start, size_t& length) {
    start = m_pos;
    const char* p = m_pos;
    while (p < m_end) {
      const uint8_t kind = classOf(*p);
      if (kind & ENDS_TOKEN) break;
      if (kind & QUOTE) {
        // Quoted: nothing ends the token before the closing quote.
        const void* closing = std::memchr(p + 1, '"', static_cast<size_t>(m_end - p - 1));
        p = closing ? static_cast<const char*>(closing) + 1 : m_end;
        continue;
      }
      ++p;
    }
    if (p == m_end) {
      m_pos = m_end;
      return false;
    }
    m_pos = p;
    length = static_cast<size_t>(p - start);
    if (length > MAX_TOKEN) length = MAX_TOKEN;
    return true;
  }

  void storeAttribute(const char* tok, size_t length) {
    const void* eqFound = std::memchr(tok, '=', length);
    if (!eqFound || eqFound == tok) {
      m_spans.push_back({tok, length, "TRUE", 4});
      return;
    }
    const char* eq = static_cast<const char*>(eqFound);
    const char* value = eq + 1;
    const char* valueEnd = tok + length;
    if (value < valueEnd && *value == '"') ++value;
    const void* quote = std::memchr(value, '"', static_cast<size_t>(valueEnd - value));
    if (quote) valueEnd = static_cast<const char*>(quote);
    m_spans.push_back({tok, static_cast<size_t>(eq - tok), value, static_cast<size_t>(valueEnd - value)});
  }

  void skipComment() {
    int minuses = 0;
    while (m_pos < m_end) {
      const char c = *m_pos++;
      if (c == '>' && minuses >= 2) return;
      minuses = c == '-' ? minuses + 1 : 0;
    }
  }

  // Name and start tag. 1 when content follows, 0 for an empty element, -1 when the
  // document ends first.
  int openElement(cXmlNode& node) {
    const char* start = nullptr;
    size_t length = 0;
    node.hasChildren = true;
    if (!token(start, length)) {
      node.name = REPORT_ERROR;
      return -1;
    }
    node.name.assign(start, length);
    m_spans.clear();
    while (m_pos < m_end) {
      const unsigned char c = static_cast<unsigned char>(*m_pos);
      if (c == '>') {
        ++m_pos;
        node.attributes.assign(m_spans);
        return 1;
      }
      if (isAlnum(c)) {
        if (!token(start, length)) return -1;
        storeAttribute(start, length);
      } else if (c == '/') {
        ++m_pos;
        node.hasChildren = false;
        node.attributes.assign(m_spans);
        return skipPast('>') ? 0 : -1;
      } else {
        ++m_pos;
      }
    }
    return -1;
  }

  // Reads text and markup up to the next child's name, or past the end of this element.
  eContent content(cXmlNode& node) {
    while (m_pos < m_end) {
      const char* run = m_pos;
      while (m_pos < m_end && !(classOf(*m_pos) & ENDS_TEXT)) ++m_pos;
      if (m_pos > run) node.text.append(run, m_pos);
      if (m_pos == m_end) break;
      const char c = *m_pos++;
      if (c == '>') return CONTENT_CLOSED;
      if (c != '<') continue;
      // A "<" that ends the document still opens a child, which then fails for want of a name.
      if (m_pos == m_end) return CONTENT_CHILD;
      const char next = *m_pos;
      if (next == '/') {
        ++m_pos;
        return skipPast('>') ? CONTENT_CLOSED : CONTENT_END_OF_DOCUMENT;
      }
      if (next == '!') {
        ++m_pos;
        skipComment();
        continue;
      }
      return CONTENT_CHILD;
    }
    return CONTENT_END_OF_DOCUMENT;
  }

  const char* m_pos;
  const char* m_end;
  // The attributes of the start tag being read.
  std::vector<cXmlAttributes::cSpan> m_spans;
};

namespace {

bool entryBefore(const cXmlAttributes::tEntry& a, const cXmlAttributes::tEntry& b) { return a.first < b.first; }

// Nesting of the destructors under way; past a few hundred levels a tree is taken apart
// without recursion.
int g_destroyDepth = 0;
constexpr int RECURSIVE_DESTROY_DEPTH = 200;

}  // namespace

cXmlAttributes::const_iterator cXmlAttributes::find(const std::string& name) const {
  const tEntry probe(name, std::string());
  const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), probe, entryBefore);
  return found != m_entries.end() && found->first == name ? found : m_entries.end();
}

std::string& cXmlAttributes::operator[](const std::string& name) {
  const tEntry probe(name, std::string());
  auto found = std::lower_bound(m_entries.begin(), m_entries.end(), probe, entryBefore);
  if (found == m_entries.end() || found->first != name) found = m_entries.insert(found, probe);
  return found->second;
}

namespace {

// The order of std::string's operator<, on the document's bytes.
bool nameBefore(const cXmlAttributes::cSpan& a, const cXmlAttributes::cSpan& b) {
  const int c = std::memcmp(a.name, b.name, std::min(a.nameLength, b.nameLength));
  return c < 0 || (c == 0 && a.nameLength < b.nameLength);
}

bool sameName(const cXmlAttributes::cSpan& a, const cXmlAttributes::cSpan& b) {
  return a.nameLength == b.nameLength && std::memcmp(a.name, b.name, a.nameLength) == 0;
}

}  // namespace

void cXmlAttributes::assign(std::vector<cSpan>& spans) {
  m_entries.clear();
  if (spans.empty()) return;
  // Stable: entries of one name keep the order they were written in.
  if (spans.size() <= 16) {
    for (size_t i = 1; i < spans.size(); ++i)
      for (size_t j = i; j > 0 && nameBefore(spans[j], spans[j - 1]); --j) std::swap(spans[j], spans[j - 1]);
  } else {
    std::stable_sort(spans.begin(), spans.end(), nameBefore);
  }
  size_t kept = 0;
  for (size_t i = 0; i < spans.size(); ++i)
    if (i + 1 == spans.size() || !sameName(spans[i + 1], spans[i])) ++kept;
  m_entries.reserve(kept);
  // Of entries with one name, the one written last stands.
  for (size_t i = 0; i < spans.size(); ++i) {
    if (i + 1 < spans.size() && sameName(spans[i + 1], spans[i])) continue;
    m_entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(spans[i].name, spans[i].nameLength),
                           std::forward_as_tuple(spans[i].value, spans[i].valueLength));
  }
}

cXmlNode::~cXmlNode() {
  if (g_destroyDepth < RECURSIVE_DESTROY_DEPTH) {
    ++g_destroyDepth;
    children.clear();
    --g_destroyDepth;
    return;
  }
  // Deeper down, children are taken apart one level at a time: every node reaches its own
  // destructor with no children left.
  tChildren pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<cXmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

namespace {

// Blocks for nodes in sizes of 16 bytes, cut from large pieces and kept for the next document
// when their nodes go (the pieces stay with the program: as much as the largest tree took). With the address sanitizer on, every node is allocated on its own so
// that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define MORROWGLEAM_XML_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORROWGLEAM_XML_POOL 0
#endif
#endif
#ifndef MORROWGLEAM_XML_POOL
#define MORROWGLEAM_XML_POOL 1
#endif

constexpr size_t POOL_GRAIN = 16;
constexpr size_t POOL_LARGEST = 512;
constexpr size_t POOL_PIECE = 64 * 1024;

struct cFreeBlock {
  cFreeBlock* next;
};

struct cNodePool {
  cFreeBlock* free[POOL_LARGEST / POOL_GRAIN + 1];
  char* piece;
  size_t left;
};

// Each thread keeps its own; a node may go back to another thread's.
thread_local cNodePool t_pool = {};

}  // namespace

void* xmlPoolAllocate(size_t size) {
  if (size == 0) size = 1;
  if (!MORROWGLEAM_XML_POOL || size > POOL_LARGEST) return ::operator new(size);
  const size_t grains = (size + POOL_GRAIN - 1) / POOL_GRAIN;
  cNodePool& pool = t_pool;
  if (cFreeBlock* block = pool.free[grains]) {
    pool.free[grains] = block->next;
    return block;
  }
  const size_t bytes = grains * POOL_GRAIN;
  if (pool.left < bytes) {
    pool.piece = static_cast<char*>(::operator new(POOL_PIECE));
    pool.left = POOL_PIECE;
  }
  void* block = pool.piece;
  pool.piece += bytes;
  pool.left -= bytes;
  return block;
}

void xmlPoolRelease(void* memory, size_t size) {
  if (!memory) return;
  if (size == 0) size = 1;
  if (!MORROWGLEAM_XML_POOL || size > POOL_LARGEST) {
    ::operator delete(memory);
    return;
  }
  const size_t grains = (size + POOL_GRAIN - 1) / POOL_GRAIN;
  cFreeBlock* block = static_cast<cFreeBlock*>(memory);
  block->next = t_pool.free[grains];
  t_pool.free[grains] = block;
}

void* cXmlNode::operator new(size_t size) { return xmlPoolAllocate(size); }

void cXmlNode::operator delete(void* memory, size_t size) { xmlPoolRelease(memory, size); }

void cXmlNode::registerFlavour(int32_t flavour, tFactory factory) {
  if (flavour >= 0 && flavour < 2) g_factories[flavour] = factory;
}

std::unique_ptr<cXmlNode> cXmlNode::makeChild() const {
  std::unique_ptr<cXmlNode> child;
  if (flavour >= 0 && flavour < 2 && g_factories[flavour]) child = g_factories[flavour]();
  if (!child) child = std::make_unique<cXmlNode>();
  child->flavour = flavour;
  return child;
}

std::string cXmlNode::getAttribute(const std::string& attributeName) const {
  const auto found = attributes.find(attributeName);
  return found == attributes.end() ? std::string() : found->second;
}

int cXmlNode::loadFromMemory(const std::string& document) {
  cXmlReader reader(document);
  if (!reader.skipPast('<')) return -1;
  return reader.document(*this);
}

int cXmlNode::load(const std::string& fileName) {
  FILE* f = platform::openDataFile(fileName, "rb");
  if (!f) return -1;
  std::string document;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) document.append(buffer, n);
  std::fclose(f);
  return loadFromMemory(document);
}
