// Who the figures are: proportions, costume and colours of the hero, the elder, Mira, the
// guard, the thief and the two horned creatures.
#include <vector>

#include "CharacterRig.h"

namespace figure {

std::vector<sBuild> builds() {
  std::vector<sBuild> list;

  // The hero: short brown hair, a teal jacket with red trim, brown trousers, dark boots.
  sBuild hero;
  hero.folder = "mainchar_noweapon";
  hero.name = "maincharfinal";
  hero.hair = eHair::SHORT;
  hero.skin = rgba(232, 190, 150);
  hero.shirt = rgba(40, 122, 132);
  hero.trousers = rgba(96, 72, 52);
  hero.boots = rgba(58, 38, 26);
  hero.hairColour = rgba(116, 68, 30);
  hero.trim = rgba(196, 62, 40);
  hero.metal = rgba(170, 170, 180);
  hero.eyes = rgba(40, 90, 170);
  hero.cloth = rgba(70, 60, 50);
  hero.horn = rgba(200, 190, 170);
  hero.seed = 11;
  list.push_back(hero);

  // The elder: white hair and a long white beard, a long green robe.
  sBuild elder;
  elder.folder = "models/villager";
  elder.name = "villager";
  elder.shin = 12.5f;
  elder.thigh = 12.5f;
  elder.torso = 17.5f;
  elder.chestW = 9;
  elder.chestD = 5.8f;
  elder.waistW = 8.5f;
  elder.shoulderW = 10.5f;
  elder.upperArm = 10;
  elder.foreArm = 9.5f;
  elder.hunch = 0;
  elder.skirt = 26;
  elder.skirtFlare = 1.35f;
  elder.beard = true;
  elder.hair = eHair::SHORT;
  elder.skin = rgba(214, 168, 130);
  elder.shirt = rgba(84, 112, 60);
  elder.trousers = rgba(110, 90, 64);
  elder.boots = rgba(80, 56, 36);
  elder.hairColour = rgba(228, 228, 222);
  elder.trim = rgba(176, 140, 70);
  elder.metal = rgba(150, 130, 100);
  elder.eyes = rgba(70, 50, 30);
  elder.cloth = rgba(70, 100, 52);
  elder.horn = rgba(200, 190, 170);
  elder.seed = 23;
  list.push_back(elder);

  // Mira: slight, long auburn hair in a braid, a violet dress with bare forearms.
  sBuild mira;
  mira.folder = "models/mira";
  mira.name = "mira";
  mira.shin = 13;
  mira.thigh = 13;
  mira.legR = 2.7f;
  mira.hipW = 3.8f;
  mira.torso = 17;
  mira.chestW = 7.4f;
  mira.chestD = 4.6f;
  mira.waistW = 5.8f;
  mira.shoulderW = 9.2f;
  mira.upperArm = 10;
  mira.foreArm = 9;
  mira.armR = 2.1f;
  mira.handR = 1.35f;
  mira.head = 8.6f;
  mira.skirt = 15;
  mira.skirtFlare = 1.6f;
  mira.bareArms = true;
  mira.hair = eHair::LONG;
  mira.skin = rgba(238, 198, 168);
  mira.shirt = rgba(120, 70, 150);
  mira.trousers = rgba(238, 198, 168);
  mira.boots = rgba(110, 64, 40);
  mira.hairColour = rgba(160, 64, 28);
  mira.trim = rgba(236, 220, 170);
  mira.metal = rgba(200, 180, 90);
  mira.eyes = rgba(40, 120, 60);
  mira.cloth = rgba(104, 58, 136);
  mira.horn = rgba(200, 190, 170);
  mira.seed = 29;
  list.push_back(mira);

  // The guard: tall and broad, a crested helmet, a steel breastplate and greaves, a red tabard trim.
  sBuild guard;
  guard.folder = "models/guard";
  guard.name = "guard";
  guard.shin = 15;
  guard.thigh = 15;
  guard.legR = 3.7f;
  guard.hipW = 4.6f;
  guard.torso = 21;
  guard.chestW = 10.5f;
  guard.chestD = 6.2f;
  guard.waistW = 8.5f;
  guard.shoulderW = 13;
  guard.upperArm = 12;
  guard.foreArm = 11;
  guard.armR = 3.2f;
  guard.handR = 1.8f;
  guard.armour = true;
  guard.hair = eHair::HELMET;
  guard.skin = rgba(196, 150, 116);
  guard.shirt = rgba(60, 74, 120);
  guard.trousers = rgba(50, 54, 72);
  guard.boots = rgba(36, 36, 40);
  guard.hairColour = rgba(40, 30, 24);
  guard.trim = rgba(176, 36, 36);
  guard.metal = rgba(180, 188, 200);
  guard.eyes = rgba(60, 60, 60);
  guard.cloth = rgba(60, 74, 120);
  guard.horn = rgba(200, 190, 170);
  guard.seed = 37;
  list.push_back(guard);

  // The thief: lean, in charcoal with a deep hood and a mask, a red sash, long gloves.
  sBuild thief;
  thief.folder = "models/thief";
  thief.name = "thief";
  thief.shin = 14.5f;
  thief.thigh = 14;
  thief.legR = 2.9f;
  thief.hipW = 4;
  thief.torso = 18.5f;
  thief.chestW = 8;
  thief.chestD = 4.8f;
  thief.waistW = 6.4f;
  thief.shoulderW = 10.2f;
  thief.armR = 2.4f;
  thief.hunch = 6;
  thief.hair = eHair::HOOD;
  thief.skin = rgba(200, 160, 126);
  thief.shirt = rgba(52, 54, 60);
  thief.trousers = rgba(40, 40, 46);
  thief.boots = rgba(70, 50, 36);
  thief.hairColour = rgba(30, 26, 24);
  thief.trim = rgba(164, 30, 40);
  thief.metal = rgba(120, 120, 128);
  thief.eyes = rgba(120, 90, 40);
  thief.cloth = rgba(74, 56, 44);
  thief.horn = rgba(200, 190, 170);
  thief.seed = 43;
  list.push_back(thief);

  // The ruins' creature: big, hunched, slate-purple hide, long arms, heavy curled horns, a tail.
  sBuild creature;
  creature.folder = "models/creature";
  creature.name = "creature";
  creature.footH = 2.5f;
  creature.footL = 10;
  creature.shin = 9.5f;
  creature.thigh = 9.5f;
  creature.legR = 3.9f;
  creature.hipW = 4.6f;
  creature.torso = 17;
  creature.chestW = 10;
  creature.chestD = 7;
  creature.waistW = 7.5f;
  creature.shoulderW = 12.5f;
  creature.upperArm = 13;
  creature.foreArm = 13;
  creature.armR = 3.2f;
  creature.handR = 2.3f;
  creature.head = 10;
  creature.hunch = 32;
  creature.tail = true;
  creature.bareArms = true;
  creature.hair = eHair::HORNS;
  creature.skin = rgba(108, 96, 130);
  creature.shirt = rgba(92, 80, 112);
  creature.trousers = rgba(78, 66, 92);
  creature.boots = rgba(60, 52, 70);
  creature.hairColour = rgba(50, 40, 58);
  creature.trim = rgba(92, 80, 112);
  creature.metal = rgba(120, 100, 80);
  creature.eyes = rgba(250, 200, 30);
  creature.cloth = rgba(78, 66, 92);
  creature.horn = rgba(226, 214, 176);
  creature.seed = 41;
  list.push_back(creature);

  // The valley's beast: smaller and quicker, tawny fur with a dark mane, swept-back horns, a tail.
  sBuild beast = creature;
  beast.folder = "models/beast";
  beast.name = "beast";
  beast.shin = 8.5f;
  beast.thigh = 8.5f;
  beast.legR = 3.4f;
  beast.torso = 14;
  beast.chestW = 8.5f;
  beast.chestD = 6.5f;
  beast.shoulderW = 10.5f;
  beast.upperArm = 11;
  beast.foreArm = 11;
  beast.armR = 2.8f;
  beast.head = 9;
  beast.hunch = 38;
  beast.skin = rgba(176, 132, 78);
  beast.shirt = rgba(160, 118, 66);
  beast.trousers = rgba(140, 100, 56);
  beast.boots = rgba(90, 64, 40);
  beast.hairColour = rgba(70, 44, 26);
  beast.trim = rgba(160, 118, 66);
  beast.eyes = rgba(220, 60, 20);
  beast.cloth = rgba(140, 100, 56);
  beast.horn = rgba(90, 80, 70);
  beast.seed = 47;
  list.push_back(beast);
  return list;
}

}  // namespace figure
