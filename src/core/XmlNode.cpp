#include "core/XmlNode.h"

#include <cstdio>

#include "platform/Platform.h"

namespace {

const char* const REPORT_ERROR = "__XML_REPORT_ERROR";
constexpr size_t MAX_TOKEN = 255;
constexpr int END = -1;

cXmlNode::tFactory g_factories[2] = {nullptr, nullptr};

bool isAlnum(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// Walks a document one character at a time, as the format is defined; the whole document is
// in memory, so putting a character back is a step back of the position.
class cXmlReader {
 public:
  explicit cXmlReader(const std::string& doc) : m_doc(doc) {}

  int get() { return m_pos < m_doc.size() ? static_cast<unsigned char>(m_doc[m_pos++]) : END; }
  void unget(int c) {
    if (c != END && m_pos > 0) --m_pos;
  }

  // Skips up to and including the first character c; false when the document ends first.
  bool skipPast(char c) {
    for (int ch = get(); ch != END; ch = get()) {
      if (ch == c) return true;
    }
    return false;
  }

  std::string token() {
    std::string result;
    bool quoted = false;
    for (;;) {
      const int c = get();
      if (c == END) return REPORT_ERROR;
      if (!quoted && (c == ' ' || c == '\t' || c == '>' || c == '/')) {
        unget(c);
        return result;
      }
      if (c == '"') quoted = !quoted;
      if (result.size() < MAX_TOKEN) result += static_cast<char>(c);
    }
  }

  static void storeAttribute(cXmlNode& node, const std::string& tok) {
    const size_t eq = tok.find('=');
    if (eq == std::string::npos || eq == 0) {
      node.attributes[tok] = "TRUE";
      return;
    }
    std::string value = tok.substr(eq + 1);
    if (!value.empty() && value[0] == '"') value.erase(0, 1);
    const size_t quote = value.find('"');
    if (quote != std::string::npos) value.erase(quote);
    node.attributes[tok.substr(0, eq)] = value;
  }

  void skipComment() {
    int minuses = 0;
    for (int c = get(); c != END; c = get()) {
      if (c == '>' && minuses >= 2) return;
      minuses = c == '-' ? minuses + 1 : 0;
    }
  }

  int element(cXmlNode& node) {
    node.name = token();
    node.hasChildren = true;
    if (node.name == REPORT_ERROR) return -1;

    if (startTag(node) < 0) return -1;
    if (!node.hasChildren) return 0;

    const bool closed = content(node);
    node.hasChildren = !node.children.empty();
    return closed ? 0 : -1;
  }

 private:
  int startTag(cXmlNode& node) {
    for (int c = get(); c != END; c = get()) {
      if (c == '>') return 0;
      if (isAlnum(c)) {
        unget(c);
        const std::string tok = token();
        if (tok == REPORT_ERROR) return -1;
        storeAttribute(node, tok);
      } else if (c == '/') {
        node.hasChildren = false;
        return skipPast('>') ? 0 : -1;
      }
    }
    return -1;
  }

  // True when the content ended with ">", false when the document ended first.
  bool content(cXmlNode& node) {
    for (int c = get(); c != END; c = get()) {
      if (c == '>') return true;
      if (c == '\t' || c == '\r' || c == '\n') continue;
      if (c != '<') {
        node.text += static_cast<char>(c);
        continue;
      }
      const int next = get();
      if (next == '/') return skipPast('>');
      if (next == '!') {
        skipComment();
        continue;
      }
      unget(next);
      std::unique_ptr<cXmlNode> child = node.makeChild();
      cXmlNode& added = *child;
      node.children.push_back(std::move(child));
      element(added);
    }
    return false;
  }

  const std::string& m_doc;
  size_t m_pos = 0;
};

cXmlNode::~cXmlNode() = default;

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
  return reader.element(*this);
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
