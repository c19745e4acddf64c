/*
 * Walks the name tables of procedures and conditions and checks that each name leads to a handler
 * of its own. Sets catch duplicates: a repeated name or shared handler would leave fewer members
 * than entries. A separate test samples names against known handlers, since a swapped pair would
 * still pass the counting.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/CmlConditions.h"
#include "script/CmlProcedures.h"

namespace {

TEST(CmlTables, EveryProcedureHasItsOwnHandler) {
  ASSERT_EQ(procedureCount(), 56);
  std::set<std::string> names;
  std::set<tCmlProcedure> handlers;
  for (int i = 0; i < procedureCount(); ++i) {
    const char* name = procedureName(i);
    // Must stop here on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(name, nullptr);
    names.insert(name);
    const tCmlProcedure handler = lookupProcedure(name);
    EXPECT_NE(handler, nullptr) << name;
    handlers.insert(handler);
  }
  EXPECT_EQ(names.size(), 56u);
  EXPECT_EQ(handlers.size(), 56u);
  EXPECT_EQ(procedureName(56), nullptr);
}

TEST(CmlTables, EveryConditionHasItsOwnHandler) {
  ASSERT_EQ(conditionCount(), 29);
  std::set<tCmlCondition> handlers;
  for (int i = 0; i < conditionCount(); ++i) {
    const tCmlCondition handler = lookupCondition(conditionName(i));
    EXPECT_NE(handler, nullptr) << conditionName(i);
    handlers.insert(handler);
  }
  EXPECT_EQ(handlers.size(), 29u);
}

TEST(CmlTables, NamesMapToTheRightHandlers) {
  EXPECT_EQ(lookupProcedure("set_action"), &cmlprocs::setAction);
  EXPECT_EQ(lookupProcedure("inc_local_r"), &cmlprocs::incLocalR);
  EXPECT_EQ(lookupProcedure("randomize_global_r"), &cmlprocs::randomizeGlobalR);
  EXPECT_EQ(lookupProcedure("level"), &cmlprocs::level);
  EXPECT_EQ(lookupProcedure("intensity"), &cmlprocs::intensity);
  EXPECT_EQ(lookupCondition("local_less_than_p"), &cmlconds::localLessThanP);
  EXPECT_EQ(lookupCondition("in_fov"), &cmlconds::inFov);
  EXPECT_EQ(lookupCondition("active"), &cmlconds::active);
}

// Lookup is exact in case and blanks, and the two tables are separate: in_fov is found only as a
// condition, set_action only as a procedure.
TEST(CmlTables, UnknownNamesHaveNoHandler) {
  for (const char* name : {"", "Set_action", "set_action ", "randomize_local_p", "in_fov", "destroy_all"}) {
    EXPECT_EQ(lookupProcedure(name), nullptr) << name;
  }
  for (const char* name : {"", "Active", "set_action", "local_equal", "object_has_exactly"}) {
    EXPECT_EQ(lookupCondition(name), nullptr) << name;
  }
}

}  // namespace
