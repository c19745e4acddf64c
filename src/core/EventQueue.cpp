#include "core/EventQueue.h"

#include <memory>

void cEventQueue::post(int type, cController* first, cController* second, float value) {
  cEventRecord record;
  record.first = first;
  record.second = second;
  record.type = type;
  record.value = value;
  m_records.push_back(record);
}

// No record type has a handler yet; records never outlive their frame.
void cEventQueue::process(eGameState*) { m_records.clear(); }
namespace {
std::unique_ptr<cEventQueue> g_instance;
}

cEventQueue* cEventQueue::instance() {
  if (!g_instance) g_instance.reset(new cEventQueue());
  return g_instance.get();
}

void cEventQueue::destroy() { g_instance.reset(); }
