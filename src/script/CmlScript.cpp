/*
 * Turns a level document into a compiled element tree. Loading drops the previous tree, reads the
 * new one and then walks it twice: the first walk goes parents first and sets kind, key and parent
 * link, the second goes children first and stores compiled calls and derived numbers in shared
 * node fields such as valueA and valueF, whose meaning depends on the kind. The second walk starts
 * only if the first accepted every element, so its steps can rely on those fields. Problems found
 * while compiling are recorded but do not change the load's result.
 */
#include "script/CmlScript.h"

#include <cmath>

#include "script/CmlCompiler.h"
#include "script/CmlHash.h"
#include "script/CmlServices.h"
#include "script/CmlValue.h"

namespace {

constexpr float PI = 3.141592f;
// Marks a frame without a speed attribute. Written speeds are divided by 1000, so a script would
// have to say -256000 to produce the same value.
constexpr float UNSET_SPEED = -256.0f;
// Vector attributes shorter than this cannot hold three numbers and leave the default.
constexpr size_t MIN_VECTOR_TEXT = 5;

// A zero vector stays zero instead of turning into NaNs.
cVector3 safeNormalized(const cVector3& v) {
  const float length = cVector3::length(v);
  return length > 0.0f ? v / length : cVector3();
}

// The result doubles as the slot in a node's reactions table, so the table must hold
// REACTION_COUNT entries; -1 means the type is unknown.
int32_t reactionIndex(const std::string& type) {
  for (int32_t t = 0; t < REACTION_COUNT; ++t) {
    if (type == cmlReactionName(t)) return t;
  }
  return -1;
}

// The per-kind work done once an element's children are finished.
class cPostSteps {
 public:
  cPostSteps(cCmlServices& services, cCmlProblemLog& problems)
      : m_services(services), m_problems(problems), m_compiler(services, problems) {}

  void run(cCmlNode& node) {
    switch (node.kind) {
      case cCmlNode::KIND_OBJECT:
        object(node);
        break;
      case cCmlNode::KIND_ACTION:
        action(node);
        break;
      case cCmlNode::KIND_REACTION:
        reaction(node);
        break;
      case cCmlNode::KIND_REQUIREMENT:
        requirement(node);
        break;
      case cCmlNode::KIND_DIALOGUE:
        dialogue(node);
        break;
      case cCmlNode::KIND_ITEM:
        item(node);
        break;
      case cCmlNode::KIND_CINEMATIC:
        cinematic(node);
        break;
      case cCmlNode::KIND_FRAME:
        frame(node);
        break;
      case cCmlNode::KIND_FILTER:
        filter(node);
        break;
      default:
        break;
    }
  }

 private:
  void action(cCmlNode& node) {
    // One pass over the children gives the first reaction of each type.
    node.reactions.assign(REACTION_COUNT, nullptr);
    for (size_t i = 0; i < node.childCount(); ++i) {
      cCmlNode* child = node.child(i);
      if (child->kind != cCmlNode::KIND_REACTION) continue;
      const int32_t type = reactionIndex(child->attribute("type"));
      // The empty-slot test makes the first reaction of a type win; later duplicates and unknown
      // types stay in the tree but get no slot.
      if (type >= 0 && !node.reactions[static_cast<size_t>(type)]) node.reactions[static_cast<size_t>(type)] = child;
    }
    node.calls = m_compiler.procedureList(node, "on_set");
  }

  // Reactions written straight into an object are defaults for each of its actions that has
  // none of that type.
  void object(cCmlNode& node) {
    // Fills the object's own reactions table, which the loop below reads as the source of
    // defaults.
    action(node);
    // Kept as a cosine: a fov of 60 gives 0.5, 120 gives -0.5, and an empty one reads as 0 and
    // gives 1.
    node.valueF = std::cos(cmlDecimal(node.attribute("fov")) * PI / 180.0f);
    for (size_t t = 0; t < REACTION_COUNT; ++t) {
      cCmlNode* fallback = node.reactions[t];
      if (!fallback) continue;
      for (size_t i = 0; i < node.childCount(); ++i) {
        cCmlNode* child = node.child(i);
        // The action's table already has its full size here because children are processed before
        // the object. The slot receives a pointer to the same reaction node, not a copy, so
        // actions can share one default.
        if (child->kind == cCmlNode::KIND_ACTION && !child->reactions[t]) child->reactions[t] = fallback;
      }
    }
  }

