/*
 * Keeps the carried items as two parallel lists, catalogue indices and counts, and draws them as a
 * panel that slides in from the right edge of the screen. The selected entry is also the equipped
 * one, so changes to the lists repair m_selected and then call keepSelectionVisible(), which
 * scrolls the grid and tells the equippedChanged hook. m_selected stays 0 when the list is empty,
 * so it has to be checked against entryCount() before it is used as an index. Saving writes item
 * names, and loading looks them up in the catalogue again.
 */
#include "script/Inventory.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "render/Renderer.h"
#include "script/ItemCatalogue.h"
#include "script/ItemDef.h"

namespace {

// Not owned; the destructor clears it when the current inventory goes.
cInventory* g_current = nullptr;

constexpr int32_t INFO_BAND_TOP = 144;
constexpr int32_t GRID_BOTTOM = 160;
constexpr int32_t FIRST_COLUMN_X = 32;
constexpr int32_t FIRST_ROW_CURSOR = 94;
constexpr int32_t LAST_ROW_CURSOR = 480;
constexpr int32_t ROW_WRAP_MARGIN = 82;
constexpr float ICON_SPAN = 0.25f;
constexpr float FRAME_COLUMN = 0.75f;
constexpr float FRAME_ROW = 0.0f;
// A saved game never holds more entries than this; a larger count means a broken record.
constexpr uint32_t MAX_STORED_ENTRIES = 100000;

// The % of C++ takes the sign of its left side: -1 % 5 is -1, and this gives 4. m must be above 0.
int32_t positiveMod(int32_t a, int32_t m) {
  const int32_t r = a % m;
  return r < 0 ? r + m : r;
}

const cItemDef* definitionOf(int32_t item) { return cItemCatalogue::instance()->item(item); }

// Counts come from levels and saved games: a sum beyond 32 bits stops at the limit it passed,
// with a row, instead of wrapping round to a count of the other sign.
int32_t addCounts(int32_t count, int32_t n, const cItemDef* d) {
  const int64_t sum = static_cast<int64_t>(count) + n;
  if (sum > INT32_MAX || sum < INT32_MIN) {
    const int32_t limit = sum > INT32_MAX ? INT32_MAX : INT32_MIN;
    cLogMgr::instance()->error("Inventory: the count of %s stops at %d", d ? d->name.c_str() : "an item", limit);
    return limit;
  }
  return static_cast<int32_t>(sum);
}

// Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool getU32(const uint8_t* data, size_t size, size_t* at, uint32_t* v) {
  // The first test keeps size - *at from wrapping round. On failure *at stays where it was.
  if (*at > size || size - *at < 4) return false;
  *v = 0;
  for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(data[*at + i]) << (8 * i);
  *at += 4;
  return true;
}

// u and v name one corner of a cell in the icon sheet, and ICON_SPAN makes the cell a quarter of
// the sheet each way.
void texturedQuad(float x, float y, float size, float u, float v) {
  glBegin(GL_QUADS);
  glTexCoord2f(u, v);
  glVertex2f(x, y);
  glTexCoord2f(u + ICON_SPAN, v);
  glVertex2f(x + size, y);
  glTexCoord2f(u + ICON_SPAN, v + ICON_SPAN);
  glVertex2f(x + size, y + size);
  glTexCoord2f(u, v + ICON_SPAN);
  glVertex2f(x, y + size);
  glEnd();
}

void plainQuad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

}  // namespace

cInventory::cInventory() {
  cConfigMgr* config = cConfigMgr::instance();
  // Rounds down to a multiple of ten, so 345 becomes 340.
  m_windowWidth = config->getInt("inventory", "WIDTH") / 10 * 10;
  // A window too small for one cell still gets one, so the grid arithmetic never divides by 0.
  m_columns = std::max(1, m_windowWidth / CELL_PITCH);
  m_rows = std::max(1, (config->getInt("window", "WINDOW_HEIGHT") - GRID_BOTTOM) / CELL_PITCH);
  // Holds the catalogue for as long as the inventory lives; the destructor gives it back.
  cItemCatalogue::instance()->acquire();
}

cInventory::~cInventory() {
  if (g_current == this) g_current = nullptr;
  cItemCatalogue::instance()->release();
}

cInventory* cInventory::current() { return g_current; }

void cInventory::setCurrent(cInventory* inventory) { g_current = inventory; }

