/*
 * Times the project's XML and configuration readers on generated input at two sizes, with pugixml
 * beside them when peers are built in. The XML text is parsed from memory, while the configuration
 * is a real file opened again on every pass. Each benchmark reports bytes processed, so a reader
 * whose cost grows in step with its input shows about the same throughput at both sizes.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "core/XmlNode.h"

#ifdef MORROWGLEAM_HAVE_PEERS
#include <pugixml.hpp>
#endif

namespace {

// A level-sized document: many objects with attributes, nested actions and text.
std::string makeLevel(int objects) {
  std::string doc = "<level name=\"bench\" fog=\"0.5\">\n";
  for (int i = 0; i < objects; ++i) {
    // The unquoted model and action values and the bare solid flag are forms a strict XML parser
    // rejects.
    doc += "\t<object name=\"crate" + std::to_string(i) + "\" pos=\"" + std::to_string(i) +
           ",0,-3\" model=models\\crate.cpm solid>\n"
           "\t\t<action name=idle><call proc=set_local p0=1 p1=\"" +
           std::to_string(i * 7) +
           "\"/></action>\n"
           "\t\t<!-- a comment that the reader skips -->\n"
           "\t\t<text>Just an ordinary crate, number " +
           std::to_string(i) + ".</text>\n\t</object>\n";
  }
  return doc + "</level>\n";
}

// The same kind of level written as well-formed XML (every value quoted, no bare flags), so
// that a strict reader builds the whole tree too.
std::string makeWellFormedLevel(int objects) {
  std::string doc = "<level name=\"bench\" fog=\"0.5\">\n";
  for (int i = 0; i < objects; ++i) {
    doc += "\t<object name=\"crate" + std::to_string(i) + "\" pos=\"" + std::to_string(i) +
           ",0,-3\" model=\"models\\crate.cpm\" solid=\"TRUE\">\n"
           "\t\t<action name=\"idle\"><call proc=\"set_local\" p0=\"1\" p1=\"" +
           std::to_string(i * 7) +
           "\"/></action>\n"
           "\t\t<!-- a comment that the reader skips -->\n"
           "\t\t<text>Just an ordinary crate, number " +
           std::to_string(i) + ".</text>\n\t</object>\n";
  }
  return doc + "</level>\n";
}

void BM_XmlParseLevel(benchmark::State& state) {
  const std::string doc = makeLevel(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new root each pass keeps one parse from adding to the last, and puts freeing the tree
    // inside the measured time.
    cXmlNode root;
    benchmark::DoNotOptimize(root.loadFromMemory(doc));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_XmlParseLevel)->Arg(100)->Arg(10000);

void BM_XmlParseWellFormed(benchmark::State& state) {
  const std::string doc = makeWellFormedLevel(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    cXmlNode root;
    // The loaded node becomes the level element itself, so its direct children are the objects:
    // 100 for argument 100. The action and text nodes sit one level deeper and do not count.
    if (root.loadFromMemory(doc) != 0 || root.children.size() != static_cast<size_t>(state.range(0))) {
      state.SkipWithError("the document was not read whole");
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_XmlParseWellFormed)->Arg(100)->Arg(10000);

#ifdef MORROWGLEAM_HAVE_PEERS
// The same document through pugixml, the library a user would otherwise pick; its default
// parse builds a full tree with attributes and text, as ours does.
void BM_XmlParseWellFormedPugixml(benchmark::State& state) {
  const std::string doc = makeWellFormedLevel(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document root;
    // load_buffer parses a copy of its own, so doc stays intact for the next pass.
    const pugi::xml_parse_result result = root.load_buffer(doc.data(), doc.size());
    // The document is a node above the level, hence first_child. Counting walks the sibling list
    // inside the timed loop, a small cost that grows with the number of objects.
    if (!result || std::distance(root.first_child().begin(), root.first_child().end()) != state.range(0)) {
      state.SkipWithError("pugixml did not read the document whole");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_XmlParseWellFormedPugixml)->Arg(100)->Arg(10000);
#endif

void BM_ConfigLoad(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "morrowgleam-bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "big.cfg").string();
  {
    // The inner block closes the stream, so everything is on disk before the size is taken and the
    // first load begins.
    std::ofstream out(path);
    // Each round writes four lines, a comment and three keys, so argument 100 gives 400 lines. The
    // float key is parted from its value by a tab, the others by a space.
    for (int i = 0; i < state.range(0); ++i) {
      out << "~ comment " << i << "\n";
      out << "INT_KEY_" << i << " " << i << "\n";
      out << "FLOAT_KEY_" << i << "\t" << i * 0.25 << "\n";
      out << "TEXT_KEY_" << i << " some text value " << i << "\n";
    }
  }
  const int64_t bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    cConfigFile file(path);
    // INT_KEY_1 exists for any argument of at least 2, so the lookup finds a real entry.
    benchmark::DoNotOptimize(file.getInt("INT_KEY_1"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  // Must follow the loop, since every pass reads the file again.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ConfigLoad)->Arg(100)->Arg(10000);

}  // namespace
