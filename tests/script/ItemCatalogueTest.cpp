/*
 * Checks how items are read from objects.xml and what is derived from their attributes and text.
 * Three plain tests call the static naming and sound helpers of cItemDef; the others use the
 * cItemTest fixture, which first writes a small catalogue into a fresh directory. Lookups go
 * through a shared cItemCatalogue that reads its file on demand, so a test that wants other
 * contents writes or removes objects.xml before its first lookup. The last tests cover how long a
 * loaded catalogue lives and the one the game ships.
 */
#include <gtest/gtest.h>

#include "script/ItemCatalogue.h"
#include "script/ItemDef.h"
#include "script/ItemTestFixture.h"
#include "script/CmlHash.h"
#include "content/ContentFiles.h"
#include <cstdio>

TEST(ItemDefTest, ArticleFollowsTheFirstSound) {
  // Leading digits are not all alike: 8ball takes "an" while 2 cents takes "a". The empty name has
  // no first character to go by and gets "a".
  const struct {
    const char* name;
    const char* article;
  } cases[] = {{"Apple", "an"}, {"Key", "a"}, {"Hat", "an"}, {"8ball", "an"}, {"1up", "an"},
               {"yew bow", "an"}, {"umbrella", "an"}, {"Coin", "a"}, {"2 cents", "a"}, {"", "a"}};
  for (const auto& c : cases) EXPECT_EQ(cItemDef::articleFor(c.name), c.article) << c.name;
}

TEST(ItemDefTest, PluralSuffixOnlyWithoutALowerCaseS) {
  EXPECT_EQ(cItemDef::pluralSuffixFor("Bullets"), "");
  EXPECT_EQ(cItemDef::pluralSuffixFor("Coin"), "s");
  // The check is case-sensitive, so the capitals in BOSS do not stop the suffix.
  EXPECT_EQ(cItemDef::pluralSuffixFor("BOSS"), "s");
  EXPECT_EQ(cItemDef::pluralSuffixFor(""), "s");
}

TEST(ItemDefTest, ShortSoundNamesMeanNoSound) {
  EXPECT_EQ(cItemDef::soundHash(""), 0);
  // Zero stands for no sound. The fixture's knife (use_sound "s") and bolt (hit_sound "x") depend
  // on one-character names counting as none.
  EXPECT_EQ(cItemDef::soundHash("x"), 0);
  EXPECT_EQ(cItemDef::soundHash("sounds\\pistol"), cmlHash("sounds\\pistol"));
}

using ItemCatalogueTest = cItemTest;