// Items that do not group can fill several entries. This finds the lowest one, or -1 when there is
// none.
int32_t cInventory::firstEntryOf(int32_t item) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i] == item) return static_cast<int32_t>(i);
  }
  return -1;
}

void cInventory::message(const char* format, ...) {
  // Without a hook the message is dropped. One longer than MESSAGE_SIZE is cut, not overrun.
  if (!m_hooks.addMessage) return;
  char text[MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_hooks.addMessage(text, cConfigMgr::instance()->getInt("inventory", "SHOW_INFO"));
}

void cInventory::pickUpMessage(const cItemDef& d, int32_t n, bool newEntry) {
  // Taking units away (a negative count) is no pick-up and announces nothing.
  if (n < 1) return;
  // Six bullets added to a pistol already held read "got 6 bullets for pistol". A new pistol reads
  // "got a pistol" and leaves its bullets unsaid, while three plain items read as a count with the
  // plural suffix.
  if (d.differentSubobjects && !newEntry) {
    message("got %d %s for %s", n, d.subobjectName.c_str(), d.name.c_str());
  } else if (n == 1 || d.differentSubobjects) {
    message("got %s %s", d.article.c_str(), d.name.c_str());
  } else {
    message("got %d %s%s", n, d.name.c_str(), d.pluralSuffix.c_str());
  }
}

void cInventory::addItem(int32_t item, int32_t n) {
  const cItemDef* d = definitionOf(item);
  if (!d) {
    cLogMgr::instance()->error("Inventory: no item %d in the catalogue", item);
    return;
  }
  const int32_t existing = firstEntryOf(item);
  // A grouping item changes its one entry, and n may be negative here. Anything else becomes a new
  // entry, but only for n above 0; taking away from an item that is not held changes nothing and
  // tells no hook.
  if (existing >= 0 && d->allowGrouping) {
    int32_t& held = m_counts[static_cast<size_t>(existing)];
    held = addCounts(held, n, d);
    if (m_counts[static_cast<size_t>(existing)] <= 0)
      applyZeroRule(existing);
    else
      pickUpMessage(*d, n, false);
  } else if (n > 0) {
    m_entries.push_back(item);
    m_counts.push_back(n);
    pickUpMessage(*d, n, true);
  } else {
    return;
  }
  keepSelectionVisible();
}

void cInventory::addSubobjects(int32_t item, int32_t n) {
  const int32_t existing = firstEntryOf(item);
  const cItemDef* d = definitionOf(item);
  // Adds only to an item already held, to its first entry and whether or not the item groups.
  if (existing < 0 || !d) return;
  int32_t& held = m_counts[static_cast<size_t>(existing)];
  held = addCounts(held, n, d);
  if (m_counts[static_cast<size_t>(existing)] <= 0)
    applyZeroRule(existing);
  else
    pickUpMessage(*d, n, false);
  keepSelectionVisible();
}

void cInventory::applyZeroRule(int32_t index) {
  const cItemDef* d = definitionOf(m_entries[static_cast<size_t>(index)]);
  // An item with subobjects stays in the list when they run out, with a count of 0; others leave
  // it.
  if (d && d->differentSubobjects) {
    m_counts[static_cast<size_t>(index)] = 0;
    return;
  }
  removeEntry(index);
  // The selection follows its entry down; the first entry keeps it rather than selecting none.
  if (index <= m_selected && m_selected > 0) --m_selected;
}

// Erases from both lists so that their indices keep matching. The selection is left to the caller.
void cInventory::removeEntry(int32_t index) {
  m_entries.erase(m_entries.begin() + index);
  m_counts.erase(m_counts.begin() + index);
}

void cInventory::removeAll(int32_t item) {
  // Runs backwards, so an erased entry does not shift those still to be looked at. With A B A C
  // and C selected at 3, removing A moves the selection to 2 and then to 1, where C now stands.
  for (int32_t i = entryCount() - 1; i >= 0; --i) {
    if (m_entries[static_cast<size_t>(i)] != item) continue;
    removeEntry(i);
    if (i < m_selected) --m_selected;
  }
  // If the selected entry was the last one, the selection falls back to the new last entry, or to
  // 0 in an empty list.
  if (m_selected >= entryCount()) m_selected = std::max(0, entryCount() - 1);
  keepSelectionVisible();
}

void cInventory::takeItem(int32_t item, int32_t n) {
  const cItemDef* d = definitionOf(item);
  if (!d || n <= 0) return;
  // addItem() applies the zero rule. n is above 0 here, so -n cannot overflow.
  if (d->allowGrouping) {
    addItem(item, -n);
    return;
  }
  // Items that do not group stand one to an entry: taking n of them takes n entries.
  for (int32_t i = entryCount() - 1; i >= 0 && n > 0; --i) {
    if (m_entries[static_cast<size_t>(i)] != item) continue;
    removeEntry(i);
    if (i < m_selected) --m_selected;
    --n;
  }
  if (m_selected >= entryCount()) m_selected = std::max(0, entryCount() - 1);
  keepSelectionVisible();
  if (m_hooks.equippedChanged) m_hooks.equippedChanged();
}

void cInventory::removeSelected() {
  // The whole entry goes, whatever its count, and the first entry is selected next.
  if (m_selected >= 0 && m_selected < entryCount()) removeEntry(m_selected);
  m_selected = 0;
  keepSelectionVisible();
}

void cInventory::consumeSelected(int32_t n) {
  if (m_selected < 0 || m_selected >= entryCount()) return;
  const cItemDef* d = definitionOf(m_entries[static_cast<size_t>(m_selected)]);
  int32_t& held = m_counts[static_cast<size_t>(m_selected)];
  // Taking away the lowest count there is would add; the entry is used up either way.
  const int32_t taken = n == INT32_MIN ? INT32_MAX : n;
  held = addCounts(held, -taken, d);
  // If the entry goes, the selection moves to the one before it.
  if (m_counts[static_cast<size_t>(m_selected)] < 1) applyZeroRule(m_selected);
  keepSelectionVisible();
}

void cInventory::select(int32_t item) {
  // Searches from the end, so the last of several entries is chosen. An item that is not held
  // leaves the selection where it was.
  for (int32_t i = entryCount() - 1; i >= 0; --i) {
    if (m_entries[static_cast<size_t>(i)] == item) {
      m_selected = i;
      break;
    }
  }
  keepSelectionVisible();
}

void cInventory::moveSelection(int32_t dx, int32_t dy) {
  if (m_entries.empty()) return;
  // Sideways steps wrap within the row: with 5 columns, 7 moved by 3 goes to 5. In a short last
  // row this can land past the end, and the next line wraps that over the whole list: 12 of 12
  // entries becomes 0.
  m_selected = m_selected - positiveMod(m_selected, m_columns) + positiveMod(m_selected + dx, m_columns);
  m_selected = positiveMod(m_selected + dy * m_columns + entryCount(), entryCount());
  keepSelectionVisible();
}

void cInventory::cycleSelection(int32_t step) {
  if (m_entries.empty()) return;
  m_selected = positiveMod(entryCount() + m_selected + step, entryCount());
  keepSelectionVisible();
}

void cInventory::selectAt(int32_t x, int32_t y, int32_t windowLeft) {
  // Tested before dividing, because division rounds towards 0 and a point just left of the window
  // would count as column 0.
  if (x < windowLeft || y < 0) return;
  const int32_t column = (x - windowLeft) / CELL_PITCH;
  const int32_t row = y / CELL_PITCH;
  if (column >= m_columns || row >= m_rows) return;
  // The row on the screen is counted from the first one shown: with 4 columns and m_firstRow 2,
  // row 1 and column 3 give entry 15.
  const int32_t index = (row + m_firstRow) * m_columns + column;
  if (index < entryCount()) {
    m_selected = index;
    keepSelectionVisible();
  }
}

bool cInventory::owns(int32_t item) const { return firstEntryOf(item) >= 0; }

// The first test keeps an item of -1 from matching the -1 that stands for nothing equipped.
bool cInventory::equipped(int32_t item) const { return equippedIndex() >= 0 && equippedIndex() == item; }

// Reads the first entry only; further entries of an item that does not group are not added up.
int32_t cInventory::countOf(int32_t item) const {
  const int32_t index = firstEntryOf(item);
  return index < 0 ? 0 : m_counts[static_cast<size_t>(index)];
}

void cInventory::clear() {
  m_entries.clear();
  m_counts.clear();
  m_selected = 0;
  m_firstRow = 0;
  if (m_hooks.equippedChanged) m_hooks.equippedChanged();
}

// Returns the catalogue index of the item, not its place in the list.
int32_t cInventory::equippedIndex() const {
  if (m_selected < 0 || m_selected >= entryCount()) return -1;
  return m_entries[static_cast<size_t>(m_selected)];
}

const cItemDef* cInventory::equippedItem() const {
  const int32_t index = equippedIndex();
  return index < 0 ? nullptr : definitionOf(index);
}

int32_t cInventory::selectedCount() const {
  if (m_selected < 0 || m_selected >= entryCount()) return 0;
  return m_counts[static_cast<size_t>(m_selected)];
}

void cInventory::setSelected(int32_t index) {
  // Taken as it is. With an index past the end nothing is equipped and selectedCount() is 0.
  m_selected = index;
  keepSelectionVisible();
}

// Scrolls by as few rows as it takes: with 5 columns and 3 visible rows, selecting 17 in row 3
// moves m_firstRow from 0 to 1. The hook is called each time, even when the selection has not
// changed, so it must bear repeated calls.
void cInventory::keepSelectionVisible() {
  while (m_selected / m_columns < m_firstRow) --m_firstRow;
  while (m_selected / m_columns - m_firstRow + 1 > m_rows) ++m_firstRow;
  if (m_hooks.equippedChanged) m_hooks.equippedChanged();
}

void cInventory::slideStep(bool shown) {
  m_slideOffset += shown ? SLIDE_STEP : -SLIDE_STEP;
  m_slideOffset = std::max(0, std::min(m_slideOffset, m_windowWidth));
}

void cInventory::slideAndDraw(bool shown, int32_t screenWidth) {
  // One step per call, so the speed of the slide follows how often this is called. The offset is
  // how much of the panel shows: 100 on a screen of 800 puts its left edge at 700.
  slideStep(shown);
  if (m_slideOffset > 0) draw(screenWidth - m_slideOffset, 0);
}

void cInventory::draw(int32_t x, int32_t y) {
  cRenderer* renderer = cRenderer::instance();
  if (!renderer->hasWindow()) return;
  const int32_t height = static_cast<int32_t>(renderer->height());
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glPushMatrix();
  glTranslatef(static_cast<float>(x), static_cast<float>(y), 0.0f);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawBackground(height);
  drawGrid(height, cItemCatalogue::instance()->iconTexture());
  drawDescription();
  glPopMatrix();
  glPopAttrib();
  // Drawn after the matrix is restored, so the hook works in the caller's coordinates and not the
  // panel's.
  if (m_pointer && m_hooks.drawPointer) m_hooks.drawPointer();
}

void cInventory::drawBackground(int32_t height) {
  glDisable(GL_TEXTURE_2D);
  glColor4ub(0, 0, 0, 128);
  plainQuad(0.0f, 0.0f, static_cast<float>(m_windowWidth), static_cast<float>(INFO_BAND_TOP));
  plainQuad(0.0f, static_cast<float>(GRID_BOTTOM), static_cast<float>(m_windowWidth), static_cast<float>(height));
}

void cInventory::drawGrid(int32_t height, int iconTexture) {
  int32_t cellX = FIRST_COLUMN_X;
  // Counts down from the top of the window. Scrolled rows start above it with a negative value;
  // their cells are skipped below but still advance cellX and cursor, so the rest fall into place.
  int32_t cursor = FIRST_ROW_CURSOR - m_firstRow * CELL_PITCH;
  for (int32_t i = 0; i < entryCount(); ++i) {
    if (cursor > LAST_ROW_CURSOR) break;
    if (cursor >= 0) {
      const float cellY = static_cast<float>(height - cursor);
      // A count printed for the cell before binds the font, so each cell binds the sheet again.
      if (iconTexture >= 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(iconTexture));
      }
      glColor4ub(255, 255, 255, 192);
      // The frame comes first so that the icon lies over it. Both are cut from the same sheet.
      if (i == m_selected) texturedQuad(static_cast<float>(cellX), cellY, ICON_SIZE, FRAME_COLUMN, FRAME_ROW);
      if (const cItemDef* d = definitionOf(m_entries[static_cast<size_t>(i)])) {
        texturedQuad(static_cast<float>(cellX), cellY, ICON_SIZE, d->column, d->row);
        if (d->allowGrouping)
          cRenderer::instance()->printText(cellX + 4, static_cast<int>(cellY) + 4, 0.8f, 0, "%d",
                                           m_counts[static_cast<size_t>(i)]);
      }
    }
    cellX += CELL_PITCH;
    // The row ends by pixels here but by m_columns in moveSelection() and selectAt(). Both must
    // give the same number of cells, or keys and clicks would not match the picture.
    if (cellX > m_windowWidth - ROW_WRAP_MARGIN) {
      cellX = FIRST_COLUMN_X;
      cursor += CELL_PITCH;
    }
  }
}

