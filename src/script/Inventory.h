#ifndef MORROWGLEAM_SCRIPT_INVENTORY_H
#define MORROWGLEAM_SCRIPT_INVENTORY_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cItemDef;

// The player's items: a grid of entries in pick-up order, each a catalogue item with a count.
// The running game owns one and makes it current; scripts, the player controller and the
// inventory window all work on the current one.
class cInventory {
 public:
  static constexpr int CELL_PITCH = 100;
  static constexpr int ICON_SIZE = 64;
  static constexpr int SLIDE_STEP = 10;
  static constexpr size_t MESSAGE_SIZE = 5000;

  // What the inventory tells the game around it; an unconnected hook is simply skipped.
  struct cHooks {
    // An information message for the heads-up display, shown for that many frames.
    std::function<void(const std::string& text, int32_t frames)> addMessage;
    // The entries or the selection changed: whatever holds the equipped item takes it up again.
    std::function<void()> equippedChanged;
    // The mouse pointer over the open window.
    std::function<void()> drawPointer;
  };

  // Takes the window size from WIDTH of topic inventory and WINDOW_HEIGHT of topic window.
  cInventory();
  ~cInventory();
  cInventory(const cInventory&) = delete;
  cInventory& operator=(const cInventory&) = delete;

  // The inventory of the running game; null while no game runs.
  static cInventory* current();
  static void setCurrent(cInventory* inventory);

  void addItem(int32_t item, int32_t n);
  void addSubobjects(int32_t item, int32_t n);
  // Takes n units away: from a grouped entry's count, or n whole entries of an item that does
  // not group.
  void takeItem(int32_t item, int32_t n);
  void removeAll(int32_t item);
  void removeSelected();
  void consumeSelected(int32_t n);
  void select(int32_t item);
  void moveSelection(int32_t dx, int32_t dy);
  // Steps the selection through every entry with wrap-around (+1 next, -1 previous).
  void cycleSelection(int32_t step);
  // A click at SDL window coordinates (y from the top) over the window at windowLeft.
  void selectAt(int32_t x, int32_t y, int32_t windowLeft);
  // The same with the window where the slide has put it on a screen of that width.
  void selectAtScreen(int32_t x, int32_t y, int32_t screenWidth) { selectAt(x, y, screenWidth - m_slideOffset); }
  bool owns(int32_t item) const;
  bool equipped(int32_t item) const;
  int32_t countOf(int32_t item) const;
  void clear();

  // The item of the selected entry; -1 / null when there is none.
  int32_t equippedIndex() const;
  const cItemDef* equippedItem() const;
  int32_t selectedCount() const;

  // The window, translated to (x, y) in the 2D projection.
  void draw(int32_t x, int32_t y);
  void drawIcon(int32_t item, int32_t count, int32_t x, int32_t y);
  // One frame of the slide in or out, then the window at the right edge of the screen while
  // any of it shows.
  void slideAndDraw(bool shown, int32_t screenWidth);
  void slideStep(bool shown);
  int32_t slideOffset() const { return m_slideOffset; }

  // The stored form inside a saved game: entry count, selected index, then per entry the
  // item's name with its terminating zero and the count; integers 32-bit little-endian.
  std::vector<uint8_t> serialise() const;
  size_t storedLength() const;
  // Reads the stored form from at most size bytes; *consumed gets the bytes read. Names the
  // catalogue does not know are skipped with a log row. -1 (inventory left empty) when the
  // data does not fit.
  int parse(const uint8_t* data, size_t size, size_t* consumed);

  int32_t windowWidth() const { return m_windowWidth; }
  int32_t columns() const { return m_columns; }
  int32_t rows() const { return m_rows; }
  int32_t firstRow() const { return m_firstRow; }
  int32_t selected() const { return m_selected; }
  void setSelected(int32_t index);
  int32_t entryCount() const { return static_cast<int32_t>(m_entries.size()); }
  int32_t entry(int32_t index) const { return m_entries[static_cast<size_t>(index)]; }
  int32_t count(int32_t index) const { return m_counts[static_cast<size_t>(index)]; }
  bool pointerShown() const { return m_pointer; }
  void setPointerShown(bool shown) { m_pointer = shown; }

  cHooks& hooks() { return m_hooks; }

 private:
  int32_t firstEntryOf(int32_t item) const;
  void applyZeroRule(int32_t index);
  void removeEntry(int32_t index);
  void keepSelectionVisible();
  void message(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void pickUpMessage(const cItemDef& definition, int32_t n, bool newEntry);
  void drawBackground(int32_t height);
  void drawGrid(int32_t height, int iconTexture);
  void drawDescription();

  int32_t m_windowWidth = 0;
  int32_t m_columns = 1;
  int32_t m_rows = 1;
  int32_t m_firstRow = 0;
  int32_t m_selected = 0;
  bool m_pointer = false;
  std::vector<int32_t> m_entries;
  std::vector<int32_t> m_counts;
  int32_t m_slideOffset = 0;
  cHooks m_hooks;
};

#endif