TEST_F(ItemCatalogueTest, ReadsEveryKindOfItemInDocumentOrder) {
  cItemCatalogue* catalogue = cItemCatalogue::instance();
  ASSERT_EQ(catalogue->itemCount(), 7);
  EXPECT_EQ(catalogue->findItemIndex("pistol"), 0);
  EXPECT_EQ(catalogue->findItemIndex("Bullets"), 6);
  // Names match by exact case: the catalogue holds "Bullets" at index 6, and "bullets" finds
  // nothing.
  EXPECT_EQ(catalogue->findItemIndex("bullets"), -1);
  EXPECT_EQ(catalogue->findItem("nothing"), nullptr);

  const cItemDef* pistol = catalogue->findItem("pistol");
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->weaponType, cItemDef::WEAPON_BALLISTIC);
  EXPECT_EQ(pistol->range, 60);
  EXPECT_EQ(pistol->damage, 25);
  EXPECT_EQ(pistol->subobjectName, "bullets");
  EXPECT_TRUE(pistol->allowGrouping);
  EXPECT_TRUE(pistol->differentSubobjects);
  EXPECT_FALSE(pistol->usageConsumes);
  EXPECT_EQ(pistol->useSound, cmlHash("sounds\\pistol"));
  EXPECT_EQ(pistol->animationLength, 10);
  EXPECT_EQ(pistol->animationAction, 3);
  EXPECT_FLOAT_EQ(pistol->row, 0.75f);
  // The description is the element's own text, which stands before its child elements.
  EXPECT_EQ(pistol->description, "A pistol.");

  const cItemDef* grenade = catalogue->findItem("grenade");
  ASSERT_NE(grenade, nullptr);
  EXPECT_EQ(grenade->weaponType, cItemDef::WEAPON_PROJECTILE);
  EXPECT_EQ(grenade->modelFile, "s_mdl\\grenade.cpm");
  EXPECT_FLOAT_EQ(grenade->modelSize, 0.25f);
  EXPECT_TRUE(grenade->explodes);
  EXPECT_TRUE(grenade->charge);
  EXPECT_FLOAT_EQ(grenade->radius, 0.15f);
  EXPECT_FLOAT_EQ(grenade->acceleration, 0.5f);
  EXPECT_FLOAT_EQ(grenade->maxSpeed, 0.3f);
  EXPECT_EQ(grenade->duration, 0);
  // The vector field is shared between weapon types: a projectile's gravity attribute lands here,
  // and the knife's offset does below.
  EXPECT_FLOAT_EQ(grenade->vector.y, -0.008f);
  // Two attributes are called radius: the one on the damage element gives blastRadius, the one on
  // physics gives the radius of 0.15 checked above.
  EXPECT_FLOAT_EQ(grenade->blastRadius, 2.0f);
  EXPECT_FLOAT_EQ(grenade->falloff, 4.0f);
  // A projectile's damage comes from the amount of its nested damage element, while the pistol and
  // the knife carry it on the weapon element itself.
  EXPECT_EQ(grenade->damage, 60);
  EXPECT_EQ(grenade->hitSound, cmlHash("sounds\\explosion"));

  const cItemDef* bolt = catalogue->findItem("bolt");
  EXPECT_FALSE(bolt->explodes);
  EXPECT_FALSE(bolt->charge);
  EXPECT_EQ(bolt->hitSound, 0);

  // Any weapon type that is neither ballistic nor projectile is a melee weapon.
  const cItemDef* knife = catalogue->findItem("knife");
  EXPECT_EQ(knife->weaponType, cItemDef::WEAPON_MELEE);
  EXPECT_EQ(knife->damage, 20);
  EXPECT_FLOAT_EQ(knife->vector.z, -1.0f);
  EXPECT_FLOAT_EQ(knife->radius, 0.5f);
  EXPECT_EQ(knife->useSound, 0);

  EXPECT_EQ(catalogue->findItem("Key")->weaponType, cItemDef::WEAPON_NONE);
  EXPECT_EQ(catalogue->findItem("Key")->article, "a");
}

TEST_F(ItemCatalogueTest, LoadingPreparesTheItemSounds) {
  // Nothing has been looked up yet, so the load is asked for outright; the sounds are prepared as
  // part of it.
  cItemCatalogue::instance()->ensureLoaded();
  cAudioSystem* audio = cAudioSystem::instance();
  EXPECT_NE(audio->findSound(cmlHash("sounds\\pistol")), nullptr);
  EXPECT_NE(audio->findSound(cmlHash("sounds\\explosion")), nullptr);
  // The knife's one-letter sound was not prepared, as it counts as no sound.
  EXPECT_EQ(audio->findSound(cmlHash("s")), nullptr);
}

TEST_F(ItemCatalogueTest, AnItemWithoutIconIsLoggedAndKeepsTheFirstCell) {
  writeFile("objects.xml", "<objects><object name=\"stone\" allow_grouping=\"1\"/></objects>");
  const cItemDef* stone = cItemCatalogue::instance()->findItem("stone");
  ASSERT_NE(stone, nullptr);
  // A missing image does not reject the object: column and row stay at 0 and the log line is the
  // sign of it.
  EXPECT_EQ(stone->column, 0.0f);
  EXPECT_EQ(stone->row, 0.0f);
  EXPECT_NE(finishedLog().find("Object stone is missing image subobject!"), std::string::npos);
}