void cInventory::drawDescription() {
  const cItemDef* d = equippedItem();
  if (!d) return;
  glColor4ub(255, 255, 255, 255);
  cRenderer* renderer = cRenderer::instance();
  renderer->printText(7, 124, 0.9f, 0, "%s", d->name.c_str());
  renderer->printWrapped(7, 108, 0.7f, 0, m_windowWidth - 14, "%s", d->description.c_str());
}

// Draws any item at a place and with a count given by the caller; it need not be held.
void cInventory::drawIcon(int32_t item, int32_t count, int32_t x, int32_t y) {
  const cItemDef* d = definitionOf(item);
  if (!d || !cRenderer::instance()->hasWindow()) return;
  const int iconTexture = cItemCatalogue::instance()->iconTexture();
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (iconTexture >= 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(iconTexture));
  }
  glColor4ub(255, 255, 255, 192);
  texturedQuad(static_cast<float>(x), static_cast<float>(y), ICON_SIZE, d->column, d->row);
  if (d->allowGrouping) cRenderer::instance()->printText(x + 4, y + 4, 0.8f, 0, "%d", count);
  glPopAttrib();
}

std::vector<uint8_t> cInventory::serialise() const {
  std::vector<uint8_t> out;
  out.reserve(storedLength());
  // The record is the number of entries, the selection, and for each entry its name, a 0 byte and
  // its count. One entry "key" takes 8 + 3 + 1 + 4 = 16 bytes. storedLength() adds up the same
  // layout and has to change with it.
  putU32(out, static_cast<uint32_t>(m_entries.size()));
  putU32(out, static_cast<uint32_t>(m_selected));
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const cItemDef* d = definitionOf(m_entries[i]);
    const std::string name = d ? d->name : std::string();
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    putU32(out, static_cast<uint32_t>(m_counts[i]));
  }
  return out;
}

