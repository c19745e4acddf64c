/*
 * Command-line check of one level file. run parses the arguments, settles on an item catalogue,
 * loads the level through cCmlScript with standalone services, adds the findings of three further
 * checks to the loader's own, prints them all and turns the outcome into an exit status. The
 * catalogue must be chosen and its names read before the script loads, since the services that
 * hold them are passed to that load.
 */
#include "script/LevelChecker.h"

#include <cstdio>
#include <ostream>

#include "platform/Platform.h"
#include "script/CmlScript.h"
#include "script/CmlStandaloneServices.h"
#include "script/DialogueCheck.h"
#include "script/LevelLint.h"

namespace {

const char* const CATALOGUE_NAME = "objects.xml";
// The reader keeps at most this many characters of a name=value token in a start tag.
constexpr size_t READER_TOKEN_LIMIT = 255;

// Tests by opening the file through the platform layer and closing it again, so a file that exists
// but cannot be opened counts as absent.
bool readable(const std::string& path) {
  FILE* f = platform::openDataFile(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Keeps the trailing separator, so a file name can be appended directly: "levels/a.cml" gives
// "levels/". A bare file name gives an empty string, which makes the catalogue beside it a path
// relative to the working directory.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An attribute whose name=value token filled the reader's limit may have lost its end (a call
// list then stops in the middle of a call), and the game says nothing about it.
void findCutAttributes(const cCmlNode& node, std::vector<cCmlProblem>& found) {
  // The 2 counts the equals sign and the opening quote, as a cut token has lost its closing one.
  // For on_set (6 characters) a value of 246 gives 254 and passes, while 247 gives 255 and is
  // reported.
  for (const auto& attribute : node.attributes) {
    // A quoted token that fits still has its closing quote: name, "=", two quotes, value.
    if (attribute.first.size() + attribute.second.size() + 2 < READER_TOKEN_LIMIT) continue;
    found.push_back(cCmlProblem{node.path(), attribute.first,
                                "Attribute text reaches the reader's limit of 255 characters and may be cut short",
                                "shorten the text, or move some of its calls into an action of their own"});
  }
  for (size_t i = 0; i < node.childCount(); ++i) findCutAttributes(*node.child(i), found);
}

void printProblem(const cCmlProblem& problem, const std::string& levelFile, std::ostream& out) {
  // A problem without an element path is printed under the level's file name instead.
  out << (problem.path.empty() ? levelFile : problem.path);
  if (!problem.attribute.empty()) out << " (" << problem.attribute << ")";
  out << ": " << problem.message << "\n";
  if (!problem.fix.empty()) out << "    fix: " << problem.fix << "\n";
}

}  // namespace

const char* cLevelChecker::usage() {
  return "usage: levelcheck [--items CATALOGUE] LEVEL\n"
         "Loads a CML level as the game does and prints every problem found, with its element path.\n"
         "The item catalogue is CATALOGUE, else objects.xml beside LEVEL or in the working directory.\n"
         "Exit status: 0 no problems, 1 problems but the level loads, 2 the level fails to load, 3 usage.\n";
}

int cLevelChecker::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::string levelFile;
  // Cleared so that a second run on the same object does not reuse the catalogue of the first.
  m_catalogue.clear();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An --items with nothing after it fails this test and falls through to the usage message
    // because of its dash. If the option is repeated, the last one wins; an empty value leads to
    // the same search as no option.
    if (argument == "--items" && i + 1 < arguments.size()) {
      m_catalogue = arguments[++i];
    } else if (argument.empty() || argument[0] == '-' || !levelFile.empty()) {
      err << usage();
      return EXIT_USAGE;
    } else {
      levelFile = argument;
    }
  }
  if (levelFile.empty()) {
    err << usage();
    return EXIT_USAGE;
  }
  findCatalogue(levelFile, err);

  cCmlStandaloneServices services;
  // An unreadable catalogue ends the run with the usage status before the level is touched; having
  // no catalogue at all does not, and the check goes on without item names.
  if (!m_catalogue.empty() && services.loadItemNames(m_catalogue) < 0) {
    err << "levelcheck: cannot read the item catalogue " << m_catalogue << "\n";
    return EXIT_USAGE;
  }
  cCmlScript script;
  // The checker prints what it finds and leaves the game's own log alone.
  script.setLogging(false);
  const int result = script.load(levelFile, &services);

  // A copy, so the checks below can append to the list without changing the script's own.
  std::vector<cCmlProblem> problems = script.problems();
  // A level that failed to load for another reason may still have an element tree, and the further
  // checks run on it so that one pass reports as much as possible.
  if (script.root() && result != cCmlScript::LOAD_UNREADABLE) {
    findCutAttributes(*script.root(), problems);
    checkDialogues(*script.root(), problems);
    checkAuthoring(*script.root(), problems);
  }
  for (const cCmlProblem& problem : problems) printProblem(problem, levelFile, out);
  const size_t count = problems.size();
  out << levelFile << ": " << count << (count == 1 ? " problem" : " problems") << ", "
      << (result < 0 ? "the level fails to load" : "the level loads") << "\n";
  // Tested before the problem count, so a failed load gives status 2 however many problems were
  // listed.
  if (result < 0) return EXIT_FAILS_TO_LOAD;
  return count > 0 ? EXIT_PROBLEMS : EXIT_CLEAN;
}

void cLevelChecker::findCatalogue(const std::string& levelFile, std::ostream& err) {
  if (!m_catalogue.empty()) return;
  const std::string beside = directoryOf(levelFile) + CATALOGUE_NAME;
  if (readable(beside)) {
    m_catalogue = beside;
  } else if (readable(CATALOGUE_NAME)) {
    m_catalogue = CATALOGUE_NAME;
  } else {
    err << "levelcheck: no " << CATALOGUE_NAME << " found; every item name will be reported as unknown\n";
  }
}
