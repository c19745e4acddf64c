#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/XmlNode.h"
#include "support/TempDir.h"

namespace {

TEST(XmlReader, ReadsElementsAttributesAndText) {
  cXmlNode root;
  ASSERT_EQ(root.loadFromMemory("<level name=\"First level\" fog=0.5 hidden>\n"
                                "\t<object type=door pos=\"1,2,3\"/>\n"
                                "\t<text> Hello  there </text>\n"
                                "</level>\n"),
            0);
  EXPECT_EQ(root.name, "level");
  EXPECT_EQ(root.getAttribute("name"), "First level");
  EXPECT_EQ(root.getAttribute("fog"), "0.5");
  EXPECT_EQ(root.getAttribute("hidden"), "TRUE");
  EXPECT_EQ(root.getAttribute("missing"), "");
  EXPECT_TRUE(root.hasChildren);
  ASSERT_EQ(root.children.size(), 2u);

  const cXmlNode& object = *root.children[0];
  EXPECT_EQ(object.name, "object");
  EXPECT_EQ(object.getAttribute("type"), "door");
  EXPECT_EQ(object.getAttribute("pos"), "1,2,3");
  EXPECT_FALSE(object.hasChildren);
  EXPECT_TRUE(object.text.empty());

  const cXmlNode& text = *root.children[1];
  EXPECT_EQ(text.text, " Hello  there ");
  EXPECT_FALSE(text.hasChildren);  // text alone makes no children
  EXPECT_EQ(root.text, "");        // only tabs and line feeds stood between the tags
}

TEST(XmlReader, LenientRules) {
  const struct {
    const char* doc;
    const char* attribute;
    const char* value;
  } cases[] = {
      {"<a x=1 x=2/>", "x", "2"},                         // later attribute wins
      {"<a v=\"with > and / inside\"/>", "v", "with > and / inside"},
      {"<a v=\"cut\"here/>", "v", "cut"},                 // value cut at its first quote
      {"<a =odd/>", "odd", ""},                           // a lone "=" cannot begin an attribute
      {"<a ,;x=3/>", "x", "3"},                           // junk before an attribute is skipped
      {"<a v=unquoted/>", "v", "unquoted"},               // an unquoted value runs to the "/"
  };
  for (const auto& c : cases) {
    cXmlNode n;
    ASSERT_EQ(n.loadFromMemory(c.doc), 0) << c.doc;
    if (std::string(c.value).empty()) {
      EXPECT_EQ(n.getAttribute(c.attribute), "TRUE") << c.doc;
    } else {
      EXPECT_EQ(n.getAttribute(c.attribute), c.value) << c.doc;
    }
  }
}

TEST(XmlReader, LineEndsDoNotEndAToken) {
  cXmlNode n;
  ASSERT_EQ(n.loadFromMemory("<a\r\nv=1/>"), 0);
  EXPECT_EQ(n.name, "a\r\nv=1");  // the name token runs to the "/": the line end did not end it
}

TEST(XmlReader, EndTagsAreNotMatchedAndEntitiesStayAsWritten) {
  cXmlNode n;
  ASSERT_EQ(n.loadFromMemory("<a><b>x &lt; y</c>tail</z>"), 0);
  ASSERT_EQ(n.children.size(), 1u);
  EXPECT_EQ(n.children[0]->text, "x &lt; y");
  EXPECT_EQ(n.text, "tail");
}

TEST(XmlReader, CommentsInsideElementsAreSkipped) {
  cXmlNode n;
  ASSERT_EQ(n.loadFromMemory("<a>one<!-- <b>not a child</b> - -- -->two</a>"), 0);
  EXPECT_TRUE(n.children.empty());
  EXPECT_FALSE(n.hasChildren);
  EXPECT_EQ(n.text, "onetwo");
}

TEST(XmlReader, CommentBeforeTheRootOpensTheRoot) {
  cXmlNode n;
  // The first "<" opens the root, whose name is then "!--", and the real root becomes its child.
  EXPECT_EQ(n.loadFromMemory("<!-- note --><a/>"), -1);
  EXPECT_EQ(n.name, "!--");
  ASSERT_EQ(n.children.size(), 1u);
  EXPECT_EQ(n.children[0]->name, "a");
}

TEST(XmlReader, GreaterThanInTextEndsTheElement) {
  cXmlNode n;
  ASSERT_EQ(n.loadFromMemory("<a><b>one>two</b></a>"), 0);
  ASSERT_EQ(n.children.size(), 1u);
  EXPECT_EQ(n.children[0]->text, "one");
  EXPECT_EQ(n.text, "two");  // then "</b>" closes a
}

TEST(XmlReader, FailuresReachTheRoot) {
  const char* const broken[] = {
      "",                          // no "<"
      "no markup at all",          //
      "<level><object name=x>",    // ends inside an element
      "<level><object name=\"x",   // ends inside a quoted value
      "<level><!-- unterminated",  // ends inside a comment
      "<a",                        // ends in the name
      "<a b=1",                    // ends in the start tag
      "<a/",                       // ends after the slash
      "<a><",                      // ends after a child's "<"
  };
  for (const char* doc : broken) {
    cXmlNode n;
    EXPECT_EQ(n.loadFromMemory(doc), -1) << doc;
  }
}

TEST(XmlReader, TruncatesTokensOverTheLimit) {
  const std::string longName(1000, 'n');
  const std::string longValue(1000, 'v');
  cXmlNode n;
  ASSERT_EQ(n.loadFromMemory("<" + longName + " k=" + longValue + "/>"), 0);
  EXPECT_EQ(n.name, std::string(255, 'n'));
  EXPECT_EQ(n.getAttribute("k"), std::string(253, 'v'));
}

TEST(XmlReader, ChildrenTakeTheFlavourOfTheirParent) {
  cXmlNode n;
  n.flavour = cXmlNode::FLAVOUR_CML;
  ASSERT_EQ(n.loadFromMemory("<a><b><c/></b></a>"), 0);
  ASSERT_EQ(n.children.size(), 1u);
  EXPECT_EQ(n.children[0]->flavour, cXmlNode::FLAVOUR_CML);
  EXPECT_EQ(n.children[0]->children[0]->flavour, cXmlNode::FLAVOUR_CML);
}

TEST(XmlReader, AFailedDocumentKeepsWhatItReadInPlace) {
  // The caller discards it, but the part read must hang together for that: every element read
  // sits below its parent in document order.
  cXmlNode n;
  ASSERT_EQ(n.loadFromMemory("<a><b x=1/><c><d y=2><e>"), -1);
  ASSERT_EQ(n.children.size(), 2u);
  EXPECT_EQ(n.children[0]->getAttribute("x"), "1");
  const cXmlNode& c = *n.children[1];
  EXPECT_EQ(c.name, "c");
  ASSERT_EQ(c.children.size(), 1u);
  EXPECT_EQ(c.children[0]->getAttribute("y"), "2");
  ASSERT_EQ(c.children[0]->children.size(), 1u);
  EXPECT_EQ(c.children[0]->children[0]->name, "e");
}

std::string numberedDocument(int tag, int elements) {
  std::string doc = "<root tag=" + std::to_string(tag) + ">";
  for (int i = 0; i < elements; ++i)
    doc += "<e n=\"" + std::to_string(i) + "\" long=\"value number " + std::to_string(i * tag) +
           " of a document\">text " + std::to_string(i) + "</e>";
  return doc + "</root>";
}

void expectNumbered(const cXmlNode& root, int tag, int elements) {
  ASSERT_EQ(root.getAttribute("tag"), std::to_string(tag));
  ASSERT_EQ(root.children.size(), static_cast<size_t>(elements));
  for (int i = 0; i < elements; ++i) {
    const cXmlNode& e = *root.children[static_cast<size_t>(i)];
    ASSERT_EQ(e.getAttribute("n"), std::to_string(i)) << tag;
    ASSERT_EQ(e.getAttribute("long"), "value number " + std::to_string(i * tag) + " of a document") << tag;
    ASSERT_EQ(e.text, "text " + std::to_string(i)) << tag;
  }
}

TEST(XmlReader, TreesLiveAndDieInAnyOrder) {
  // Trees share the reader's memory; one taken apart must leave the others whole, however
  // their lifetimes overlap. Big enough to span many blocks of that memory.
  constexpr int ELEMENTS = 3000;
  std::vector<std::unique_ptr<cXmlNode>> trees;
  for (int tag = 1; tag <= 4; ++tag) {
    trees.push_back(std::make_unique<cXmlNode>());
    ASSERT_EQ(trees.back()->loadFromMemory(numberedDocument(tag, ELEMENTS)), 0);
  }
  trees[1].reset();
  trees[2]->children.erase(trees[2]->children.begin() + 5, trees[2]->children.end() - 5);
  trees[1] = std::make_unique<cXmlNode>();
  ASSERT_EQ(trees[1]->loadFromMemory(numberedDocument(5, ELEMENTS)), 0);
  trees[0].reset();
  trees[2].reset();
  trees[0] = std::make_unique<cXmlNode>();
  ASSERT_EQ(trees[0]->loadFromMemory(numberedDocument(6, ELEMENTS)), 0);
  expectNumbered(*trees[0], 6, ELEMENTS);
  expectNumbered(*trees[1], 5, ELEMENTS);
  expectNumbered(*trees[3], 4, ELEMENTS);
}

class XmlFileTest : public cTempDirTest {};

TEST_F(XmlFileTest, LoadsFromADataPathAndFailsOnAMissingFile) {
  writeFile("levels/first.xml", "<level><object name=door/></level>");
  cXmlNode n;
  ASSERT_EQ(n.load("levels\\first.xml"), 0);
  ASSERT_EQ(n.children.size(), 1u);
  EXPECT_EQ(n.children[0]->getAttribute("name"), "door");
  cXmlNode missing;
  EXPECT_EQ(missing.load("nothing.xml"), -1);
}

std::string nested(size_t depth) {
  std::string doc;
  for (size_t i = 0; i < depth; ++i) doc += "<e>";
  for (size_t i = 0; i < depth; ++i) doc += "</e>";
  return doc;
}

TEST_F(XmlFileTest, NestingIsReadUpToTheLimitAndRefusedBeyondIt) {
  {
    cXmlNode atLimit;
    ASSERT_EQ(atLimit.loadFromMemory(nested(cXmlNode::MAX_DEPTH)), 0);
    size_t depth = 1;
    for (const cXmlNode* n = &atLimit; !n->children.empty(); n = n->children[0].get()) ++depth;
    EXPECT_EQ(depth, cXmlNode::MAX_DEPTH);
  }
  // Deep enough to have overrun the stack of a reader that recursed per element.
  for (const size_t depth : {cXmlNode::MAX_DEPTH + 1, size_t{60000}, size_t{400000}}) {
    cXmlNode n;
    EXPECT_EQ(n.loadFromMemory(nested(depth)), -1) << depth;
  }
  EXPECT_NE(finishedLog().find("XML document nested deeper than 256 elements; not read"), std::string::npos);
}

struct cCountedNode : cXmlNode {
  explicit cCountedNode(int& destroyed) : m_destroyed(destroyed) {}
  ~cCountedNode() override { ++m_destroyed; }
  int& m_destroyed;
};

TEST(XmlReader, DestroyingAVeryDeepTreeNeedsNoDeepRecursion) {
  // Built by hand past any reader limit: a recursive destructor would overrun the stack here.
  int destroyed = 0;
  constexpr int DEPTH = 1000000;
  auto root = std::make_unique<cCountedNode>(destroyed);
  cXmlNode* tip = root.get();
  for (int i = 0; i < DEPTH; ++i) {
    tip->children.push_back(std::make_unique<cCountedNode>(destroyed));
    tip = tip->children.back().get();
  }
  root.reset();
  EXPECT_EQ(destroyed, DEPTH + 1);
}

}  // namespace
