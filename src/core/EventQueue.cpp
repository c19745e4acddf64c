/*
 * Collects events as they are posted and hands each one to the handler registered for its type
 * when process runs. Both subsystems and handlers reach the one lazily created queue through
 * instance. Records wait in a vector used as a stack until process empties it or dropEventsOf
 * removes those naming a departing controller.
 */
#include "core/EventQueue.h"

#include <algorithm>
#include <memory>

#include "render/Renderer.h"

namespace {
std::unique_ptr<cEventQueue> g_instance;
}

cEventQueue* cEventQueue::instance() {
  if (!g_instance) g_instance.reset(new cEventQueue());
  return g_instance.get();
}

void cEventQueue::destroy() { g_instance.reset(); }

cEventQueue::cEventQueue() {
  m_handlers[EVENT_GAME_STATE] = [](const cEventRecord& record, eGameState* state) {
    *state = static_cast<eGameState>(record.value);
  };
}

void cEventQueue::post(int type, cController* first, cController* second, float value) {
  cEventRecord record;
  record.first = first;
  record.second = second;
  record.type = type;
  record.value = value;
  m_records.push_back(record);
}

void cEventQueue::setHandler(int type, tHandler handler) {
  if (type >= 0 && type < EVENT_TYPES) m_handlers[type] = std::move(handler);
}

void cEventQueue::process(eGameState* state) {
  cRenderer::instance()->addMessage("%d events cleared", static_cast<int>(m_records.size()));
  // Handlers may post more records; those are handled in this same call.
  while (!m_records.empty()) {
    // The record is copied out and popped before its handler runs, because a handler that posts
    // can make the vector reallocate and would leave a reference dangling.
    const cEventRecord record = m_records.back();
    m_records.pop_back();
    if (record.type >= 0 && record.type < EVENT_TYPES && m_handlers[record.type])
      m_handlers[record.type](record, state);
  }
}

void cEventQueue::dropEventsOf(const cController* controller) {
  m_records.erase(
      std::remove_if(m_records.begin(), m_records.end(),
                     [controller](const cEventRecord& r) { return r.first == controller || r.second == controller; }),
      m_records.end());
  if (m_departureHandler) m_departureHandler(controller);
}
