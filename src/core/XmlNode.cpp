#include "core/XmlNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <ostream>

#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {

const char REPORT_ERROR[] = "__XML_REPORT_ERROR";
// The value of a bare word in a start tag.
const char FLAG_VALUE[] = "TRUE";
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

// The first c in [p, end), or end. Most runs searched are a few bytes long (a name, a value, an
// end tag), which a plain loop finds sooner than a library call; longer ones go to memchr.
[[gnu::always_inline]] inline const char* findByte(const char* p, const char* end, char c) {
  constexpr ptrdiff_t SHORT_RUN = 32;
  const char* const shortEnd = end - p > SHORT_RUN ? p + SHORT_RUN : end;
  for (; p < shortEnd; ++p)
    if (*p == c) return p;
  if (p == end) return end;
  const void* found = std::memchr(p, c, static_cast<size_t>(end - p));
  return found ? static_cast<const char*>(found) : end;
}
bool isAlnum(unsigned char c) { return (BYTES.of[c] & ALNUM) != 0; }

}  // namespace

// Walks a document held whole in memory. The format is defined character by character; the
// reader takes runs of ordinary characters at once, which gives the same tree. Nesting is
// followed with a stack of its own, so a deep document cannot exhaust the program's stack.
class cXmlReader {
 public:
  // The reader ends every attribute name and value it keeps with a NUL, in the document itself.
  cXmlReader(char* doc, size_t size) : m_doc(doc), m_pos(doc), m_end(doc + size) {}

  // Skips up to and including the first character c; false when the document ends first.
  bool skipPast(char c) {
    const char* const found = findByte(m_pos, m_end, c);
    if (found == m_end) {
      m_pos = m_end;
      return false;
    }
    m_pos = found + 1;
    return true;
  }

  int document(cXmlNode& root) {
    const int opened = openElement(root);
    if (opened <= 0) return opened;
    m_open.clear();
    m_pending.clear();
    m_open.push_back({&root, 0});
    while (!m_open.empty()) {
      cXmlNode& node = *m_open.back().node;
      const eContent step = content(node);
      if (step == CONTENT_END_OF_DOCUMENT) {
        adoptAllPending();
        return -1;
      }
      if (step == CONTENT_CLOSED) {
        adoptPending(m_open.back());
        m_open.pop_back();
        continue;
      }
      if (m_open.size() >= cXmlNode::MAX_DEPTH) {
        cLogMgr::instance()->error("XML document nested deeper than %d elements; not read",
                                   static_cast<int>(cXmlNode::MAX_DEPTH));
        adoptAllPending();
        return -1;
      }
      m_pending.push_back(node.makeChild());
      cXmlNode& child = *m_pending.back();
      const int childOpened = openElement(child);
      if (childOpened > 0) {
        cOpen& opened = m_open.emplace_back();
        opened.node = &child;
        opened.firstPending = m_pending.size();
      } else if (childOpened < 0) {
        // Only the end of the document fails an element, and it fails every open one.
        adoptAllPending();
        return -1;
      }
    }
    return 0;
  }

 private:
  enum eContent { CONTENT_CLOSED, CONTENT_CHILD, CONTENT_END_OF_DOCUMENT };

  // An element whose content is being read, and where its children begin among the pending.
  struct cOpen {
    cXmlNode* node;
    size_t firstPending;
  };

  // An element's children wait on one stack until its end, then move into a list of exactly
  // their number.
  void adoptPending(const cOpen& open) {
    cXmlNode::tChildren& children = open.node->children;
    const auto first = m_pending.begin() + static_cast<std::ptrdiff_t>(open.firstPending);
    children.insert(children.end(), std::make_move_iterator(first), std::make_move_iterator(m_pending.end()));
    m_pending.erase(first, m_pending.end());
    open.node->hasChildren = !children.empty();
  }

  void adoptAllPending() {
    while (!m_open.empty()) {
      adoptPending(m_open.back());
      m_open.pop_back();
    }
  }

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
        const char* const closing = findByte(p + 1, m_end, '"');
        p = closing == m_end ? m_end : closing + 1;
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

