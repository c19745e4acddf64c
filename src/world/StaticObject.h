#ifndef MORROWGLEAM_WORLD_STATICOBJECT_H
#define MORROWGLEAM_WORLD_STATICOBJECT_H

#include "math/Vector3.h"
#include "world/WorldObject.h"

class cModel;

// A prop showing a static model the session owns. Near the camera it is cel-shaded by the
// scene light and casts a shadow volume in the following frame; far away it is drawn flat.
class cStaticObject : public cWorldObject {
 public:
  // Nearer than this (in world units) an object is shaded and shadowed.
  static constexpr float NEAR_DISTANCE = 25.0f;

  explicit cStaticObject(cModel* model = nullptr);

  void drawShadowVolume(cVector3 light) override;
  void draw() override;
  void releaseModel() override;
  float shadowCasterRadius() const override;

  cModel* model() const { return m_model; }
  // Replaces the model; a model still set is reported, since nobody released it.
  void setModel(cModel* model);

  // Set when the last draw shaded the object; only such objects cast a shadow.
  bool shadowReady = false;
  // The scene light in the object's own axes, as the last draw computed it.
  cVector3 objectLight;

 private:
  cModel* m_model;
};

#endif
