/*
 * Measures how long a generated level script takes to load, once through cCmlScript with its
 * services and once as bare XML into a cCmlNode tree. Both benchmarks build the same text for the
 * same object count, so their times can be compared directly. The text is made before the timed
 * loop, and each tree is freed with the timer paused, which leaves only the loading in the
 * figures.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "script/CmlNode.h"
#include "script/CmlScript.h"
#include "script/CmlStandaloneServices.h"

namespace {

// A level of scripted objects, each with two actions, object-level and action-level reactions,
// a guarded reaction, a dialogue with an embedded call and a carried item.
std::string makeScriptedLevel(int objects) {
  std::string doc = "<level name=\"bench\">\n<files music=\"sounds\\level\"/>\n<enviroment file=\"valley.env\"/>\n";
  for (int i = 0; i < objects; ++i) {
    const std::string name = "guard" + std::to_string(i);
    // The object's on_set gives the local variable alarm its starting value, which the alert
    // action, the guarded reaction and the ballistic_hit reaction then work on. The index is both
    // the name's suffix and the x position, so no two objects share either.
    doc += "<object name=\"" + name + "\" type=\"human\" position=\"" + std::to_string(i) +
           ",0,-3\" fov=\"45\" default_action=\"patrol\" on_set=\"set_local(alarm,0);set_speed(1500)\">\n"
           " <appearance type=\"animated\"><model file=\"models\\guard\"/></appearance>\n"
           " <item name=\"gun\" src=\"pistol\" skill=\"60\"/>\n"
           " <action name=\"patrol\" on_set=\"set_timer(2000);set_animation(LEGS_WALK);set_direction(random)\">\n"
           "  <reaction type=\"timer\" do=\"set_action(patrol)\"/>\n"
           "  <reaction type=\"distance_falls_below\" point=\"player\" distance=\"8\" do=\"set_action(alert)\"/>\n"
           " </action>\n"
           " <action name=\"alert\" on_set=\"inc_local(alarm,1);set_direction(player);use_item(gun,player)\">\n"
           "  <reaction type=\"context\" do=\"run_dialogue(talk)\">\n"
           "   <requirement test=\"local_more_than(alarm,3);object_owned(key)\" do=\"set_action(patrol)\"/>\n"
           "  </reaction>\n"
           " </action>\n"
           " <reaction type=\"ballistic_hit\" do=\"dec_local(alarm,param);play_sound(ouch,50)\"/>\n"
           " <dialogue name=\"talk\">Halt!^9set_global(met_guard,1) Who goes there?</dialogue>\n"
           "</object>\n";
  }
  return doc + "</level>\n";
}

void BM_CmlLoadLevel(benchmark::State& state) {
  const std::string doc = makeScriptedLevel(static_cast<int>(state.range(0)));
  // Declared before the script and so destroyed after it, which keeps the pointer handed to
  // loadFromMemory valid for as long as the script exists.
  cCmlStandaloneServices services;
  // The generated text refers to pistol as an item source and to key in object_owned, so a new
  // item name there belongs in this list too.
  services.setItemNames({"coin", "key", "pistol"});
  cCmlScript script;
  script.setLogging(false);
  for (auto _ : state) {
    // A reported problem ends the run as a failure does, so a level that loads only in part never
    // yields a time.
    if (script.loadFromMemory(doc, &services) != 0 || !script.problems().empty()) {
      state.SkipWithError("the generated level does not load cleanly");
      break;
    }
    benchmark::DoNotOptimize(script.root());
    // Freeing the tree belongs to the next level change, not to this load.
    state.PauseTiming();
    script.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_CmlLoadLevel)->Arg(2000)->Unit(benchmark::kMillisecond);

// The XML reading alone, for the same document, to tell the reader's share of a load.
void BM_CmlReadOnly(benchmark::State& state) {
  const std::string doc = makeScriptedLevel(static_cast<int>(state.range(0)));
  // Ties the CML flavour to cCmlNode::create before any reading; the root, made by hand below, is
  // given the same flavour.
  cXmlNode::registerFlavour(cXmlNode::FLAVOUR_CML, &cCmlNode::create);
  for (auto _ : state) {
    auto root = std::make_unique<cCmlNode>();
    root->flavour = cXmlNode::FLAVOUR_CML;
    benchmark::DoNotOptimize(root->loadFromMemory(doc));
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CmlReadOnly)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
