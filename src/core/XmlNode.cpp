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

bool isAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool endsToken(char c) { return c == ' ' || c == '\t' || c == '>' || c == '/'; }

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
    bool quoted = false;
    const char* p = m_pos;
    for (; p < m_end; ++p) {
      const char c = *p;
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && endsToken(c)) {
        break;
      }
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

  static void storeAttribute(cXmlNode& node, const char* tok, size_t length) {
    const void* eqFound = std::memchr(tok, '=', length);
    if (!eqFound || eqFound == tok) {
      node.attributes.append(tok, length, "TRUE", 4);
      return;
    }
    const char* eq = static_cast<const char*>(eqFound);
    const char* value = eq + 1;
    const char* valueEnd = tok + length;
    if (value < valueEnd && *value == '"') ++value;
    const void* quote = std::memchr(value, '"', static_cast<size_t>(valueEnd - value));
    if (quote) valueEnd = static_cast<const char*>(quote);
    node.attributes.append(tok, static_cast<size_t>(eq - tok), value, static_cast<size_t>(valueEnd - value));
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
    while (m_pos < m_end) {
      const unsigned char c = static_cast<unsigned char>(*m_pos);
      if (c == '>') {
        ++m_pos;
        node.attributes.settle();
        return 1;
      }
      if (isAlnum(c)) {
        if (!token(start, length)) return -1;
        storeAttribute(node, start, length);
      } else if (c == '/') {
        ++m_pos;
        node.hasChildren = false;
        node.attributes.settle();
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
      while (m_pos < m_end) {
        const char c = *m_pos;
        if (c == '<' || c == '>' || c == '\t' || c == '\r' || c == '\n') break;
        ++m_pos;
      }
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

void cXmlAttributes::append(const char* name, size_t nameLength, const char* value, size_t valueLength) {
  if (m_entries.empty()) m_entries.reserve(4);
  m_entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(name, nameLength),
                         std::forward_as_tuple(value, valueLength));
}

void cXmlAttributes::settle() {
  if (m_entries.size() < 2) return;
  if (m_entries.size() <= 16) {
    // Insertion keeps entries of one name in the order they were written.
    for (size_t i = 1; i < m_entries.size(); ++i) {
      for (size_t j = i; j > 0 && entryBefore(m_entries[j], m_entries[j - 1]); --j) std::swap(m_entries[j], m_entries[j - 1]);
    }
  } else {
    std::stable_sort(m_entries.begin(), m_entries.end(), entryBefore);
  }
  // Of entries with one name, the one written last stands.
  size_t kept = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (i + 1 < m_entries.size() && m_entries[i + 1].first == m_entries[i].first) continue;
    if (kept != i) m_entries[kept] = std::move(m_entries[i]);
    ++kept;
  }
  m_entries.resize(kept);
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
  std::vector<std::unique_ptr<cXmlNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<cXmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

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