  void reaction(cCmlNode& node) {
    node.calls = m_compiler.procedureList(node, "do");
    const std::string& type = node.attribute("type");
    // The remaining types have no point or distance, so their valueA and valueF are left as they
    // were.
    if (type != cmlReactionName(REACTION_DISTANCE_EXCEEDS) && type != cmlReactionName(REACTION_DISTANCE_FALLS_BELOW)) {
      return;
    }
    const std::string& point = node.attribute("point");
    // Any text other than "player" or "self", an empty one included, means the origin.
    node.valueA = point == "player" ? POINT_PLAYER : point == "self" ? POINT_SELF : POINT_ORIGIN;
    node.valueF = cmlDecimal(node.attribute("distance"));
  }

  void requirement(cCmlNode& node) {
    node.calls = m_compiler.procedureList(node, "do");
    node.conditions = m_compiler.conditionList(node, "test");
  }

  // Each "^9" of the text is followed by a call up to its ")"; the call moves into the list
  // and the text keeps only its index there, which the dialogue runs when it reaches it.
  void dialogue(cCmlNode& node) {
    static const std::string MARKER = "^9";
    const std::string& text = node.text;
    std::string rewritten;
    std::vector<std::string> embedded;
    size_t pos = 0;
    for (;;) {
      const size_t marker = text.find(MARKER, pos);
      if (marker == std::string::npos) {
        rewritten.append(text, pos, std::string::npos);
        break;
      }
      const size_t start = marker + MARKER.size();
      // The marker itself is copied too, so "Hi ^9f(1) bye" becomes "Hi ^90 bye" with "f(1)" as
      // call 0.
      rewritten.append(text, pos, start - pos);
      const size_t close = text.find(')', start);
      const size_t end = close == std::string::npos ? text.size() : close + 1;
      // Without a closing bracket the whole rest of the text is taken as the call, and the next
      // search finds no further marker.
      embedded.push_back(text.substr(start, end - start));
      rewritten += std::to_string(embedded.size() - 1);
      pos = end;
    }
    // Assigned only after the scan, because text refers to node.text and the positions above
    // belong to the old contents.
    node.text = rewritten;
    node.calls.clear();
    // One entry is added per marker whatever the compiler makes of it, so the indexes written into
    // the text keep matching the list.
    for (const std::string& call : embedded) node.calls.push_back(m_compiler.procedure(node, "text", call));
  }

  void item(cCmlNode& node) {
    const std::string& source = node.attribute("src");
    node.item = m_services.findItem(source);
    // The index decides whether the item exists, since the definition can be null for a known item
    // when definitions are not loaded. An unknown item is reported and the load goes on.
    if (m_services.findItemIndex(source) < 0) {
      m_problems.report(&node, "src", "CML item %s specified unexisting object \"%s\"", node.attribute("name").c_str(),
                        source.c_str());
    }
    node.valueA = cmlInteger(node.attribute("skill"));
  }

  void cinematic(cCmlNode& node) {
    node.valueA = cmlInteger(node.attribute("length"));
    // A cinematic reuses the reactions table: slot 0 is the camera track and slot 1 the player
    // track, so it must not be indexed by reaction type.
    node.reactions = {node.firstChildOfKind(cCmlNode::KIND_CAMERA), node.firstChildOfKind(cCmlNode::KIND_PLAYER_CIN)};
  }

  void frame(cCmlNode& node) {
    node.key = cmlInteger(node.attribute("number"));
    // Sized once before the references below are taken; resizing the vector later would leave them
    // dangling.
    node.vectors.assign(3, cVector3());
    cVector3& position = node.vectors[0];
    cVector3& target = node.vectors[1];
    cVector3& up = node.vectors[2];
    node.valueF = UNSET_SPEED;
    node.valueA = 0;
    node.valueB = 0;

    const std::string& pos = node.attribute("pos");
    const std::string& targetText = node.attribute("target");
    const std::string& dir = node.attribute("dir");
    const std::string& upText = node.attribute("up");
    if (pos.size() >= MIN_VECTOR_TEXT) position = parseVector3(pos);
    if (targetText.size() >= MIN_VECTOR_TEXT) target = parseVector3(targetText);
    if (dir.size() >= MIN_VECTOR_TEXT) {
      // A camera looks at a point; a player in a cinematic only needs a heading.
      const bool camera = node.parent && node.parent->kind == cCmlNode::KIND_CAMERA;
      // Position has to be parsed before this, as a camera's dir is an offset from it: pos (1,0,0)
      // with dir (0,0,1) looks at (1,0,1). When both are given, dir replaces target.
      target = camera ? position + parseVector3(dir) : safeNormalized(parseVector3(dir));
    }
    // With no usable up text, up is derived from the line of sight. From the origin towards
    // (0,0,1), side is (1,0,0) and up is (0,1,0). A vertical line of sight gives a zero side,
    // which safeNormalized keeps at zero instead of NaN.
    if (upText.size() < MIN_VECTOR_TEXT && cVector3::dot(target, target) > 1e-8f) {
      const cVector3 forward = safeNormalized(target - position);
      const cVector3 side = safeNormalized(cVector3(forward.z, 0.0f, -forward.x));
      up = safeNormalized(cVector3::cross(forward, side));
    } else {
      up = safeNormalized(parseVector3(upText));
    }

    const std::string& speed = node.attribute("speed");
    // A written speed of 1500 is stored as 1.5; an explicit 0 is stored as 0 and stays distinct
    // from UNSET_SPEED.
    if (!speed.empty()) node.valueF = cmlDecimal(speed) / 1000.0f;
    const std::string& upper = node.attribute("upper_anim");
    const std::string& lower = node.attribute("lower_anim");
    if (!upper.empty()) node.valueA = cmlHash(upper);
    if (!lower.empty()) node.valueB = cmlHash(lower);
  }

