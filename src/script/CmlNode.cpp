/*
 * Gives the elements of a script tree their kinds, keys and lookups. An element name becomes a
 * kind, an index into one table that also holds the key attribute, and the searches compare kinds.
 * Nodes own their children and reach upwards through parent, which path and enclosingObject
 * follow. Variable names become slots here at compile time, so that the values can later be
 * reached by number.
 */
#include "script/CmlNode.h"

#include <cstdio>

namespace {

// Indexed by reaction number, so the order has to follow the numbering of the reactions.
const char* const REACTION_NAMES[REACTION_COUNT] = {
    "timer",   "distance_exceeds", "distance_falls_below", "collision_chr",  "collision_mesh",
    "context", "animation_end",    "ballistic_hit",        "projectile_hit", "melee_hit",
};

// A null key marks a kind that has no attribute to tell its elements apart.
struct sKindInfo {
  const char* element;
  const char* key;
};

// The row number is the kind, so rows must stand in the order of the KIND_ constants.
const sKindInfo KINDS[cCmlNode::KIND_COUNT] = {
    {"level", "name"},    {"files", nullptr},       {"object", "name"},          {"appearance", "type"},
    {"model", "file"},    {"physics", nullptr},     {"boundingvolume", nullptr}, {"action", "name"},
    {"reaction", "type"}, {"requirement", nullptr}, {"dialogue", "name"},        {"item", "name"},
    {"player", nullptr},  {"enviroment", nullptr},  {"cinematic", "name"},       {"camera", nullptr},
    {"frame", nullptr},   {"player_cin", nullptr},  {"filter", nullptr},         {"fog", nullptr},
};

// The attribute that tells an element apart from its siblings in a path.
const char* pathAttribute(const cCmlNode& node) {
  // Frames and filters have no key in the table, yet these attributes tell them apart in a path.
  if (node.kind == cCmlNode::KIND_FRAME) return "number";
  if (node.kind == cCmlNode::KIND_FILTER) return "frame";
  // An element the table does not know may still carry a name.
  if (cCmlNode::kindOf(node.name.view()) < 0) return "name";
  return cCmlNode::keyAttribute(node.kind);
}

std::string pathStep(const cCmlNode& node) {
  // The root is unique; its key would only lengthen every path.
  if (!node.parent) return node.name;
  const char* attributeName = pathAttribute(node);
  if (attributeName) {
    const cXmlText value = node.attribute(attributeName);
    // Gives steps such as "object[door]".
    if (!value.empty()) return node.name + "[" + value + "]";
  }
  // Without a telling attribute, siblings of the same name are counted from 1.
  int position = 0;
  int same = 0;
  for (size_t i = 0; i < node.parent->childCount(); ++i) {
    const cCmlNode* sibling = node.parent->child(i);
    if (sibling->name != node.name) continue;
    ++same;
    if (sibling == &node) position = same;
  }
  // An only child needs no number. Of two plain siblings named "requirement", the second becomes
  // "requirement#2".
  if (same < 2) return node.name;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "#%d", position);
  return node.name + suffix;
}

}  // namespace

const char* cmlReactionName(int32_t reaction) {
  return reaction >= 0 && reaction < REACTION_COUNT ? REACTION_NAMES[reaction] : "";
}

// Makes a node of this class, which the static_cast in child relies on.
std::unique_ptr<cXmlNode> cCmlNode::create() { return std::make_unique<cCmlNode>(); }

int32_t cCmlNode::kindOf(std::string_view element) {
  // Every element of a level passes through here; a view compares lengths first.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const sKindInfo& info : KINDS) all.emplace_back(info.element);
    return all;
  }();
  for (size_t k = 0; k < names.size(); ++k) {
    if (element == names[k]) return static_cast<int32_t>(k);
  }
  return -1;
}

const char* cCmlNode::elementName(int32_t k) { return k >= 0 && k < KIND_COUNT ? KINDS[k].element : ""; }

const char* cCmlNode::keyAttribute(int32_t k) { return k >= 0 && k < KIND_COUNT ? KINDS[k].key : nullptr; }

// An absent attribute and an empty one look the same to the caller.
cXmlText cCmlNode::attribute(std::string_view attributeName) const {
  const auto found = attributes.find(attributeName);
  return found == attributes.end() ? cXmlText() : found->second;
}

cCmlNode* cCmlNode::child(size_t index) const {
  // Every child below a CML root comes from the CML factory.
  return index < children.size() ? static_cast<cCmlNode*>(children[index].get()) : nullptr;
}

cCmlNode* cCmlNode::firstChildOfKind(int32_t childKind) const {
  for (size_t i = 0; i < children.size(); ++i) {
    cCmlNode* c = child(i);
    if (c->kind == childKind) return c;
  }
  return nullptr;
}

cCmlNode* cCmlNode::findChild(int32_t childKind, const std::string& attributeName, const std::string& value) const {
  // A failed search gives -1, which as a size_t is far beyond any child count, so child returns
  // null.
  return child(static_cast<size_t>(childIndex(childKind, attributeName, value)));
}

// The index counts children of all kinds, so it can be passed straight to child. The first match
// wins.
int32_t cCmlNode::childIndex(int32_t childKind, const std::string& attributeName, const std::string& value) const {
  for (size_t i = 0; i < children.size(); ++i) {
    const cCmlNode* c = child(i);
    if (c->kind == childKind && c->attribute(attributeName) == value) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t cCmlNode::localSlot(const std::string& variable) {
  const auto found = localSlots.find(variable);
  if (found != localSlots.end()) return found->second;
  // The next free index of localValues is the new slot: the first variable gets 0, the next 1. Map
  // and values must grow together to keep this true.
  const int32_t slot = static_cast<int32_t>(localValues.size());
  localSlots.emplace(variable, slot);
  localValues.push_back(0);
  return slot;
}

cCmlNode* cCmlNode::enclosingObject() {
  cCmlNode* node = this;
  while (node && node->kind != KIND_OBJECT) node = node->parent;
  return node;
}

std::string cCmlNode::path() const {
  std::string result = pathStep(*this);
  for (const cCmlNode* node = parent; node; node = node->parent) result = pathStep(*node) + "/" + result;
  return result;
}

cCmlNode* cCmlNode::reaction(int32_t type) const {
  // The table is used only once it has its full size; before that every reaction reads as null.
  if (reactions.size() != REACTION_COUNT || type < 0 || type >= REACTION_COUNT) return nullptr;
  return reactions[static_cast<size_t>(type)];
}
