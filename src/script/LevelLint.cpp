/*
 * Finds mistakes in a loaded level's element tree that concern reactions and the words calls aim
 * at or measure to. checkAuthoring builds a cAuthoringCheck, whose constructor first gathers the
 * names of the level's objects; run then checks the reactions of each object and its actions, and
 * afterwards walks the whole tree to split call lists into calls and test their parameters.
 * Findings are appended to the caller's list, and the tree is only read.
 */
#include "script/LevelLint.h"

#include <set>
#include <string>

#include "script/CmlNode.h"

namespace {

// The order matters to readers of this file: counted from zero, the eight words take positions 0
// to 7, the range isSmallCode accepts.
const char* const AIM_WORDS[] = {"player",        "target", "invert_target", "random",
                                 "invert_player", "origin", "invert_origin", "inverted"};
// The points the distance and view conditions know besides object names.
const char* const CONDITION_POINT_WORDS[] = {"player", "target", "origin"};
// For distance reactions only. Unlike the conditions above, these accept self but not target.
const char* const REFERENCE_WORDS[] = {"player", "self", "origin"};
// Plain numbers that stand for the aiming words.
constexpr int LAST_AIM_CODE = 7;

// The array length is deduced from the argument, so a word list can grow without a count to
// update. The match is exact, including case.
template <size_t N>
bool oneOf(const std::string& word, const char* const (&words)[N]) {
  for (const char* w : words) {
    if (word == w) return true;
  }
  return false;
}

// One digit from 0 to 7: "7" passes, while "8", "07" and "-1" do not. The size test comes first so
// that word[0] is not read from an empty string.
bool isSmallCode(const std::string& word) {
  return word.size() == 1 && word[0] >= '0' && word[0] - '0' <= LAST_AIM_CODE;
}

// A call split into text only: the object prefix is dropped and parameters keep their written
// form, spaces included.
struct sCall {
  std::string name;
  std::vector<std::string> params;
};

// One piece of a call list as the compiler reads it: [object.]name(p1,p2,...).
sCall parseCall(const std::string& piece) {
  // "door.set_direction(player,2)" gives the name set_direction and the parameters "player" and
  // "2". Without a bracket the whole piece is the name and there are no parameters.
  sCall call;
  const size_t open = piece.find('(');
  call.name = piece.substr(0, open);
  // The dot is sought in the name alone, after the parameters were cut off, so a decimal point in
  // a parameter cannot be mistaken for an object prefix.
  const size_t dot = call.name.find('.');
  if (dot != std::string::npos) call.name.erase(0, dot + 1);
  if (open == std::string::npos) return call;
  const size_t close = piece.rfind(')');
  // Takes the last closing bracket, so nested ones stay inside a parameter; if none follows the
  // opening one, the parameters run to the end of the piece.
  const size_t end = close != std::string::npos && close > open ? close : piece.size();
  // Leaves "name()" with no parameters at all; the loop below would otherwise add one empty
  // string.
  if (end <= open + 1) return call;
  size_t start = open + 1;
  // Each pass takes the text up to the next comma, or up to end for the last one. Empty parameters
  // are kept so that positions stay right: "(a,,b)" gives three, and "(a,)" gives two.
  for (;;) {
    size_t comma = piece.find(',', start);
    if (comma == std::string::npos || comma > end) comma = end;
    call.params.push_back(piece.substr(start, comma - start));
    if (comma == end) break;
    start = comma + 1;
  }
  return call;
}

// Splits at semicolons: "a(1);b" gives two calls. An empty list gives none and a trailing
// semicolon adds none, but two in a row give a call with an empty name, which the checks pass
// over.
std::vector<sCall> parseList(const std::string& list) {
  std::vector<sCall> calls;
  size_t start = 0;
  while (start < list.size()) {
    size_t semicolon = list.find(';', start);
    if (semicolon == std::string::npos) semicolon = list.size();
    calls.push_back(parseCall(list.substr(start, semicolon - start)));
    start = semicolon + 1;
  }
  return calls;
}

// Holds references to the caller's tree and problem list, so both must outlive it. The object
// names are complete before run starts, which lets a call refer to an object that comes later in
// the level.
class cAuthoringCheck {
 public:
  cAuthoringCheck(const cCmlNode& root, std::vector<cCmlProblem>& found) : m_root(root), m_found(found) {
    for (size_t i = 0; i < root.childCount(); ++i) {
      const cCmlNode* child = root.child(i);
      if (child->kind == cCmlNode::KIND_OBJECT) m_objectNames.insert(child->attribute("name"));
    }
  }

  void run() {
    for (size_t i = 0; i < m_root.childCount(); ++i) {
      const cCmlNode* child = m_root.child(i);
      if (child->kind == cCmlNode::KIND_OBJECT) checkObject(*child);
    }
    checkCallLists(m_root);
  }

 private:
  void report(const cCmlNode& where, const char* attribute, const std::string& message, const std::string& fix) {
    // A null attribute becomes an empty string, meaning the problem concerns the element as a
    // whole.
    m_found.push_back(cCmlProblem{where.path(), attribute ? attribute : "", message, fix});
  }

  bool isObjectName(const std::string& word) const { return m_objectNames.count(word) > 0; }

  void checkObject(const cCmlNode& object) {
    // The object and each of its actions are separate holders, so the same reaction type on the
    // object and in an action is not reported as a duplicate.
    checkReactionsOf(object);
    for (size_t i = 0; i < object.childCount(); ++i) {
      const cCmlNode* child = object.child(i);
      if (child->kind == cCmlNode::KIND_ACTION) checkReactionsOf(*child);
    }
    checkUnusedObjectDistances(object);
  }

