#ifndef MORROWGLEAM_APP_HELDITEMS_H
#define MORROWGLEAM_APP_HELDITEMS_H

#include <functional>

class cModel;
class cItemDef;

// Puts into every character's hand the model of the weapon it carries: the hero's equipped
// item, and for the people of a level (objects of type "character", not the creatures, whose
// weapons are their claws and horns) the first weapon among their script's items. modelFor
// gives an item's model, or null when it has none.
void handOutHeldItems(const std::function<cModel*(const cItemDef&)>& modelFor);

#endif
