#ifndef MORROWGLEAM_RENDER_IMPORTEROBJ_H
#define MORROWGLEAM_RENDER_IMPORTEROBJ_H

class cModel;

// Reads a Wavefront OBJ file and its MTL library into the model: each run of vertex lines with
// the faces after it becomes one mesh, converted to the game's y-up axes, with the colour and
// texture of its usemtl material. 0 on success; -1 for a null model or a file that cannot be
// opened (no message), and -1 with "File ... is corrupt" in the SDL error string for faces that
// name vertices the file does not have (the model is then left empty).
int loadOBJ(const char* path, cModel* model);

#endif