  // Reactions of one object or action: one of each type counts, and distance points must be
  // words the game measures from.
  void checkReactionsOf(const cCmlNode& holder) {
    std::set<std::string> seen;
    for (size_t i = 0; i < holder.childCount(); ++i) {
      const cCmlNode* reaction = holder.child(i);
      if (reaction->kind != cCmlNode::KIND_REACTION) continue;
      const std::string& type = reaction->attribute("type");
      // insert reports false when the type is already in the set, so the first reaction passes and
      // each later one is reported: three of a type give two problems.
      if (!seen.insert(type).second) {
        report(*reaction, "type",
               "A second " + type + " reaction in the same " + holder.name + ": only the first one counts",
               "keep one reaction of each type: join them as requirements of one reaction, or move one into "
               "another action");
      }
      if (type == "distance_exceeds" || type == "distance_falls_below") checkPoint(*reaction);
    }
  }

  void checkPoint(const cCmlNode& reaction) {
    const std::string& point = reaction.attribute("point");
    // A reaction without a point is accepted as it stands.
    if (point.empty() || oneOf(point, REFERENCE_WORDS)) return;
    const std::string message = "The point \"" + point +
                                "\" is not player, self or origin: the distance is measured from the object's "
                                "own origin";
    // The finding is the same either way; only the advice differs, as a writer who named a real
    // object wants the distance to that object and needs another way to get it.
    if (isObjectName(point)) {
      report(reaction, "point", message,
             "a distance reaction measures only from player, self or origin: to wait for " + point +
                 ", use point=\"origin\" with the distance between them, or a timer reaction testing "
                 "distance_less_than(" + point + ",N)");
    } else {
      report(reaction, "point", message, "write point=\"player\", point=\"self\" or point=\"origin\"");
    }
  }

  // A distance reaction declared on the object serves each action without one of its own;
  // with no such action it never fires.
  void checkUnusedObjectDistances(const cCmlNode& object) {
    for (size_t i = 0; i < object.childCount(); ++i) {
      const cCmlNode* reaction = object.child(i);
      if (reaction->kind != cCmlNode::KIND_REACTION) continue;
      const std::string& type = reaction->attribute("type");
      if (type != "distance_exceeds" && type != "distance_falls_below") continue;
      // Becomes true at the first action that lacks a reaction of this type. With two actions of
      // which one has its own distance_exceeds, the other still uses the object's, so nothing is
      // reported; with no actions it stays false.
      bool used = false;
      for (size_t j = 0; j < object.childCount() && !used; ++j) {
        const cCmlNode* action = object.child(j);
        if (action->kind != cCmlNode::KIND_ACTION) continue;
        used = action->findChild(cCmlNode::KIND_REACTION, "type", type) == nullptr;
      }
      if (!used) {
        report(*reaction, "type",
               "The object's own " + type + " reaction never fires: every action has its own or there is none",
               "move the reaction into the action that should watch the distance");
      }
    }
  }

  // Visits the node and then all its descendants, looking for call lists on elements of any kind.
  void checkCallLists(const cCmlNode& node) {
    static const char* const PROCEDURE_LISTS[] = {"on_set", "do"};
    for (const char* attribute : PROCEDURE_LISTS) {
      for (const sCall& call : parseList(node.attribute(attribute))) checkProcedure(node, attribute, call);
    }
    for (const sCall& call : parseList(node.attribute("test"))) checkCondition(node, call);
    for (size_t i = 0; i < node.childCount(); ++i) checkCallLists(*node.child(i));
  }

  void checkProcedure(const cCmlNode& node, const char* attribute, const sCall& call) {
    // Position of the aiming word among the parameters: the second for use_item, the first for
    // set_direction and set_position. Other procedures are left unchecked.
    size_t aim = 0;
    if (call.name == "use_item") {
      aim = 1;
    } else if (call.name != "set_direction" && call.name != "set_position") {
      return;
    }
    // Too few parameters to hold an aiming word, as in use_item(lantern), is not reported here;
    // the test also guards the index below.
    if (call.params.size() <= aim) return;
    const std::string& word = call.params[aim];
    if (oneOf(word, AIM_WORDS) || isSmallCode(word) || isObjectName(word)) return;
    report(node, attribute,
           call.name + " aims at \"" + word + "\", which is neither an aiming word nor an object of this level",
           "aim at player, target, origin, random, inverted, invert_player, invert_target, invert_origin or the "
           "name of an object");
  }

  void checkCondition(const cCmlNode& node, const sCall& call) {
    if (call.name != "distance_less_than" && call.name != "distance_more_than" && call.name != "in_fov") return;
    if (call.params.empty()) return;
    const std::string& word = call.params[0];
    // The three digits are the positions of player, target and origin in AIM_WORDS. Other digits
    // that checkProcedure would accept, such as "3", are reported here unless an object bears that
    // name.
    if (oneOf(word, CONDITION_POINT_WORDS) || word == "0" || word == "1" || word == "5" || isObjectName(word)) return;
    report(node, "test", call.name + " measures to \"" + word + "\", which names nothing in this level: it is always false",
           "measure to player, target, origin or the name of an object");
  }

  const cCmlNode& m_root;
  std::vector<cCmlProblem>& m_found;
  std::set<std::string> m_objectNames;
};

}  // namespace

// Appends to found without clearing it, so findings of earlier checks stay in front.
void checkAuthoring(const cCmlNode& root, std::vector<cCmlProblem>& found) {
  cAuthoringCheck check(root, found);
  check.run();
}