  // The usual attribute, name="value", read in one pass; false (and nothing read) for any
  // other token, which the general reading then takes.
  bool quotedAttribute() {
    const char* p = m_pos;
    while (p < m_end && !(classOf(*p) & (ENDS_TOKEN | QUOTE)) && *p != '=') ++p;
    if (p + 1 >= m_end || *p != '=' || p[1] != '"') return false;
    const char* const eq = p;
    const char* const closing = findByte(eq + 2, m_end, '"');
    if (closing + 1 >= m_end || !(classOf(closing[1]) & ENDS_TOKEN)) return false;
    if (static_cast<size_t>(closing + 1 - m_pos) > MAX_TOKEN) return false;
    cXmlAttributes::cSpan& span = m_spans.emplace_back();
    span.name = m_pos;
    span.nameLength = static_cast<size_t>(eq - m_pos);
    span.value = eq + 2;
    span.valueLength = static_cast<size_t>(closing - (eq + 2));
    m_pos = closing + 1;
    return true;
  }

  void storeAttribute(const char* tok, size_t length) {
    const char* const tokEnd = tok + length;
    const char* const eq = findByte(tok, tokEnd, '=');
    if (eq == tokEnd || eq == tok) {
      cXmlAttributes::cSpan& span = m_spans.emplace_back();
      span.name = tok;
      span.nameLength = length;
      span.value = FLAG_VALUE;
      span.valueLength = sizeof FLAG_VALUE - 1;
      return;
    }
    const char* value = eq + 1;
    if (value < tokEnd && *value == '"') ++value;
    const char* const valueEnd = findByte(value, tokEnd, '"');
    cXmlAttributes::cSpan& span = m_spans.emplace_back();
    span.name = tok;
    span.nameLength = static_cast<size_t>(eq - tok);
    span.value = value;
    span.valueLength = static_cast<size_t>(valueEnd - value);
  }

  // Reads up to and including the first ">" that directly follows two minus signs read after
  // the "<!".
  void skipComment() {
    const char* const start = m_pos;
    while (m_pos < m_end) {
      const char* const close = findByte(m_pos, m_end, '>');
      m_pos = close == m_end ? m_end : close + 1;
      if (close != m_end && close - start >= 2 && close[-1] == '-' && close[-2] == '-') return;
    }
  }

  // Every text of the start tag has been read once the tag ends, so the byte after each name
  // and value (a "=", a quote or what ended the token) may become its NUL.
  void keepAttributes(cXmlNode& node) {
    for (const cXmlAttributes::cSpan& span : m_spans) {
      m_doc[span.name - m_doc + static_cast<ptrdiff_t>(span.nameLength)] = '\0';
      if (span.value != FLAG_VALUE) m_doc[span.value - m_doc + static_cast<ptrdiff_t>(span.valueLength)] = '\0';
    }
    node.attributes.assign(m_spans);
  }

  // Name and start tag. 1 when content follows, 0 for an empty element, -1 when the
  // document ends first.
  int openElement(cXmlNode& node) {
    const char* start = nullptr;
    size_t length = 0;
    node.hasChildren = true;
    if (!token(start, length)) {
      node.name = cXmlText(REPORT_ERROR, sizeof REPORT_ERROR - 1);
      return -1;
    }
    // The byte after the name is still to be read; it becomes the name's NUL with the tag.
    node.name = cXmlText(start, length);
    m_spans.clear();
    const int opened = startTag(node);
    m_doc[start - m_doc + static_cast<ptrdiff_t>(length)] = '\0';
    return opened;
  }

