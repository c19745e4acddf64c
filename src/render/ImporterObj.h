#ifndef MORROWGLEAM_RENDER_IMPORTEROBJ_H
#define MORROWGLEAM_RENDER_IMPORTEROBJ_H

class cModel;

// Reads a Wavefront OBJ file and its MTL libraries into the model, converted to the game's y-up
// axes: each run of faces under one usemtl material within an object becomes one mesh, whatever
// the groups and wherever the vertex lines are, holding each vertex and texture coordinate its
// faces use once. Text may be UTF-8 or
// UTF-16 with a byte-order mark. 0 on success; -1 for a null model or a file that cannot be opened
// (no message); -1 with the reason in the SDL error string for faces that name vertices the file
// does not have ("File ... is corrupt", the model is then left empty) and for a file without
// faces ("File ... holds no faces").
int loadOBJ(const char* path, cModel* model);

#endif
