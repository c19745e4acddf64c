#ifndef MORROWGLEAM_TESTS_RENDER_ANIMTESTFIGURE_H
#define MORROWGLEAM_TESTS_RENDER_ANIMTESTFIGURE_H

// A small articulated figure built in memory: boxes for legs, torso and head, two frames each,
// hung on each other by tags the way a converted character is.

#include <memory>
#include <string>
#include <vector>

#include "render/AnimModel.h"

struct cTestBox {
  cVector3 min, max;
};

// A closed box per frame, its triangles wound clockwise seen from outside as in MD3 files.
inline cAnimMesh testBoxMesh(const std::vector<cTestBox>& frames) {
  cAnimMesh mesh;
  mesh.name = "box";
  mesh.verticesPerFrame = 8;
  for (const cTestBox& b : frames) {
    for (int i = 0; i < 8; ++i)
      mesh.vertices.push_back(
          cVector3(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z));
  }
  // Quads by corner bits; each is split in two and turned to face outwards clockwise.
  const int quads[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  const cVector3* v = mesh.vertices.data();
  const cVector3 centre = (v[0] + v[7]) * 0.5f;
  for (const auto& q : quads) {
    const uint32_t tris[2][3] = {{uint32_t(q[0]), uint32_t(q[1]), uint32_t(q[2])},
                                 {uint32_t(q[0]), uint32_t(q[2]), uint32_t(q[3])}};
    for (const auto& t : tris) {
      const cVector3 ccw = cVector3::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
      const cVector3 out = (v[t[0]] + v[t[1]] + v[t[2]]) / 3.0f - centre;
      const bool clockwiseOutside = cVector3::dot(ccw, out) < 0;
      mesh.faces.push_back(t[0]);
      mesh.faces.push_back(clockwiseOutside ? t[1] : t[2]);
      mesh.faces.push_back(clockwiseOutside ? t[2] : t[1]);
    }
  }
  mesh.texCoords.assign(16, 0.0f);
  mesh.computeFrameNormals(true);
  return mesh;
}

// One tag name per entry; origins[frame][tag].
inline void setTestTags(cAnimPart& part, const std::vector<std::string>& names,
                        const std::vector<std::vector<cVector3>>& origins) {
  part.numTags = static_cast<int>(names.size());
  part.tags.clear();
  for (const auto& frame : origins) {
    for (size_t i = 0; i < names.size(); ++i) {
      cTagRecord tag;
      tag.setName(names[i]);
      tag.origin = frame[i];
      part.tags.push_back(tag);
    }
  }
  part.tagBlockLength = static_cast<int32_t>(part.tags.size()) * cTagRecord::FILE_SIZE;
  part.attachments.assign(names.size(), nullptr);
}

inline void setTestBox(cAnimPart& part, const std::vector<cTestBox>& frames, unsigned char r, unsigned char g,
                       unsigned char b) {
  part.numFrames = static_cast<int>(frames.size());
  part.meshes.assign(1, testBoxMesh(frames));
  part.meshes[0].colour[0] = r;
  part.meshes[0].colour[1] = g;
  part.meshes[0].colour[2] = b;
  part.textureNames.assign(1, std::string());
}

// Legs (red) from y = -2 to 0, torso (green) from 0 to 1.6, head (blue) 0.8 high; frame 1 lifts
// the torso tag by 0.4. upperTags lists the torso's tags in order ("tag_head" among them).
inline std::shared_ptr<cAnimModel> makeTestFigure(const std::vector<std::string>& upperTags = {"tag_head",
                                                                                               "tag_weapon"}) {
  auto model = std::make_shared<cAnimModel>();
  setTestBox(
      model->lower,
      {{cVector3(-0.5f, -2, -0.3f), cVector3(0.5f, 0, 0.3f)}, {cVector3(-0.5f, -2, -0.3f), cVector3(0.5f, 0.4f, 0.3f)}},
      220, 40, 40);
  setTestTags(model->lower, {"tag_torso"}, {{cVector3(0, 0, 0)}, {cVector3(0, 0.4f, 0)}});
  setTestBox(model->upper,
             {{cVector3(-0.7f, 0, -0.3f), cVector3(0.7f, 1.6f, 0.3f)},
              {cVector3(-0.7f, 0, -0.3f), cVector3(0.7f, 1.6f, 0.3f)}},
             40, 220, 40);
  std::vector<cVector3> frameTags;
  for (const std::string& name : upperTags)
    frameTags.push_back(name == "tag_head" ? cVector3(0, 1.7f, 0) : cVector3(0.9f, 1, 0));
  setTestTags(model->upper, upperTags, {frameTags, frameTags});
  setTestBox(model->head,
             {{cVector3(-0.4f, 0, -0.3f), cVector3(0.4f, 0.8f, 0.3f)},
              {cVector3(-0.4f, 0, -0.3f), cVector3(0.4f, 0.8f, 0.3f)}},
             40, 40, 220);
  setTestTags(model->head, {"tag_top"}, {{cVector3(0, 0.8f, 0)}, {cVector3(0, 0.8f, 0)}});
  model->partCount = 3;
  cAnimModel::attach(&model->lower, &model->upper, "tag_torso");
  cAnimModel::attach(&model->upper, &model->head, "tag_head");
  return model;
}

#endif