  // The rest of a start tag after the element's name; the same results as openElement.
  int startTag(cXmlNode& node) {
    const char* start = nullptr;
    size_t length = 0;
    while (m_pos < m_end) {
      const unsigned char c = static_cast<unsigned char>(*m_pos);
      if (c == '>') {
        ++m_pos;
        keepAttributes(node);
        return 1;
      }
      if (isAlnum(c)) {
        if (quotedAttribute()) continue;
        if (!token(start, length)) return -1;
        storeAttribute(start, length);
      } else if (c == '/') {
        ++m_pos;
        node.hasChildren = false;
        keepAttributes(node);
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

  char* const m_doc;
  const char* m_pos;
  const char* m_end;
  // The attributes of the start tag being read.
  std::vector<cXmlAttributes::cSpan> m_spans;
  std::vector<cOpen> m_open;
  std::vector<std::unique_ptr<cXmlNode>> m_pending;
};

namespace {

bool entryBefore(const cXmlAttributes::tEntry& entry, std::string_view name) { return entry.first.view() < name; }

// Nesting of the destructors under way; past a few hundred levels a tree is taken apart
// without recursion.
int g_destroyDepth = 0;
constexpr int RECURSIVE_DESTROY_DEPTH = 200;

}  // namespace

struct cXmlAttributes::cOwnedText {
  std::unique_ptr<char[]> bytes;
  std::unique_ptr<cOwnedText> older;
};

struct cXmlNode::cDocumentText {
  std::unique_ptr<char[]> bytes;
  // What the node read before, should it read another document: its earlier children still
  // point into that.
  std::unique_ptr<cDocumentText> earlier;
};

std::ostream& operator<<(std::ostream& out, const cXmlText& text) { return out << text.view(); }

cXmlAttributes::cXmlAttributes() = default;

cXmlAttributes::~cXmlAttributes() {
  // Unlinked one by one: a long chain would otherwise be freed recursively.
  while (m_owned) m_owned = std::move(m_owned->older);
}

cXmlAttributes::const_iterator cXmlAttributes::find(std::string_view name) const {
  const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), name, entryBefore);
  return found != m_entries.end() && found->first.view() == name ? found : m_entries.end();
}

cXmlText cXmlAttributes::keep(std::string_view text) {
  auto owned = std::make_unique<cOwnedText>();
  owned->bytes.reset(new char[text.size() + 1]);
  if (!text.empty()) std::memcpy(owned->bytes.get(), text.data(), text.size());
  owned->bytes[text.size()] = '\0';
  const cXmlText kept(owned->bytes.get(), text.size());
  owned->older = std::move(m_owned);
  m_owned = std::move(owned);
  return kept;
}

void cXmlAttributes::set(std::string_view name, std::string_view value) {
  auto found = std::lower_bound(m_entries.begin(), m_entries.end(), name, entryBefore);
  if (found == m_entries.end() || found->first.view() != name) found = m_entries.insert(found, tEntry(keep(name), cXmlText()));
  found->second = keep(value);
}

cXmlAttributes::cSlot::operator cXmlText() const {
  const auto found = m_owner.find(m_name);
  return found == m_owner.end() ? cXmlText() : found->second;
}

namespace {

// The order of std::string's operator<, on the document's bytes. Attribute names are short, so
// a plain loop beats a library call.
[[gnu::always_inline]] inline bool nameBefore(const cXmlAttributes::cSpan& a, const cXmlAttributes::cSpan& b) {
  const size_t common = std::min(a.nameLength, b.nameLength);
  for (size_t i = 0; i < common; ++i) {
    if (a.name[i] != b.name[i]) return static_cast<unsigned char>(a.name[i]) < static_cast<unsigned char>(b.name[i]);
  }
  return a.nameLength < b.nameLength;
}

[[gnu::always_inline]] inline bool sameName(const cXmlAttributes::cSpan& a, const cXmlAttributes::cSpan& b) {
  if (a.nameLength != b.nameLength) return false;
  for (size_t i = 0; i < a.nameLength; ++i)
    if (a.name[i] != b.name[i]) return false;
  return true;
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
    m_entries.emplace_back(spans[i].name, spans[i].nameLength, spans[i].value, spans[i].valueLength);
  }
}

cXmlNode::cXmlNode() = default;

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

// A document's nodes, attribute lists and child lists are cut one after another from chunks
// of 64 KiB, so that a tree lies in memory in the order it is read and walked. A chunk counts
// the blocks still in use and is given back whole once the last one goes; the trees of a game
// are made and taken apart all at once, so chunks empty quickly. With the address sanitizer
// on, every block is allocated on its own so that a use after free is still caught.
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
constexpr size_t CHUNK_BYTES = 64 * 1024;
// Empty chunks kept for the next document: a level-sized tree takes a few hundred.
constexpr size_t SPARE_CHUNKS = 512;

struct alignas(POOL_GRAIN) cChunk {
  // Blocks cut from this chunk and not given back yet.
  size_t live;
  cChunk* nextSpare;
};

struct cChunkPool {
  cChunk* current;
  char* next;
  char* end;
  cChunk* spares;
  size_t spareCount;
};

// Each thread cuts from its own chunk; a tree is taken apart on the thread that read it.
thread_local cChunkPool t_pool = {};

char* firstBlock(cChunk* chunk) { return reinterpret_cast<char*>(chunk) + sizeof(cChunk); }

cChunk* chunkOf(void* block) {
  return reinterpret_cast<cChunk*>(reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{CHUNK_BYTES} - 1));
}

