#ifndef MORROWGLEAM_UI_COMMANDREGISTRY_H
#define MORROWGLEAM_UI_COMMANDREGISTRY_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef std::vector<std::string> tCommandParams;
// 0 on success, -1 after the command has reported its own error.
typedef std::function<int32_t(const tCommandParams&)> tCommandHandler;

// Maps each console command word (exact, case-sensitive) to its handler, its help text and the
// number of parameters it accepts; the count is checked before the handler runs.
class cCommandRegistry {
 public:
  static cCommandRegistry* instance();
  static void destroy();

  // Inserts the command, or replaces the one of that name.
  void add(tCommandHandler handler, const std::string& name, const std::string& description, int32_t minParams,
           int32_t maxParams);
  // Runs one console line; unknown commands and wrong parameter counts are printed.
  void execute(const std::string& line);
  // The help text, or "" for an unknown command.
  std::string description(const std::string& name) const;
  bool has(const std::string& name) const { return m_commands.count(name) != 0; }
  // Every command word, in alphabetical order.
  std::vector<std::string> names() const;

  // The command word and the parameters of a line, as execute sees them.
  static void splitLine(const std::string& line, std::string* name, tCommandParams* params);

 private:
  struct cCommand {
    tCommandHandler handler;
    std::string description;
    int32_t minParams = 0;
    int32_t maxParams = 0;
  };

  cCommandRegistry() = default;

  std::map<std::string, cCommand> m_commands;
};

#endif
