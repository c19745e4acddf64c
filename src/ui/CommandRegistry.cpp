/*
 * Stores console commands by name and runs typed lines against them. execute() splits the line,
 * looks up the first word, checks the parameter count and only then calls the handler; failures
 * before that point are printed to the console. Subsystems may add or replace commands at any
 * time, even from inside a running handler.
 */
#include "ui/CommandRegistry.h"

#include <memory>

#include "ui/Console.h"

namespace {
std::unique_ptr<cCommandRegistry> g_instance;
}

cCommandRegistry* cCommandRegistry::instance() {
  if (!g_instance) g_instance.reset(new cCommandRegistry());
  return g_instance.get();
}

// Drops all commands and invalidates pointers from instance(); the next instance() call starts an
// empty registry.
void cCommandRegistry::destroy() { g_instance.reset(); }

void cCommandRegistry::add(tCommandHandler handler, const std::string& name, const std::string& description,
                           int32_t minParams, int32_t maxParams) {
  // Indexing creates a missing record or returns the existing one, so a repeated name overwrites
  // all four fields.
  cCommand& command = m_commands[name];
  command.handler = std::move(handler);
  command.description = description;
  command.minParams = minParams;
  command.maxParams = maxParams;
}

void cCommandRegistry::splitLine(const std::string& line, std::string* name, tCommandParams* params) {
  params->clear();
  // A line that starts with a blank is all name, so it is reported as unknown as typed.
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || blank == 0) {
    *name = line;
    return;
  }
  *name = line.substr(0, blank);
  size_t pos = blank + 1;
  while (pos < line.size()) {
    const size_t end = line.find(' ', pos);
    const size_t stop = end == std::string::npos ? line.size() : end;
    // Runs of blanks yield no empty parameters: "give 3  5" splits into the name "give" with "3"
    // and "5".
    if (stop > pos) params->push_back(line.substr(pos, stop - pos));
    pos = stop + 1;
  }
}

void cCommandRegistry::execute(const std::string& line) {
  std::string name;
  tCommandParams params;
  splitLine(line, &name, &params);
  const auto found = m_commands.find(name);
  cConsole* console = cConsole::instance();
  if (found == m_commands.end()) {
    console->print("Unable to recognize command \"%s\"", name.c_str());
    return;
  }
  const cCommand& command = found->second;
  const int64_t count = static_cast<int64_t>(params.size());
  // Both bounds are inclusive, so a command without parameters registers 0 and 0.
  if (count < command.minParams || count > command.maxParams) {
    console->print("Command %s takes %d-%d parameters", name.c_str(), command.minParams, command.maxParams);
    return;
  }
  // The handler may replace its own record (a later subsystem registering itself), so it
  // runs from a copy.
  const tCommandHandler handler = command.handler;
  // The result is dropped, because a failing handler has already reported its own error.
  if (handler) handler(params);
}

std::string cCommandRegistry::description(const std::string& name) const {
  const auto found = m_commands.find(name);
  return found == m_commands.end() ? std::string() : found->second.description;
}

std::vector<std::string> cCommandRegistry::names() const {
  std::vector<std::string> all;
  all.reserve(m_commands.size());
  for (const auto& command : m_commands) all.push_back(command.first);
  return all;
}
