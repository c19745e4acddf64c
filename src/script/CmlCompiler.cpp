/*
 * Splits a list attribute at its semicolons and turns each piece into a call record: a handler, a
 * target hash and an array of integers. Each text is parsed, its handler is looked up, prepare
 * sizes the record and finds the enclosing object, and the call's name then picks the form that
 * turns the words into numbers. The forms look names up in the node tree or the services, and may
 * add local variable slots to the object on the way. Trouble goes to the problem log and the list
 * goes on, so a bad call still takes its place in the result.
 */
#include "script/CmlCompiler.h"

#include <algorithm>

#include "script/CmlConditions.h"
#include "script/CmlHash.h"
#include "script/CmlNode.h"
#include "script/CmlProblemLog.h"
#include "script/CmlProcedures.h"
#include "script/CmlServices.h"
#include "script/CmlValue.h"

namespace {

// The largest number that fits the uint8_t count of a call; prepare cuts longer lists to this
// before it narrows the size.
constexpr size_t MAX_PARAMS = 255;
// Upper bound for the skill that compileUseItem stores.
constexpr int32_t MAX_SKILL = 100;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Decides by the first character alone: "-3" and "3" pass, while a variable name, an empty text or
// a number behind a leading blank does not.
bool startsNumber(const std::string& text) {
  return !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
}

// Climbs the parent links to the root, whose name attribute tells the reader of a message which
// script is meant. A node without a parent is its own root.
const cCmlNode* topmost(const cCmlNode& node) {
  const cCmlNode* top = &node;
  while (top->parent) top = top->parent;
  return top;
}

// Pieces of a list attribute, without a last empty one after a trailing ";".
template <typename tVisit>
void forEachPiece(const std::string& list, tVisit visit) {
  size_t start = 0;
  // The strict test drops the empty rest after a trailing ";": "a;b;" has size 4, the last start
  // is 4, and the loop ends after two pieces. An empty piece in the middle, as in "a;;b", is still
  // visited.
  while (start < list.size()) {
    size_t semicolon = list.find(';', start);
    if (semicolon == std::string::npos) semicolon = list.size();
    visit(list.substr(start, semicolon - start));
    start = semicolon + 1;
  }
}

// Must agree with forEachPiece, since it sizes the result ahead: "a;b" has one semicolon and two
// pieces, "a;b;" has two semicolons and also two pieces.
size_t pieceCount(const std::string& list) {
  if (list.empty()) return 0;
  const size_t semicolons = static_cast<size_t>(std::count(list.begin(), list.end(), ';'));
  return list.back() == ';' ? semicolons : semicolons + 1;
}

// The object of the same level whose name hashes to the value, or null.
const cCmlNode* levelObjectNamed(const cCmlNode& object, int32_t hash) {
  const cCmlNode* level = object.parent;
  if (!level) return nullptr;
  // Names are compared by hash only, so if two objects of the level share one, the earlier sibling
  // is returned.
  for (size_t i = 0; i < level->childCount(); ++i) {
    const cCmlNode* sibling = level->child(i);
    if (sibling->kind == cCmlNode::KIND_OBJECT && sibling->key == hash) return sibling;
  }
  return nullptr;
}

}  // namespace

// The text of one call taken apart: [object.]name(p1,p2,...).
struct cCmlCompiler::sParsedCall {
  // For "door.set_active(1)" the name ends up as "set_active", params as {"1"} and targetName as
  // "door". Without a point the target stays 0, which the compiler reads as "no other object
  // named".
  std::string name;
  std::vector<std::string> params;
  int32_t target = 0;
  std::string targetName;

  explicit sParsedCall(const std::string& text) {
    const size_t open = text.find('(');
    name.assign(text, 0, open);
    if (open != std::string::npos) {
      // The last ")" closes the call, so an earlier one stays part of its parameter. When it is
      // missing, or stands before the "(", the parameters run to the end of the text.
      const size_t close = text.rfind(')');
      const size_t end = close != std::string::npos && close > open ? close : text.size();
      splitParams(text, open + 1, end);
    }
    // The point is searched for after the parameters are cut off; otherwise the one in a parameter
    // such as "1.5" could be taken for the end of an object name.
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
      targetName = name.substr(0, dot);
      target = cmlHash(targetName);
      name.erase(0, dot + 1);
    }
  }

  // Blanks are part of a parameter; "()" has no parameters at all.
  void splitParams(const std::string& text, size_t begin, size_t end) {
    if (begin >= end) return;
    params.reserve(static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                                  text.begin() + static_cast<std::ptrdiff_t>(end), ',')) +
                   1);
    size_t start = begin;
    for (;;) {
      size_t comma = text.find(',', start);
      // A comma behind the closing parenthesis does not belong to the call, so the last parameter
      // stops at end.
      if (comma == std::string::npos || comma > end) comma = end;
      params.emplace_back(text, start, comma - start);
      // Testing after the append keeps empty parameters: "(a,)" gives "a" and "", unlike a
      // trailing ";" in a list, which adds nothing.
      if (comma == end) return;
      start = comma + 1;
    }
  }
};

