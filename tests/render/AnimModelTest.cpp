/*
 * Tests how a character is put together from its lower, upper and head parts, sized, written to
 * CFF files and read back. Small MD3 sets are built on disk and converted by dropMd3, which needs
 * models, skins and the animation list together. The results are loaded twice where the axes
 * matter: raw, with z up as in MD3, and in the game's frame, with y up. Heights are chosen so that
 * scaling to 60 is a factor of exactly two. The animation list tests cover which part a line goes
 * to, how legs frames are shifted and which numbers are refused.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "render/AnimModel.h"
#include "render/AnimTestFigure.h"
#include "render/Md3Convert.h"
#include "render/Md3TestFile.h"
#include "support/TempDir.h"

namespace {

class AnimModelTest : public cTempDirTest {
 protected:
  // Looks below the temporary folder by full path, independent of the current folder, and expects
  // forward slashes.
  bool exists(const std::string& path) const { return std::filesystem::exists(m_dir + "/" + path); }

  // A three-part MD3 set with skins and an animation list in folder dir, parts named name_*.
  void writeMd3Set(const std::string& dir, const std::string& name, const std::string& animations) {
    cMd3TestFile lower;
    lower.numTags = 1;
    cTestTag torso;
    torso.name = "tag_torso";
    torso.origin = {{0, 0, 4}};
    lower.tags.push_back(torso);
    cTestSurface legs = cMd3TestFile::triangle("l_legs", 1);
    // MD3 stores vertices in steps of 1/64, so this is z = -24, the lowest point of the figure.
    legs.vertices[0] = {{0, 0, -24 * 64}};
    lower.surfaces.push_back(legs);
    writeFile(dir + "/" + name + "_lower.md3", lower.buildString());

    cMd3TestFile upper;
    upper.numTags = 2;
    cTestTag weapon;
    weapon.name = "tag_weapon";
    cTestTag head;
    head.name = "tag_head";
    head.origin = {{0, 0, 10}};
    // The weapon tag comes first and stays at the origin, so the head tag and its height of 10 are
    // at index 1. The size and attachment checks depend on this order.
    upper.tags = {weapon, head};
    upper.surfaces.push_back(cMd3TestFile::triangle("u_torso", 1));
    writeFile(dir + "/" + name + "_upper.md3", upper.buildString());

    cMd3TestFile headFile;
    cTestSurface face = cMd3TestFile::triangle("h_head", 1);
    // The top of the head is at z = 26 in its own axes; the torso tag's 4 brings it to 30.
    face.vertices[2] = {{0, 0, 26 * 64}};
    headFile.surfaces.push_back(face);
    writeFile(dir + "/" + name + "_head.md3", headFile.buildString());

    // A skin line pairs a surface with its texture. Tag lines have nothing after the comma and
    // must not count as surfaces.
    writeFile(dir + "/lower_default.skin", "l_legs,models/players/hero/legs.tga\r\ntag_torso,\r\n");
    writeFile(dir + "/upper_default.skin", "u_torso,models/players/hero/torso.tga\r\ntag_head,\r\ntag_weapon,\r\n");
    writeFile(dir + "/head_default.skin", "h_head,models/players/hero/head.tga\r\n");
    writeFile(dir + "/animation.cfg", animations);
  }
};

TEST_F(AnimModelTest, AttachFindsTheTagByNameWithoutCase) {
  cAnimPart lower, upper;
  setTestTags(lower, {"tag_knee", "TAG_Torso"}, {{cVector3(), cVector3()}});
  cAnimModel::attach(&lower, &upper, "tag_torso");
  EXPECT_EQ(lower.attachments[0], nullptr);
  EXPECT_EQ(lower.attachments[1], &upper);

  // An unknown tag, a missing child and a missing parent each leave the attachments as they are.
  cAnimModel::attach(&lower, &upper, "tag_nothing");
  cAnimModel::attach(&lower, nullptr, "tag_knee");
  cAnimModel::attach(nullptr, &upper, "tag_knee");
  EXPECT_EQ(lower.attachments[0], nullptr);
}

TEST_F(AnimModelTest, AttachLooksOnlyAtTheFirstFrame) {
  cAnimPart lower, upper;
  // One tag in two frames: entry 0 belongs to frame 0 and entry 1 to frame 1.
  setTestTags(lower, {"tag_torso"}, {{cVector3()}, {cVector3()}});
  lower.tags[0].setName("tag_other");  // frame 1 still says tag_torso
  cAnimModel::attach(&lower, &upper, "tag_torso");
  EXPECT_EQ(lower.attachments[0], nullptr);
}

TEST_F(AnimModelTest, AnimationListAssignsByNameAndShiftsTheLegs) {
  // The header lines and the blank line hold no animation and must not count, since the legs shift
  // goes by the number of the animation line.
  std::string list =
      "// animation config file\r\n"
      "sex m\r\n"
      "footsteps boot\r\n"
      "headoffset 0 0 0\r\n"
      "\r\n";
  const char* names[] = {"BOTH_DEATH1", "BOTH_DEAD1",    "BOTH_DEATH2",  "BOTH_DEAD2",    "BOTH_DEATH3",
                         "BOTH_DEAD3",  "TORSO_GESTURE", "TORSO_ATTACK", "TORSO_ATTACK2", "TORSO_DROP",
                         "TORSO_RAISE", "TORSO_STAND",   "TORSO_STAND2", "LEGS_WALKCR",   "LEGS_WALK"};
  // Lines are numbered from 0, so 6 is the first torso line, at 90, and 13 the first legs line, at
  // 160.
  const int first[] = {0, 29, 30, 59, 60, 89, 90, 130, 136, 142, 147, 152, 153, 160, 168};
  for (int i = 0; i < 15; ++i) {
    list += std::to_string(first[i]) + "\t" + (i < 13 ? "5" : "8") + "\t0\t" + std::to_string(10 + i) + "\t\t// " +
            names[i] + "\r\n";
    if (i == 7) list += " 1 2 3 4 // BOTH_INDENTED\r\nx 1 2 3 // BOTH_LETTER\r\n";
  }
  list += "170 3 0 10 // SOMETHING_ELSE\n";
  writeFile("animation.cfg", list);

  cAnimModel model;
  ASSERT_TRUE(model.loadAnimations("animation.cfg"));
  // Six BOTH lines go to both parts. With two legs lines the lower part has 8, with seven torso
  // lines the upper has 13; SOMETHING_ELSE goes to neither.
  ASSERT_EQ(model.animationCount(cAnimModel::PART_LOWER), 8);
  ASSERT_EQ(model.animationCount(cAnimModel::PART_UPPER), 13);
  EXPECT_EQ(model.animationCount(cAnimModel::PART_HEAD), 0);
  EXPECT_STREQ(model.upper.animations[0].name, "BOTH_DEATH1");
  EXPECT_STREQ(model.lower.animations[5].name, "BOTH_DEAD3");
  EXPECT_STREQ(model.upper.animations[12].name, "TORSO_STAND2");

  // Line 13 starts at 160 and line 6 at 90: every legs line moves down by 70 frames.
  const cAnimationRecord& walkcr = model.lower.animations[6];
  EXPECT_STREQ(walkcr.name, "LEGS_WALKCR");
  // 160 - 70 = 90, and eight frames put the exclusive end at 98, where LEGS_WALK begins: 168 - 70
  // = 98.
  EXPECT_EQ(walkcr.firstFrame, 90);
  EXPECT_EQ(walkcr.endFrame, 98);
  EXPECT_EQ(model.lower.animations[7].firstFrame, 98);
  // The fourth column is the speed, written as 10 + 14 for the last line.
  EXPECT_EQ(model.lower.animations[7].fps, 24);
  EXPECT_EQ(model.lower.animations[7].nameHash, animationNameHash("LEGS_WALK"));
  // BOTH lines keep their frames in both parts.
  EXPECT_EQ(model.lower.animations[2].firstFrame, 30);
  EXPECT_EQ(model.upper.animations[2].endFrame, 35);
  EXPECT_EQ(model.upper.animations[7].loopFrames, 0);
}

TEST_F(AnimModelTest, MissingAnimationListLeavesNoAnimations) {
  cAnimModel model;
  EXPECT_FALSE(model.loadAnimations("animation.cfg"));
  EXPECT_EQ(model.animationCount(cAnimModel::PART_LOWER), 0);
}

TEST_F(AnimModelTest, SizeFollowsTheTagsAndScaleToSizeScalesEverything) {
  cAnimModel model;
  setTestBox(model.lower, {{cVector3(-1, -24, -1), cVector3(1, 0, 1)}}, 0, 0, 0);
  setTestTags(model.lower, {"tag_torso"}, {{cVector3(0, 4, 0)}});
  setTestBox(model.upper, {{cVector3(-2, 0, -1), cVector3(2, 10, 1)}}, 0, 0, 0);
  setTestTags(model.upper, {"tag_head"}, {{cVector3(0, 10, 0)}});
  setTestBox(model.head, {{cVector3(-1, 0, -1), cVector3(1, 16, 1)}, {cVector3(-1, 0, -1), cVector3(1, 16, 1)}}, 0, 0,
             0);
  setTestTags(model.head, {"tag_top"}, {{cVector3(0, 1, 0)}, {cVector3(0, 1, 0)}});
  // The head's top of 16 is carried up by the tags: 4 + 10 + 16 = 30. The depth of 24 below the
  // origin is not added, or the size would be 54.
  EXPECT_FLOAT_EQ(model.size(), 30.0f);

  // The factor is 60 / 30 = 2, applied to vertices and tag origins alike so that the parts still
  // meet.
  model.scaleToSize(60.0f);
  EXPECT_FLOAT_EQ(model.size(), 60.0f);
  EXPECT_FLOAT_EQ(model.lower.meshes[0].vertices[0].y, -48.0f);
  // Vertex 15 is the last one of the head's second frame: vertices are scaled in all frames, 16 x
  // 2 = 32.
  EXPECT_FLOAT_EQ(model.head.meshes[0].vertices[15].y, 32.0f);
  EXPECT_FLOAT_EQ(model.lower.tags[0].origin.y, 8.0f);
  EXPECT_FLOAT_EQ(model.upper.tags[0].origin.y, 20.0f);
  EXPECT_FLOAT_EQ(model.head.tags[0].origin.y, 2.0f);
  // Only the head's first frame of tags is scaled.
  EXPECT_FLOAT_EQ(model.head.tags[1].origin.y, 1.0f);
}

TEST_F(AnimModelTest, EmptyCharacterKeepsItsSize) {
  cAnimModel model;
  // A size of 0 gives no ratio to 60, so the call has to leave the model alone.
  model.scaleToSize(60.0f);
  EXPECT_EQ(model.size(), 0.0f);
}

TEST_F(AnimModelTest, ExportWritesNothingWhenAPartHasNoMeshes) {
  std::shared_ptr<cAnimModel> model = makeTestFigure();
  // Lower and head could still be written, but a partial set would be of no use to the loader. The
  // meshes must therefore be checked before the first file is created.
  model->upper.meshes.clear();
  EXPECT_FALSE(model->exportCFF("hero"));
  EXPECT_FALSE(exists("hero_upper.cff"));
  EXPECT_FALSE(exists("hero_lower.cff"));
  EXPECT_FALSE(exists("hero_head.cff"));
}

TEST_F(AnimModelTest, ExportWritesTheWeaponOnlyWhenItHasMeshes) {
  std::shared_ptr<cAnimModel> model = makeTestFigure();
  ASSERT_TRUE(model->exportCFF("hero"));
  EXPECT_TRUE(exists("hero_upper.cff"));
  EXPECT_TRUE(exists("hero_lower.cff"));
  EXPECT_TRUE(exists("hero_head.cff"));
  // A missing weapon is no failure: the export succeeds and leaves that file out.
  EXPECT_FALSE(exists("hero_weapon.cff"));
  setTestBox(model->weapon, {{cVector3(), cVector3(1, 1, 1)}}, 0, 0, 0);
  ASSERT_TRUE(model->exportCFF("armed"));
  EXPECT_TRUE(exists("armed_weapon.cff"));
}

TEST_F(AnimModelTest, LoadCffReportsTheFirstMissingPart) {
  std::shared_ptr<cAnimModel> figure = makeTestFigure();
  // Only the head is on disk. It is loaded first, so the part count stops at 1 and the upper part
  // is the one named in the error.
  ASSERT_TRUE(figure->head.writeCFF("chars/hero_head.cff"));
  cAnimModel model;
  EXPECT_FALSE(model.loadCFF("chars", "hero"));
  EXPECT_STREQ(SDL_GetError(), "Cannot load the Upper model: \"chars\\hero_upper.cff\"");
  EXPECT_EQ(model.partCount, 1);
  EXPECT_FALSE(model.loadCFFRaw("", "hero"));
}

TEST_F(AnimModelTest, DropMd3ConvertsScalesAndLoadsBack) {
  writeMd3Set("chars/hero", "hero",
              "0 10 0 20 // BOTH_DEATH1\n"
              "10 5 5 15 // TORSO_STAND\n");
  std::string message;
  // The arguments are the folder, the name, the wanted size and the path the output names start
  // with. The last two can be left out.
  ASSERT_EQ(dropMd3({"chars\\hero", "hero", "60", "chars\\hero\\hero"}, message), 0) << message;
  EXPECT_TRUE(exists("chars/hero/hero_lower.cff"));

  cAnimModel raw;
  ASSERT_TRUE(raw.loadCFFRaw("chars\\hero", "hero"));
  EXPECT_EQ(raw.partCount, 3);
  // Lowest vertex at -24; the head reaches 30 through the lower part's tag and the upper part's
  // first tag (tag_weapon, at the origin): scaled by two.
  EXPECT_NEAR(raw.size(), 60.0f, 1e-4f);
  // The raw load keeps z as the height. The same vertex has its -48 in y after loadCFF, further
  // down.
  EXPECT_FLOAT_EQ(raw.lower.meshes[0].vertices[0].z, -48.0f);
  EXPECT_EQ(raw.lower.attachments[0], &raw.upper);
  // The head hangs from tag 1 because the weapon tag is first.
  EXPECT_EQ(raw.upper.attachments[1], &raw.head);
  // The skin says models/players/hero/torso.tga; the file name is kept and the folder becomes the
  // one the model is converted from.
  EXPECT_EQ(raw.upper.textureNames[0], "chars\\hero\\torso.tga");
  // The BOTH line goes to both parts and the TORSO line to the upper one only, which gives 2 and
  // 1.
  ASSERT_EQ(raw.upper.animations.size(), 2u);
  EXPECT_EQ(raw.lower.animations.size(), 1u);

  cAnimModel game;
  ASSERT_TRUE(game.loadCFF("chars\\hero", "hero"));
  EXPECT_FLOAT_EQ(game.lower.meshes[0].vertices[0].y, -48.0f);
}

// The shadow mesh beside a part goes through drop_md3 with it: scaled like it, raised like it,
// written beside its CFF and read back into the part. A shadow file that does not follow its
// part's frames is left out, and the part casts from what it draws, as a set without any does.
TEST_F(AnimModelTest, DropMd3CarriesShadowMeshesThatFollowTheirParts) {
  writeMd3Set("chars/hero", "hero", "0 1 0 20 // BOTH_DEATH1\n");
  cMd3TestFile lowerShadow;
  cTestSurface legs = cMd3TestFile::triangle("l_shadow", 1);
  legs.vertices[0] = {{0, 0, -20 * 64}};
  lowerShadow.surfaces.push_back(legs);
  writeFile("chars/hero/hero_lower_shadow.md3", lowerShadow.buildString());
  cMd3TestFile upperShadow;  // two frames where the upper part has one
  upperShadow.frames = 2;
  upperShadow.surfaces.push_back(cMd3TestFile::triangle("u_shadow", 2));
  writeFile("chars/hero/hero_upper_shadow.md3", upperShadow.buildString());

  std::string message;
  // The fifth argument asks for the figure to be raised until its lowest point is at the feet
  // height.
  ASSERT_EQ(dropMd3({"chars\\hero", "hero", "60", "chars\\hero\\hero", "feet"}, message), 0) << message;
  EXPECT_TRUE(exists("chars/hero/hero_lower_shadow.cff"));
  EXPECT_FALSE(exists("chars/hero/hero_upper_shadow.cff"));
  EXPECT_FALSE(exists("chars/hero/hero_head_shadow.cff"));

  for (bool raw : {true, false}) {
    SCOPED_TRACE(raw ? "raw" : "game frame");
    cAnimModel model;
    ASSERT_TRUE(raw ? model.loadCFFRaw("chars\\hero", "hero") : model.loadCFF("chars\\hero", "hero"));
    ASSERT_EQ(model.lower.shadowMeshes.size(), 1u);
    // The addresses are compared because shadowCasters returns one of the part's own lists: the
    // shadow meshes when there are any, otherwise the drawn ones.
    EXPECT_EQ(&model.lower.shadowCasters(), &model.lower.shadowMeshes);
    // Scaled by two as the drawn legs (-20 to -40), and raised as far as they were to put their
    // lowest point (-24, scaled to -48) at the feet height.
    const cVector3& low = model.lower.shadowMeshes[0].vertices[0];
    // The shadow's own lowest point ends 8 above the feet height, since -40 is 8 above -48.
    // Placing it by its own lowest point would pull it away from the legs.
    EXPECT_NEAR(raw ? low.z : low.y, -40.0f + (MD3_FEET_HEIGHT + 48.0f), 1e-4f);
    EXPECT_TRUE(model.upper.shadowMeshes.empty());
    EXPECT_EQ(&model.upper.shadowCasters(), &model.upper.meshes);
    EXPECT_EQ(&model.head.shadowCasters(), &model.head.meshes);
  }

  // Converted again without it, the set loses the old shadow file with it.
  std::filesystem::remove(m_dir + "/chars/hero/hero_lower_shadow.md3");
  // A conversion must also remove output that no longer has a source, or the part would go on
  // casting from the old shadow.
  ASSERT_EQ(dropMd3({"chars\\hero", "hero", "60", "chars\\hero\\hero", "feet"}, message), 0) << message;
  EXPECT_FALSE(exists("chars/hero/hero_lower_shadow.cff"));
  cAnimModel plain;
  ASSERT_TRUE(plain.loadCFF("chars\\hero", "hero"));
  EXPECT_EQ(&plain.lower.shadowCasters(), &plain.lower.meshes);
}

TEST_F(AnimModelTest, DropMd3ReportsWhatIsMissing) {
  std::string message;
  // The folder does not exist, and the lower model is the first file that is missed.
  EXPECT_EQ(dropMd3({"chars\\nobody", "nobody"}, message), -1);
  EXPECT_EQ(message, "Cannot load the Lower model: \"chars\\nobody\\nobody_lower.md3\"");

  writeMd3Set("chars/hero", "hero", "");
  // The three models are still there, so the conversion gets as far as the skins before it fails.
  std::filesystem::remove(m_dir + "/chars/hero/upper_default.skin");
  EXPECT_EQ(dropMd3({"chars\\hero", "hero"}, message), -1);
  EXPECT_EQ(message, "Cannot load the Upper skin: \"chars\\hero\\upper_default.skin\"");

  EXPECT_EQ(dropMd3({"chars\\hero"}, message), -1);
  // Writes the set again to bring back the upper skin removed above, so that the next failure
  // comes from the size alone.
  writeMd3Set("chars/hero", "hero", "");
  // A size that is not a number is an error, not a reason to use the default.
  EXPECT_EQ(dropMd3({"chars\\hero", "hero", "big"}, message), -1);
  // Without an output path the files go to the current folder under the character's name. None of
  // the failed calls may have left one there.
  EXPECT_FALSE(exists("hero_upper.cff"));
  EXPECT_EQ(dropMd3({"chars\\hero", "hero"}, message), 0) << message;
  EXPECT_TRUE(exists("hero_upper.cff"));
}

}  // namespace

namespace {

TEST_F(AnimModelTest, AnimationNumbersBeyond32BitsAreRefusedWithARow) {
  std::string list;
  // Line 6, the first torso line, starts at the last frame number there is, so the legs lines
  // move up by nearly all of the 32 bits.
  for (int i = 0; i < 13; ++i) {
    const std::string first = i == 6 ? "2147483647" : std::to_string(i * 10);
    // The first torso line has a length of 0, so its end is still 2147483647 and the line is
    // accepted.
    list += first + (i == 6 ? " 0" : " 5") + " 0 10 // " + (i < 6 ? "BOTH_A" : "TORSO_B") + "\n";
  }
  list += "0 5 0 10 // LEGS_MOVED_PAST_THE_END\n";
  // The next three lines fail for different reasons: a first frame too large to read, an end one
  // past the largest number, and a speed too large to read.
  list += "99999999999 1 0 10 // BOTH_HUGE\n";
  list += "2147483647 1 0 10 // TORSO_PAST_THE_END\n";
  list += "3 4 0 99999999999 // TORSO_FAST\n";
  // A good line after the refused ones shows that reading goes on.
  list += "200 5 0 10 // BOTH_FINE\n";
  writeFile("animation.cfg", list);
  cAnimModel model;
  ASSERT_TRUE(model.loadAnimations("animation.cfg"));
  // Six BOTH_A, seven TORSO_B and BOTH_FINE make 14 for the upper part. The lower has the six and
  // BOTH_FINE, 7, since the legs line was refused.
  ASSERT_EQ(model.animationCount(cAnimModel::PART_UPPER), 14);
  ASSERT_EQ(model.animationCount(cAnimModel::PART_LOWER), 7);
  EXPECT_STREQ(model.lower.animations[6].name, "BOTH_FINE");
  EXPECT_EQ(model.lower.animations[6].endFrame, 205);
  const std::string log = finishedLog();
  EXPECT_NE(log.find("Legs animation LEGS_MOVED_PAST_THE_END of \"animation.cfg\" moves out of range"),
            std::string::npos);
  for (int line : {14, 15, 16})
    EXPECT_NE(log.find("Animation line " + std::to_string(line) + " of \"animation.cfg\" has a number out of range"),
              std::string::npos)
        << line;
}

}  // namespace