TEST_F(ItemCatalogueTest, MissingCatalogueLeavesEveryLookupFailing) {
  // SetUp has written the file but nothing has read it yet, so removing it here is early enough.
  std::remove("objects.xml");
  EXPECT_EQ(cItemCatalogue::instance()->itemCount(), 0);
  EXPECT_EQ(cItemCatalogue::instance()->findItemIndex("pistol"), -1);
  EXPECT_EQ(cItemCatalogue::instance()->item(0), nullptr);
}

TEST_F(ItemCatalogueTest, TheLastInventoryFreesTheCatalogue) {
  auto first = std::make_unique<cInventory>();
  auto second = std::make_unique<cInventory>();
  const cItemDef* pistol = cItemCatalogue::instance()->findItem("pistol");
  ASSERT_NE(pistol, nullptr);
  first.reset();
  // The second inventory still holds the catalogue, so the very same definition comes back.
  EXPECT_EQ(cItemCatalogue::instance()->item(0), pistol);
  // A catalogue changed on disk shows only once the old one has been let go.
  writeFile("objects.xml", "<objects><object name=\"only\"><image column=\"0\" row=\"0\"/></object></objects>");
  // With the last holder gone the next lookup reads the new file, which has one object. The pistol
  // pointer must not be used from here on.
  second.reset();
  EXPECT_EQ(cItemCatalogue::instance()->itemCount(), 1);
}

// The catalogue the game ships: every item has its icon, weapons carry what they need.
TEST_F(ItemCatalogueTest, ShippedCatalogueHasTheGamesItems) {
  const std::vector<uint8_t> shipped = readBytes(gameDir() + "/objects.xml");
  ASSERT_FALSE(shipped.empty());
  writeFile("objects.xml", std::string(shipped.begin(), shipped.end()));
  cItemCatalogue* catalogue = cItemCatalogue::instance();
  // A result of 0 means the file was read.
  ASSERT_EQ(catalogue->load("objects.xml"), 0);
  EXPECT_EQ(finishedLog().find("missing image"), std::string::npos);
  const struct {
    const char* name;
    int32_t type;
  } weapons[] = {{"pistol", 1}, {"grenade", 2}, {"knife", 3}, {"crossbow", 2}, {"rifle", 1}, {"rock", 2}, {"club", 3}};
  for (const auto& w : weapons) {
    const cItemDef* d = catalogue->findItem(w.name);
    ASSERT_NE(d, nullptr) << w.name;
    EXPECT_EQ(d->weaponType, w.type) << w.name;
    EXPECT_GT(d->damage, 0) << w.name;
    EXPECT_NE(d->useSound, 0) << w.name;
    // The player's action must reach the frame that fires.
    EXPECT_LE(d->animationAction, d->animationLength) << w.name;
    EXPECT_FALSE(d->description.empty()) << w.name;
    // Type 2 covers the grenade, the crossbow and the rock, which also need a body radius and a
    // sound for the hit.
    if (w.type == 2) {
      EXPECT_GT(d->radius, 0.0f) << w.name;
      EXPECT_NE(d->hitSound, 0) << w.name;
    }
  }
  EXPECT_TRUE(catalogue->findItem("grenade")->explodes);
  EXPECT_TRUE(catalogue->findItem("grenade")->charge);
  EXPECT_TRUE(catalogue->findItem("pistol")->differentSubobjects);
  EXPECT_TRUE(catalogue->findItem("coin")->allowGrouping);
  // The shipped names are in lower case, unlike the fixture's Key and Coin, and lookups tell them
  // apart.
  for (const char* plain : {"key", "coin", "herb"}) EXPECT_NE(catalogue->findItem(plain), nullptr) << plain;
}