// What the compile steps of one call hand to each other. The object stays null until prepare has
// found it, and the param-compiling forms run only after that succeeded.
struct cCmlCompiler::sContext {
  cCmlNode& owner;
  const char* source;
  sParsedCall parsed;
  cCmlNode* object = nullptr;

  // Does no range check: callers first ask needParameters or loop up to call.params.size(), which
  // prepare made equal to the number of parsed parameters.
  const std::string& param(size_t i) const { return parsed.params[i]; }
};

std::vector<CmlCall> cCmlCompiler::procedureList(cCmlNode& owner, const char* attribute) {
  std::vector<CmlCall> calls;
  const std::string& list = owner.attribute(attribute);
  calls.reserve(pieceCount(list));
  forEachPiece(list, [&](const std::string& piece) { calls.push_back(procedure(owner, attribute, piece)); });
  return calls;
}

std::vector<CmlCall> cCmlCompiler::conditionList(cCmlNode& owner, const char* attribute) {
  std::vector<CmlCall> calls;
  const std::string& list = owner.attribute(attribute);
  calls.reserve(pieceCount(list));
  forEachPiece(list, [&](const std::string& piece) { calls.push_back(condition(owner, attribute, piece)); });
  return calls;
}

// An unknown name is reported but does not end the work: the parameters are compiled all the same,
// so that mistakes in them show up in the same run.
CmlCall cCmlCompiler::procedure(cCmlNode& owner, const char* source, const std::string& text) {
  sContext context{owner, source, sParsedCall(text)};
  CmlCall call;
  call.procedure = lookupProcedure(context.parsed.name.c_str());
  if (!call.procedure) {
    m_problems.report(&owner, source, "Unrecognised procedure \"%s\" in CML file", context.parsed.name.c_str());
  }
  if (prepare(context, call)) compileProcedureParams(context, call);
  return call;
}

// Follows the same steps as procedure, but looks the name up among the conditions and picks the
// parameter form by the condition rules.
CmlCall cCmlCompiler::condition(cCmlNode& owner, const char* source, const std::string& text) {
  sContext context{owner, source, sParsedCall(text)};
  CmlCall call;
  call.condition = lookupCondition(context.parsed.name.c_str());
  if (!call.condition) {
    m_problems.report(&owner, source, "Unrecognised function \"%s\" in CML file", context.parsed.name.c_str());
  }
  if (prepare(context, call)) compileConditionParams(context, call);
  return call;
}

// The steps every call shares: target, parameter array, and the object whose names the
// parameters refer to. False when the call cannot be compiled further.
bool cCmlCompiler::prepare(sContext& context, CmlCall& call) {
  call.target = context.parsed.target;
  if (context.parsed.params.size() > MAX_PARAMS) {
    m_problems.report(&context.owner, context.source, "CML call \"%s\" has more than %zu parameters",
                      context.parsed.name.c_str(), MAX_PARAMS);
    // The first 255 parameters are kept and the rest dropped, so that the cast below cannot wrap:
    // 256 would otherwise become a count of 0.
    context.parsed.params.resize(MAX_PARAMS);
  }
  call.count = static_cast<uint8_t>(context.parsed.params.size());
  // Filled with zeros, so a form that sets only some entries leaves the others at 0.
  call.params.assign(call.count, 0);

  // The search starts at the owner itself, so attributes of an object element count as being
  // inside that object.
  context.object = context.owner.enclosingObject();
  if (!context.object) {
    m_problems.report(&context.owner, context.source, "CML object %s has actions outside objects",
                      topmost(context.owner)->attribute("name").c_str());
    return false;
  }
  return true;
}

bool cCmlCompiler::needParameters(sContext& context, CmlCall& call, size_t needed) {
  if (context.parsed.params.size() >= needed) return true;
  m_problems.report(&context.owner, context.source, "CML call \"%s\" needs %zu parameter%s",
                    context.parsed.name.c_str(), needed, needed == 1 ? "" : "s");
  // Without a handler the record cannot lead to a handler that expects more parameters than it
  // got. The caller returns at once and does not mark the call as compiled.
  clearHandler(call);
  return false;
}