  void filter(cCmlNode& node) {
    node.key = cmlInteger(node.attribute("frame"));
    node.valueF = cmlDecimal(node.attribute("alpha"));
    // Two vectors are allocated but only the first is read from the script; the second starts at
    // zero.
    node.vectors.assign(2, cVector3());
    node.vectors[0] = parseVector3(node.attribute("rgb"));
  }

  cCmlServices& m_services;
  cCmlProblemLog& m_problems;
  cCmlCompiler m_compiler;
};

// Depth first: a node's step runs once all its descendants have theirs, so it may read what they
// computed.
void postOrder(cCmlNode& node, cPostSteps& steps) {
  for (size_t i = 0; i < node.childCount(); ++i) postOrder(*node.child(i), steps);
  steps.run(node);
}

}  // namespace

int cCmlScript::load(const std::string& fileName, cCmlServices* services) {
  clear();
  // The factory and the root's flavour are set before reading, because the walks that follow treat
  // every child as a cCmlNode.
  cXmlNode::registerFlavour(cXmlNode::FLAVOUR_CML, &cCmlNode::create);
  m_root = std::make_unique<cCmlNode>();
  m_root->flavour = cXmlNode::FLAVOUR_CML;
  return build(m_root->load(fileName), fileName, services);
}

int cCmlScript::loadFromMemory(const std::string& document, cCmlServices* services) {
  clear();
  cXmlNode::registerFlavour(cXmlNode::FLAVOUR_CML, &cCmlNode::create);
  m_root = std::make_unique<cCmlNode>();
  m_root->flavour = cXmlNode::FLAVOUR_CML;
  return build(m_root->loadFromMemory(document), "(memory)", services);
}

// The standalone services are not reset, so global slots handed out in earlier loads keep their
// numbers.
void cCmlScript::clear() {
  m_root.reset();
  m_problems.clear();
}

int cCmlScript::build(int readResult, const std::string& source, cCmlServices* services) {
  if (readResult < 0) {
    m_problems.report(nullptr, nullptr, "Unable to read CML file %s", source.c_str());
    return LOAD_UNREADABLE;
  }
  if (!classify(*m_root)) {
    m_problems.report(m_root.get(), nullptr, "CML file contains errors!");
    return LOAD_INVALID;
  }
  // The reference is used only during this call; the fallback set belongs to the script itself.
  postProcess(*m_root, services ? *services : m_ownServices);
  return 0;
}

// Parents first, so that every node knows its parent before its own children are seen. Goes on
// past an unknown element to list every one of them, though a single one fails the load.
bool cCmlScript::classify(cCmlNode& node) {
  bool valid = true;
  const int32_t kind = cCmlNode::kindOf(node.name.view());
  if (kind < 0) {
    m_problems.note(&node, nullptr, "Unknown element \"" + node.name + "\"");
    valid = false;
  } else {
    node.kind = kind;
    const char* keyName = cCmlNode::keyAttribute(kind);
    // Kinds without a key attribute get 0. The frame and filter steps later overwrite this with
    // their frame number.
    node.key = keyName ? cmlHash(node.attribute(keyName)) : 0;
  }
  for (size_t i = 0; i < node.childCount(); ++i) {
    cCmlNode* child = node.child(i);
    // Set even under an unknown element, since the walk continues into its children.
    child->parent = &node;
    if (!classify(*child)) valid = false;
  }
  return valid;
}

void cCmlScript::postProcess(cCmlNode& node, cCmlServices& services) {
  cPostSteps steps(services, m_problems);
  postOrder(node, steps);
}
