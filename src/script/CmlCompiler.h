#ifndef MORROWGLEAM_SCRIPT_CMLCOMPILER_H
#define MORROWGLEAM_SCRIPT_CMLCOMPILER_H

#include <string>
#include <vector>

#include "script/CmlCall.h"

class cCmlNode;
class cCmlProblemLog;
class cCmlServices;

// Turns the call texts of a script (set_action(idle);door.set_active(1)) into call records.
// Names become handlers, words become codes, hashes or variable slots, so that running a
// script at play time needs no text at all.
class cCmlCompiler {
 public:
  cCmlCompiler(cCmlServices& services, cCmlProblemLog& problems) : m_services(services), m_problems(problems) {}

  // Compiles the procedure list held by an attribute of the node.
  std::vector<CmlCall> procedureList(cCmlNode& owner, const char* attribute);
  // Compiles the condition list held by an attribute of the node.
  std::vector<CmlCall> conditionList(cCmlNode& owner, const char* attribute);
  // One procedure call; `source` names where its text came from, for messages.
  CmlCall procedure(cCmlNode& owner, const char* source, const std::string& text);
  CmlCall condition(cCmlNode& owner, const char* source, const std::string& text);

 private:
  struct sParsedCall;
  struct sContext;

  bool prepare(sContext& context, CmlCall& call);
  bool needParameters(sContext& context, CmlCall& call, size_t needed);
  void compileProcedureParams(sContext& context, CmlCall& call);
  void compileConditionParams(sContext& context, CmlCall& call);
  void compileNamedChild(sContext& context, CmlCall& call);
  void compileItemForm(sContext& context, CmlCall& call);
  void compileVariableForm(sContext& context, CmlCall& call, bool global, bool isCondition);
  void compileUseItem(sContext& context, CmlCall& call);
  void compilePlaySound(sContext& context, CmlCall& call);
  void compilePlainParams(sContext& context, CmlCall& call);
  void clearHandler(CmlCall& call);

  cCmlServices& m_services;
  cCmlProblemLog& m_problems;
};

#endif