void cCmlCompiler::clearHandler(CmlCall& call) {
  call.procedure = nullptr;
  call.condition = nullptr;
}

// The order of the tests matters because most of them look for a part of the name: a name holding
// both "object" and "_local" takes the item form. Exact names that share no such part are tested
// around them.
void cCmlCompiler::compileProcedureParams(sContext& context, CmlCall& call) {
  const std::string& name = context.parsed.name;
  if (name == "set_action" || name == "run_cinematic" || name == "run_dialogue") {
    compileNamedChild(context, call);
  } else if (contains(name, "object")) {
    compileItemForm(context, call);
  } else if (contains(name, "_local")) {
    compileVariableForm(context, call, false, false);
  } else if (contains(name, "_global")) {
    compileVariableForm(context, call, true, false);
  } else if (name == "use_item") {
    compileUseItem(context, call);
  } else if (name == "play_sound") {
    compilePlaySound(context, call);
  } else {
    compilePlainParams(context, call);
  }
}

// Here "local" and "global" come before "object", the reverse of the order for procedures, and
// they match without a leading underscore because names such as local_equals begin with the word.
void cCmlCompiler::compileConditionParams(sContext& context, CmlCall& call) {
  const std::string& name = context.parsed.name;
  if (contains(name, "local")) {
    compileVariableForm(context, call, false, true);
  } else if (contains(name, "global")) {
    compileVariableForm(context, call, true, true);
  } else if (contains(name, "object")) {
    compileItemForm(context, call);
  } else {
    compilePlainParams(context, call);
  }
}

// set_action, run_cinematic and run_dialogue name a sibling element and compile to its index.
void cCmlCompiler::compileNamedChild(sContext& context, CmlCall& call) {
  if (!needParameters(context, call, 1)) return;
  const std::string& name = context.parsed.name;
  const std::string& wanted = context.param(0);
  const std::string& objectName = context.object->attribute("name");
  if (name == "set_action") {
    // A call addressed to another object names one of that object's actions.
    const cCmlNode* actor = context.object;
    // An action is looked up in the object that will run the call, not in the one that holds the
    // script. If the level lacks the named object, the lookup falls back to the holder after the
    // report.
    if (call.target != 0) {
      const cCmlNode* named = levelObjectNamed(*context.object, call.target);
      if (named) {
        actor = named;
      } else {
        m_problems.report(&context.owner, context.source, "CML object %s sets an action of %s, which this level does not have",
                          objectName.c_str(), context.parsed.targetName.c_str());
        m_problems.suggest("name an object of this level before the point, or leave the name out");
      }
    }
    // The runtime checks the name as well, since the object that runs the call is found by
    // name only when the level plays.
    call.count = 2;
    // Two entries replace the one parsed parameter, so count is set along with them. The index
    // counts children of every kind: if "idle" is the fourth child, the entries are 3 and its
    // hash, 105 + 100*1 + 108*2 + 101*3 = 724.
    call.params.assign({actor->childIndex(cCmlNode::KIND_ACTION, "name", wanted), cmlHash(wanted)});
    // An unknown action stays -1, which the runtime takes as "keep the current action".
    if (call.params[0] < 0) {
      m_problems.report(&context.owner, context.source, "CML object %s has no action \"%s\"",
                        actor->attribute("name").c_str(), wanted.c_str());
      m_problems.suggest("name one of the actions of " + actor->attribute("name") + ", or add an action \"" + wanted +
                         "\" to it");
    }
  } else if (name == "run_cinematic") {
    // Cinematics are children of the level, whereas dialogues below are children of the object. In
    // both cases an unknown name leaves -1 in the entry and the call not marked as compiled.
    const cCmlNode* level = context.object->parent;
    call.params[0] = level ? level->childIndex(cCmlNode::KIND_CINEMATIC, "name", wanted) : -1;
    if (call.params[0] < 0) {
      m_problems.report(&context.owner, context.source, "CML object %s tries to run unknown cinematic \"%s\"",
                        objectName.c_str(), wanted.c_str());
      return;
    }
  } else {
    call.params[0] = context.object->childIndex(cCmlNode::KIND_DIALOGUE, "name", wanted);
    if (call.params[0] < 0) {
      m_problems.report(&context.owner, context.source, "CML object %s does not include dialogue object \"%s\"",
                        objectName.c_str(), wanted.c_str());
      return;
    }
  }
  call.compiled = true;
}

