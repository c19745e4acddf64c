#ifndef MORROWGLEAM_RENDER_CPMRECORDS_H
#define MORROWGLEAM_RENDER_CPMRECORDS_H

class cByteReader;
class cByteWriter;
class cMaterialTable;
class cMesh;

// The material table and the mesh records as the model file lays them out; the level octree
// and the environment file store their meshes the same way. Readers check every count against
// the bytes left and answer false for a record that does not fit.
void writeCpmMaterials(cByteWriter& out, const cMaterialTable& table, const char* fileName);
bool readCpmMaterials(cByteReader& in, cMaterialTable& table);
void writeCpmMesh(cByteWriter& out, const cMesh& mesh, int materialIndex);
bool readCpmMesh(cByteReader& in, const cMaterialTable& table, cMesh& mesh);

#endif