void giveBackChunk(cChunkPool& pool, cChunk* chunk) {
  if (pool.spareCount < SPARE_CHUNKS) {
    chunk->nextSpare = pool.spares;
    pool.spares = chunk;
    ++pool.spareCount;
    return;
  }
  ::operator delete(chunk, std::align_val_t{CHUNK_BYTES});
}

void startChunk(cChunkPool& pool) {
  cChunk* const old = pool.current;
  cChunk* chunk = pool.spares;
  if (chunk) {
    pool.spares = chunk->nextSpare;
    --pool.spareCount;
  } else {
    chunk = static_cast<cChunk*>(::operator new(CHUNK_BYTES, std::align_val_t{CHUNK_BYTES}));
  }
  chunk->live = 0;
  chunk->nextSpare = nullptr;
  pool.current = chunk;
  pool.next = firstBlock(chunk);
  pool.end = reinterpret_cast<char*>(chunk) + CHUNK_BYTES;
  // A chunk whose blocks are all gone already is of no more use once it is no longer cut from.
  if (old && old->live == 0) giveBackChunk(pool, old);
}

}  // namespace

void* xmlPoolAllocate(size_t size) {
  if (size == 0) size = 1;
  if (!MORROWGLEAM_XML_POOL || size > POOL_LARGEST) return ::operator new(size);
  const size_t bytes = (size + POOL_GRAIN - 1) / POOL_GRAIN * POOL_GRAIN;
  cChunkPool& pool = t_pool;
  if (!pool.current || static_cast<size_t>(pool.end - pool.next) < bytes) startChunk(pool);
  void* const block = pool.next;
  pool.next += bytes;
  ++pool.current->live;
  return block;
}

void xmlPoolRelease(void* memory, size_t size) {
  if (!memory) return;
  if (size == 0) size = 1;
  if (!MORROWGLEAM_XML_POOL || size > POOL_LARGEST) {
    ::operator delete(memory);
    return;
  }
  cChunk* const chunk = chunkOf(memory);
  if (--chunk->live > 0) return;
  cChunkPool& pool = t_pool;
  if (chunk == pool.current) {
    // Still being cut from: the next blocks start again at its beginning.
    pool.next = firstBlock(chunk);
    return;
  }
  giveBackChunk(pool, chunk);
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

std::string cXmlNode::getAttribute(std::string_view attributeName) const {
  const auto found = attributes.find(attributeName);
  return found == attributes.end() ? std::string() : found->second.str();
}

int cXmlNode::loadFromMemory(const std::string& document) {
  // The tree keeps its own copy: names and values point into it.
  auto text = std::make_unique<cDocumentText>();
  text->bytes.reset(new char[document.size() + 1]);
  if (!document.empty()) std::memcpy(text->bytes.get(), document.data(), document.size());
  text->bytes[document.size()] = '\0';
  text->earlier = std::move(m_document);
  m_document = std::move(text);
  cXmlReader reader(m_document->bytes.get(), document.size());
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
