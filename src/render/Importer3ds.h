#ifndef MORROWGLEAM_RENDER_IMPORTER3DS_H
#define MORROWGLEAM_RENDER_IMPORTER3DS_H

class cModel;

// Reads the 3DS file directory + fileName into the model: every named object with faces becomes
// one mesh, converted to the game's y-up axes. Texture file names are looked up in the same
// directory. 0 on success; -1 with the reason in the SDL error string when the file is missing
// or corrupt (the model is then left empty).
int load3DS(const char* directory, const char* fileName, cModel* model);

#endif
