#ifndef MORROWGLEAM_RENDER_FRUSTUM_H
#define MORROWGLEAM_RENDER_FRUSTUM_H

class cFrustum {
 public:
  static cFrustum* instance();
  static void destroy();
  // The six planes from the current projection and model-view matrices.
  void update();
 private:
  cFrustum() = default;
};

#endif
