/*
 * Checks how an inventory stacks, removes, selects, shows and stores items, using a small
 * catalogue from the fixture. item() turns a name into the catalogue index that entries hold, and
 * the messages shown on pick-up are collected for comparison. Selection is a position in the entry
 * list, and the item at that position is the equipped one, so changes to the list also have to
 * keep the selection right. The stored form uses names instead of indices, which lets it be read
 * back under another catalogue.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/Inventory.h"
#include "script/ItemDef.h"
#include "script/ItemTestFixture.h"

using InventoryTest = cItemTest;

TEST_F(InventoryTest, WindowSizeComesFromTheConfiguration) {
  EXPECT_EQ(inventory().windowWidth(), 450);
  EXPECT_EQ(inventory().columns(), 4);
  EXPECT_EQ(inventory().rows(), 4);
}

TEST_F(InventoryTest, GroupableItemsStackAndOthersTakeNewEntries) {
  inventory().addItem(item("Coin"), 3);
  inventory().addItem(item("Coin"), 3);
  inventory().addItem(item("Key"), 1);
  inventory().addItem(item("Key"), 1);
  // The coins share entry 0 with a count of 6, while each key takes an entry of its own: three
  // entries, not two or four.
  ASSERT_EQ(inventory().entryCount(), 3);
  EXPECT_EQ(inventory().count(0), 6);
  EXPECT_EQ(inventory().countOf(item("Coin")), 6);
  EXPECT_EQ(inventory().entry(1), item("Key"));
  EXPECT_EQ(inventory().entry(2), item("Key"));
  EXPECT_TRUE(inventory().owns(item("Key")));
  EXPECT_FALSE(inventory().owns(item("pistol")));
}

TEST_F(InventoryTest, PickUpMessages) {
  inventory().addItem(item("Key"), 1);
  inventory().addItem(item("Coin"), 5);
  inventory().addItem(item("Coin"), 1);
  inventory().addItem(item("Bullets"), 5);
  inventory().addItem(item("pistol"), 1);
  inventory().addSubobjects(item("pistol"), 12);
  // Adding to a pistol already carried counts as ammunition, so the message speaks of bullets and
  // not of a second pistol. The entry ends at 1 + 12 + 6 = 19.
  inventory().addItem(item("pistol"), 6);
  const std::vector<std::string> expected = {"got a Key", "got 5 Coins", "got a Coin", "got 5 Bullets",
                                             "got a pistol", "got 12 bullets for pistol", "got 6 bullets for pistol"};
  ASSERT_EQ(m_messages.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m_messages[i].first, expected[i]);
    EXPECT_EQ(m_messages[i].second, 200);
  }
  EXPECT_EQ(inventory().countOf(item("pistol")), 19);
}

TEST_F(InventoryTest, ZeroRuleRemovesOrKeepsTheEntry) {
  inventory().addItem(item("Coin"), 1);
  inventory().addItem(item("pistol"), 1);
  // Messages from the two pick-ups above are dropped so that the later check covers only the
  // removals.
  m_messages.clear();
  inventory().addItem(item("Coin"), -1);
  EXPECT_FALSE(inventory().owns(item("Coin")));
  // An item with sub-objects keeps its entry at count 0, whereas the coin's entry went away.
  // Taking 5 more leaves it at 0 and not below.
  inventory().addItem(item("pistol"), -1);
  ASSERT_TRUE(inventory().owns(item("pistol")));
  EXPECT_EQ(inventory().countOf(item("pistol")), 0);
  inventory().addSubobjects(item("pistol"), -5);
  EXPECT_EQ(inventory().countOf(item("pistol")), 0);
  // Taking units away is no pick-up.
  EXPECT_TRUE(m_messages.empty());
  // Taking what is not there, or sub-objects of an item not carried, changes nothing.
  inventory().addItem(item("Key"), -1);
  inventory().addSubobjects(item("Coin"), 4);
  EXPECT_EQ(inventory().entryCount(), 1);
}

TEST_F(InventoryTest, RemovalsMoveTheSelectionWithItsEntry) {
  for (const char* name : {"Key", "Coin", "Key", "pistol"}) inventory().addItem(item(name), 1);
  inventory().setSelected(3);
  // Both keys go, one on each side of the coin. The pistol moves from position 3 to 1, and the
  // selection follows it there.
  inventory().removeAll(item("Key"));
  ASSERT_EQ(inventory().entryCount(), 2);
  EXPECT_EQ(inventory().equippedIndex(), item("pistol"));
  inventory().setSelected(1);
  // The removed coin was at position 0, before the selected pistol, so the selection drops from 1
  // to 0 and still means the pistol.
  inventory().addItem(item("Coin"), -1);
  EXPECT_EQ(inventory().selected(), 0);
  EXPECT_EQ(inventory().equippedIndex(), item("pistol"));
  inventory().removeSelected();
  EXPECT_EQ(inventory().entryCount(), 0);
  EXPECT_EQ(inventory().equippedItem(), nullptr);
}

TEST_F(InventoryTest, ConsumingTheSelectedEntry) {
  inventory().addItem(item("grenade"), 2);
  inventory().addItem(item("pistol"), 2);
  inventory().select(item("pistol"));
  inventory().consumeSelected(1);
  inventory().consumeSelected(1);
  // The third use finds the count already at 0 and must neither go negative nor remove the entry.
  inventory().consumeSelected(1);
  EXPECT_EQ(inventory().countOf(item("pistol")), 0);
  EXPECT_EQ(inventory().entryCount(), 2);
  inventory().select(item("grenade"));
  // Using up both grenades removes their entry at position 0. The pistol becomes the only entry
  // and so the equipped one.
  inventory().consumeSelected(2);
  EXPECT_EQ(inventory().entryCount(), 1);
  EXPECT_TRUE(inventory().equipped(item("pistol")));
}

TEST_F(InventoryTest, SelectPicksTheLastEntryOfTheItem) {
  for (const char* name : {"Key", "Coin", "Key", "pistol"}) inventory().addItem(item(name), 1);
  // Keys are at positions 0 and 2, and the later one is taken. Selecting a grenade, which is not
  // carried, leaves the selection where it was.
  inventory().select(item("Key"));
  EXPECT_EQ(inventory().selected(), 2);
  EXPECT_TRUE(inventory().equipped(item("Key")));
  inventory().select(item("grenade"));
  EXPECT_EQ(inventory().selected(), 2);
}

TEST_F(InventoryTest, MoveSelectionWrapsInsideRowsAndColumns) {
  // Keys do not stack, so these are eight entries in two full rows of four. A step right from 3
  // comes back to 0 in the same row, and a step down from 5 comes back to 1 in the same column.
  for (int i = 0; i < 8; ++i) inventory().addItem(item("Key"), 1);
  const struct {
    int32_t from, dx, dy, to;
  } cases[] = {{3, 1, 0, 0}, {0, -1, 0, 3}, {5, 0, 1, 1}, {1, 0, -1, 5}, {6, 1, 0, 7}, {2, 0, 1, 6}};
  for (const auto& c : cases) {
    inventory().setSelected(c.from);
    inventory().moveSelection(c.dx, c.dy);
    EXPECT_EQ(inventory().selected(), c.to) << c.from << " by " << c.dx << "," << c.dy;
  }
}

TEST_F(InventoryTest, CyclingWrapsBothWays) {
  for (int i = 0; i < 3; ++i) inventory().addItem(item("Key"), 1);
  inventory().setSelected(2);
  inventory().cycleSelection(1);
  EXPECT_EQ(inventory().selected(), 0);
  inventory().cycleSelection(-1);
  EXPECT_EQ(inventory().selected(), 2);
  // With no entries there is nothing to wrap around, and the selection has to stay at 0.
  inventory().clear();
  inventory().cycleSelection(1);
  EXPECT_EQ(inventory().selected(), 0);
}

TEST_F(InventoryTest, SelectionIsScrolledIntoView) {
  // Twenty-four entries fill six rows, of which four are in view. Entry 23 is in row 5, so the
  // first row shown becomes 5 - 3 = 2. Entry 5 is in row 1, just above the view, which scrolls up
  // only as far as that row.
  for (int i = 0; i < 24; ++i) inventory().addItem(item("Key"), 1);
  inventory().setSelected(23);
  EXPECT_EQ(inventory().firstRow(), 2);
  inventory().setSelected(5);
  EXPECT_EQ(inventory().firstRow(), 1);
  inventory().setSelected(0);
  EXPECT_EQ(inventory().firstRow(), 0);
}

TEST_F(InventoryTest, ClicksSelectTheEntryUnderThePointer) {
  for (int i = 0; i < 6; ++i) inventory().addItem(item("Key"), 1);
  const int32_t left = 350;
  // The point lies in the second row and second column, which is entry 1 * 4 + 1 = 5, the last
  // one. A click one column further would be entry 6 and changes nothing.
  inventory().selectAt(left + 150, 120, left);
  EXPECT_EQ(inventory().selected(), 5);
  inventory().selectAt(left + 250, 120, left);  // past the last entry
  EXPECT_EQ(inventory().selected(), 5);
  inventory().selectAt(left - 10, 20, left);  // left of the window
  EXPECT_EQ(inventory().selected(), 5);
  inventory().selectAt(left + 10, 20, left);
  EXPECT_EQ(inventory().selected(), 0);
}

TEST_F(InventoryTest, StoredFormRoundTripsByName) {
  inventory().addItem(item("Coin"), 7);
  inventory().addItem(item("pistol"), 1);
  inventory().addSubobjects(item("pistol"), 11);
  inventory().select(item("pistol"));
  const std::vector<uint8_t> stored = inventory().serialise();
  EXPECT_EQ(stored.size(), inventory().storedLength());
  // The 8 leading bytes hold the number of entries and the selected position, four bytes each with
  // the low byte first. Each entry adds its name, one more byte and a four byte count: 8 + 9 + 11
  // = 28 in total.
  EXPECT_EQ(stored.size(), 8u + (4 + 1 + 4) + (6 + 1 + 4));
  EXPECT_EQ(stored[0], 2);
  EXPECT_EQ(stored[4], 1);

  cInventory loaded;
  size_t consumed = 0;
  ASSERT_EQ(loaded.parse(stored.data(), stored.size(), &consumed), 0);
  EXPECT_EQ(consumed, stored.size());
  ASSERT_EQ(loaded.entryCount(), 2);
  EXPECT_EQ(loaded.countOf(item("Coin")), 7);
  EXPECT_EQ(loaded.countOf(item("pistol")), 12);
  EXPECT_TRUE(loaded.equipped(item("pistol")));
}

TEST_F(InventoryTest, StoredFormSurvivesAChangedCatalogue) {
  inventory().addItem(item("Key"), 1);
  inventory().addItem(item("Coin"), 3);
  const std::vector<uint8_t> stored = inventory().serialise();
  // The inventory goes before the catalogue, since its entries are indices into it. The new
  // catalogue has no Key and lists the other items differently, so only the stored names can lead
  // back to the right item.
  m_inventory.reset();
  cItemCatalogue::destroy();
  writeFile("objects.xml",
            "<objects><object name=\"gem\"><image column=\"0\" row=\"0\"/></object>"
            "<object name=\"Coin\" allow_grouping=\"1\"><image column=\"0\" row=\"0\"/></object></objects>");
  cInventory loaded;
  ASSERT_EQ(loaded.parse(stored.data(), stored.size(), nullptr), 0);
  // The entry whose name is unknown is dropped with a row in the log, and the coins behind it are
  // still read with their count.
  ASSERT_EQ(loaded.entryCount(), 1);
  EXPECT_EQ(loaded.entry(0), item("Coin"));
  EXPECT_EQ(loaded.count(0), 3);
  EXPECT_NE(finishedLog().find("Key"), std::string::npos);
}

TEST_F(InventoryTest, TruncatedStoredFormIsRefused) {
  inventory().addItem(item("Coin"), 3);
  const std::vector<uint8_t> stored = inventory().serialise();
  for (size_t cut = 0; cut < stored.size(); ++cut) {
    cInventory loaded;
    // The odd start value shows that a refused parse sets the consumed length back to 0. Every
    // shorter length is tried, and none may leave entries read before the cut.
    size_t consumed = 99;
    EXPECT_EQ(loaded.parse(stored.data(), cut, &consumed), -1) << cut;
    EXPECT_EQ(loaded.entryCount(), 0);
    EXPECT_EQ(consumed, 0u);
  }
  // The header claims 2147483647 entries and no bytes follow it, so the count must be checked
  // against the data that is really there.
  const uint8_t huge[8] = {0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0};
  cInventory loaded;
  EXPECT_EQ(loaded.parse(huge, sizeof huge, nullptr), -1);
}

TEST_F(InventoryTest, SlideMovesTenPixelsAFrameWithinTheWindowWidth) {
  cInventory& inv = inventory();
  for (int i = 0; i < 3; ++i) inv.slideStep(true);
  EXPECT_EQ(inv.slideOffset(), 30);
  // A hundred steps would make 1000 pixels more; the offset stops at the window width of 450, and
  // on the way back at 0.
  for (int i = 0; i < 100; ++i) inv.slideStep(true);
  EXPECT_EQ(inv.slideOffset(), 450);
  for (int i = 0; i < 100; ++i) inv.slideStep(false);
  EXPECT_EQ(inv.slideOffset(), 0);
}

TEST_F(InventoryTest, ChangesTellWhoeverHoldsTheEquippedItem) {
  int told = 0;
  inventory().hooks().equippedChanged = [&told] { ++told; };
  inventory().addItem(item("Key"), 1);
  inventory().addItem(item("Coin"), 1);
  inventory().cycleSelection(1);
  // Two additions and one selection step make three calls. Adding the coin counts too, although
  // the selected entry stays the same.
  EXPECT_EQ(told, 3);
}

// Counts come from levels and saved games: a sum past 32 bits stops at the limit with a row in
// the log instead of wrapping round to a count of the other sign.
TEST_F(InventoryTest, CountsStopAtTheLimitsInsteadOfWrapping) {
  // In the first row 2147483000 + 1000 is 353 past the largest 32 bit value, so the count stops at
  // 2147483647. The last row writes the smallest value as a subtraction because 2147483648 alone
  // does not fit an int.
  const struct {
    const char* name;
    int32_t first, second, expected;
  } cases[] = {
      {"Coin", 2147483000, 1000, 2147483647},
      {"Coin", 2147483647, 2147483647, 2147483647},
      {"pistol", 5, 2147483647, 2147483647},
      // Taking the most there is from a full stack empties it rather than adding.
      {"pistol", 10, -2147483647 - 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    inventory().clear();
    inventory().addItem(item(c.name), c.first);
    if (std::string(c.name) == "pistol")
      inventory().addSubobjects(item(c.name), c.second);
    else
      inventory().addItem(item(c.name), c.second);
    ASSERT_EQ(inventory().entryCount(), 1);
    EXPECT_EQ(inventory().count(0), c.expected);
  }
  // The player's weapon use takes units from the selected entry.
  inventory().clear();
  inventory().addItem(item("pistol"), 3);
  // The smallest 32 bit number has no positive counterpart, so turning its sign would overflow.
  // The count has to end at 0 and must not grow from 3.
  inventory().consumeSelected(-2147483647 - 1);
  EXPECT_EQ(inventory().count(0), 0) << "an entry with sub-objects stays, empty";
}