// Calls about catalogue items: the first parameter names the item, the rest are numbers.
void cCmlCompiler::compileItemForm(sContext& context, CmlCall& call) {
  // take_selected_object is the one item call that needs no item.
  if (context.parsed.params.empty() && context.parsed.name == "take_selected_object") {
    call.compiled = true;
    return;
  }
  if (!needParameters(context, call, 1)) return;
  const int32_t item = m_services.findItemIndex(context.param(0));
  if (item < 0) {
    m_problems.report(&context.owner, context.source, "CML object %s specified unexisting object \"%s\"",
                      context.owner.name.c_str(), context.param(0).c_str());
  }
  // An item the catalogue lacks was reported above and is stored as index 0, so this entry is
  // never negative.
  call.params[0] = std::max(item, 0);
  for (size_t i = 1; i < call.params.size(); ++i) call.params[i] = cmlInteger(context.param(i));
  call.compiled = true;
}

// set_local(a, 3), set_local(a, param) and set_local(a, b) are three different procedures;
// the second parameter decides which one the script meant.
void cCmlCompiler::compileVariableForm(sContext& context, CmlCall& call, bool global, bool isCondition) {
  if (!needParameters(context, call, 2)) return;
  // Locals are numbered per object and globals through the services, so a local slot number means
  // something only together with its object.
  auto slot = [&](const std::string& variable) {
    return global ? m_services.globalSlot(variable) : context.object->localSlot(variable);
  };
  call.params[0] = slot(context.param(0));
  const std::string& second = context.param(1);
  if (startsNumber(second)) {
    call.params[1] = cmlInteger(second);
    call.compiled = true;
    return;
  }
  std::string variant = context.parsed.name;
  // The value comes from the running object at play time, so nothing is stored and the second
  // entry stays 0.
  if (second == "param") {
    variant += "_p";
  } else {
    call.params[1] = slot(second);
    // For set_local(a,b) the entries become the slots of a and b, and the handler is looked up
    // again as "set_local_r". The suffix tells the handler to read the second entry as a slot and
    // not as a number.
    variant += "_r";
  }
  // Has to be read before the lookup below overwrites the handler.
  const bool wasKnown = call.procedure || call.condition;
  if (isCondition) {
    call.condition = lookupCondition(variant.c_str());
  } else {
    call.procedure = lookupProcedure(variant.c_str());
  }
  // A known plain form without the variant (randomize_local with param) is worth its own row;
  // an unknown plain form was reported already.
  if (wasKnown && !call.procedure && !call.condition) {
    m_problems.report(
        &context.owner, context.source,
        isCondition ? "Unrecognised function \"%s\" in CML file" : "Unrecognised procedure \"%s\" in CML file",
        variant.c_str());
  }
  call.compiled = true;
}

void cCmlCompiler::compileUseItem(sContext& context, CmlCall& call) {
  if (!needParameters(context, call, 2)) return;
  // The item has to be a child element of the object, not just a catalogue entry, because its
  // skill attribute is read from that element.
  const int32_t index = context.object->childIndex(cCmlNode::KIND_ITEM, "name", context.param(0));
  if (index < 0) {
    m_problems.report(&context.owner, context.source, "CML object %s carries no item \"%s\" to use",
                      context.object->attribute("name").c_str(), context.param(0).c_str());
    clearHandler(call);
    return;
  }
  const cCmlNode* item = context.object->child(static_cast<size_t>(index));
  const int32_t target = parseCmlValue(context.param(1));
  call.count = 3;
  // The order is skill, child index, target, which differs from the order in the script. A skill
  // of 120 is stored as 100; values below the cap are kept as they are.
  call.params.assign({std::min(cmlInteger(item->attribute("skill")), MAX_SKILL), index, target});
  call.compiled = true;
}

void cCmlCompiler::compilePlaySound(sContext& context, CmlCall& call) {
  if (!needParameters(context, call, 1)) return;
  // The record keeps only the hash, from which the name cannot be won back, so the sound has to be
  // requested here while its text is at hand.
  m_services.preloadSound(context.param(0));
  call.params[0] = cmlHash(context.param(0));
  if (call.params.size() > 1) call.params[1] = cmlInteger(context.param(1));
  call.compiled = true;
}

// Every parameter goes through parseCmlValue on its own, and a call without parameters is complete
// as it stands.
void cCmlCompiler::compilePlainParams(sContext& context, CmlCall& call) {
  for (size_t i = 0; i < call.params.size(); ++i) call.params[i] = parseCmlValue(context.param(i));
  call.compiled = true;
}