size_t cInventory::storedLength() const {
  size_t length = 8;
  for (int32_t item : m_entries) {
    const cItemDef* d = definitionOf(item);
    length += (d ? d->name.size() : 0) + 1 + 4;
  }
  return length;
}

int cInventory::parse(const uint8_t* data, size_t size, size_t* consumed) {
  // The old contents go first, so a record that fails to parse leaves the inventory empty. The new
  // entries are gathered in local lists and taken over only once the whole record has been read.
  m_entries.clear();
  m_counts.clear();
  m_selected = 0;
  m_firstRow = 0;
  size_t at = 0;
  uint32_t entries = 0;
  uint32_t selected = 0;
  bool ok = getU32(data, size, &at, &entries) && getU32(data, size, &at, &selected) && entries <= MAX_STORED_ENTRIES;
  std::vector<int32_t> items;
  std::vector<int32_t> counts;
  for (uint32_t i = 0; ok && i < entries; ++i) {
    // Looks no further than the record, so a name without its closing 0 fails instead of being
    // read past the end.
    const void* end = std::memchr(data + at, 0, size - at);
    if (!end) {
      ok = false;
      break;
    }
    const std::string name(reinterpret_cast<const char*>(data + at), static_cast<const uint8_t*>(end) - (data + at));
    at += name.size() + 1;
    uint32_t count = 0;
    if (!getU32(data, size, &at, &count)) {
      ok = false;
      break;
    }
    const int32_t item = cItemCatalogue::instance()->findItemIndex(name);
    if (item < 0) {
      cLogMgr::instance()->error("Saved inventory holds %s, which is not in the item catalogue", name.c_str());
      // A name the catalogue lacks costs only its own entry. Its count has already been read, so
      // the next name starts at the right place.
      continue;
    }
    items.push_back(item);
    counts.push_back(static_cast<int32_t>(count));
  }
  if (!ok) {
    cLogMgr::instance()->error("Saved inventory does not fit its record");
    if (consumed) *consumed = 0;
    keepSelectionVisible();
    return -1;
  }
  m_entries = std::move(items);
  m_counts = std::move(counts);
  const int32_t wanted = static_cast<int32_t>(selected);
  // Checked against the entries that were kept, since skipped names can leave fewer than the
  // record had.
  m_selected = wanted >= 0 && wanted < entryCount() ? wanted : 0;
  // Tells the caller where the data after this record begins; a failed record reports 0.
  if (consumed) *consumed = at;
  keepSelectionVisible();
  return 0;
}
