#include "model/model.h"

#include <cstring>

#include "model/skeleton.h"
#include "resources/resource_ids.h"
#include "state/error_report.h"

namespace {

constexpr size_t IDENTIFIER_LENGTH = 10;
constexpr char MS3D_IDENTIFIER[] = "MS3D000000";
constexpr size_t HEADER_SIZE = 14;

// Smallest size of each record in the file: a count claiming more records
// than the remaining bytes can hold is refused before anything is allocated.
constexpr size_t FILE_VERTEX_SIZE = 15;
constexpr size_t FILE_TRIANGLE_SIZE = 70;
constexpr size_t FILE_GROUP_MIN_SIZE = 36;
constexpr size_t FILE_MATERIAL_SIZE = 361;
constexpr size_t FILE_JOINT_MIN_SIZE = 93;
constexpr size_t FILE_KEY_SIZE = 16;
// Counts are 16 bits: a table's bytes, or a joint's two key tables', cannot
// wrap even where size_t is 32 bits wide.
static_assert((size_t(UINT16_MAX) + UINT16_MAX) * FILE_MATERIAL_SIZE <= UINT32_MAX);

constexpr const char* TRUNCATED = "Truncated MS3D file!";

// Little-endian fields read in file order from bytes already known to be
// there.
struct Fields {
    const uint8_t* at;

    void Bytes(void* out, size_t count)
    {
        std::memcpy(out, at, count);
        at += count;
    }

    uint8_t U8() { return *at++; }
    int8_t S8() { return int8_t(*at++); }

    uint16_t U16()
    {
        const uint16_t value = uint16_t(at[0] | at[1] << 8);
        at += 2;
        return value;
    }

    uint32_t U32()
    {
        const uint32_t value = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        at += 4;
        return value;
    }

    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }

    void Floats(float* out, int count)
    {
        for (int i = 0; i < count; ++i)
            out[i] = F32();
    }

    Vector3 Vector()
    {
        const float x = F32();
        const float y = F32();
        const float z = F32();
        return {x, y, z};
    }
};

// Steps through the file and refuses to step past its end. A record count
// is checked against what remains once; its fixed-size records are then read
// without a check per field.
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t offset;

    size_t Remaining() const { return size - offset; }

    bool Take(size_t count, Fields& out)
    {
        if (Remaining() < count)
            return false;
        out = Record(count);
        return true;
    }

    // The next record, whose bytes are already known to be there.
    Fields Record(size_t count)
    {
        const Fields fields{data + offset};
        offset += count;
        return fields;
    }

    bool Bytes(void* out, size_t count)
    {
        Fields fields;
        if (!Take(count, fields))
            return false;
        fields.Bytes(out, count);
        return true;
    }

    template <typename Value, Value (Fields::*Read)()>
    bool Field(Value& out)
    {
        Fields fields;
        if (!Take(sizeof(Value), fields))
            return false;
        out = (fields.*Read)();
        return true;
    }

    bool U8(uint8_t& out) { return Field<uint8_t, &Fields::U8>(out); }
    bool S8(int8_t& out) { return Field<int8_t, &Fields::S8>(out); }
    bool U16(uint16_t& out) { return Field<uint16_t, &Fields::U16>(out); }
    bool F32(float& out) { return Field<float, &Fields::F32>(out); }

    bool S32(int32_t& out)
    {
        uint32_t bits;
        if (!Field<uint32_t, &Fields::U32>(bits))
            return false;
        out = int32_t(bits);
        return true;
    }

    bool Vector(Vector3& out)
    {
        Fields fields;
        if (!Take(3 * sizeof(float), fields))
            return false;
        out = fields.Vector();
        return true;
    }

    // A record count, refused when the records cannot fit in what remains.
    bool Count(uint16_t& out, size_t recordSize) { return U16(out) && size_t(out) * recordSize <= Remaining(); }
};

// The records of a table, or the reason there are none: memory.
template <typename Record>
bool Allocate(OwnedArray<Record>& records, uint16_t count, const char*& failure)
{
    if (records.Allocate(count))
        return true;
    failure = OUT_OF_MEMORY;
    return false;
}

// A table's opening: its record count, refused when that many records of
// fileRecordSize bytes cannot fit in what remains, and the records' memory.
template <typename Record>
bool OpenTable(Cursor& in, size_t fileRecordSize, OwnedArray<Record>& records, const char*& failure)
{
    uint16_t fileCount;
    if (!in.Count(fileCount, fileRecordSize)) {
        failure = TRUNCATED;
        return false;
    }
    return Allocate(records, fileCount, failure);
}

bool ReadVertices(Cursor& in, Model& model, const char*& failure)
{
    if (!OpenTable(in, FILE_VERTEX_SIZE, model.vertices, failure))
        return false;
    for (ModelVertex& vertex : model.vertices) {
        Fields fields = in.Record(FILE_VERTEX_SIZE);
        vertex.flags = fields.U8();
        vertex.position = fields.Vector();
        vertex.jointIndex = fields.S8();
        vertex.referenceCount = fields.U8();
    }
    return true;
}

bool ReadTriangles(Cursor& in, Model& model, const char*& failure)
{
    if (!OpenTable(in, FILE_TRIANGLE_SIZE, model.triangles, failure))
        return false;
    for (ModelTriangle& triangle : model.triangles) {
        Fields fields = in.Record(FILE_TRIANGLE_SIZE);
        triangle.flags = fields.U16();
        for (uint16_t& index : triangle.vertexIndices)
            index = fields.U16();
        for (Vector3& normal : triangle.normals)
            normal = fields.Vector();
        fields.Floats(triangle.s, 3);
        fields.Floats(triangle.t, 3);
        triangle.smoothingGroup = fields.U8();
        triangle.groupIndex = fields.U8();
    }
    return true;
}

bool ReadGroups(Cursor& in, Model& model, const char*& failure)
{
    if (!OpenTable(in, FILE_GROUP_MIN_SIZE, model.groups, failure))
        return false;
    for (ModelGroup& group : model.groups) {
        uint16_t triangleCount;
        if (!in.U8(group.flags) || !in.Bytes(group.name, sizeof group.name) ||
            !in.Count(triangleCount, sizeof(uint16_t))) {
            failure = TRUNCATED;
            return false;
        }
        if (!Allocate(group.triangleIndices, triangleCount, failure))
            return false;
        Fields indices = in.Record(triangleCount * sizeof(uint16_t));
        for (uint16_t& index : group.triangleIndices)
            index = indices.U16();
        if (!in.S8(group.materialIndex)) {
            failure = TRUNCATED;
            return false;
        }
    }
    return true;
}

bool ReadMaterials(Cursor& in, Model& model, const char*& failure)
{
    if (!OpenTable(in, FILE_MATERIAL_SIZE, model.materials, failure))
        return false;
    for (ModelMaterial& material : model.materials) {
        Fields fields = in.Record(FILE_MATERIAL_SIZE);
        fields.Bytes(material.name, sizeof material.name);
        fields.Floats(material.ambient, 4);
        fields.Floats(material.diffuse, 4);
        fields.Floats(material.specular, 4);
        fields.Floats(material.emissive, 4);
        material.shininess = fields.F32();
        material.transparency = fields.F32();
        material.mode = fields.U8();
        fields.Bytes(material.texture, sizeof material.texture);
        fields.Bytes(material.alphaMap, sizeof material.alphaMap);
    }
    return true;
}

bool ReadKeys(Cursor& in, uint16_t count, OwnedArray<Keyframe>& keys, const char*& failure)
{
    if (!Allocate(keys, count, failure))
        return false;
    for (Keyframe& key : keys) {
        Fields fields = in.Record(FILE_KEY_SIZE);
        key.time = fields.F32();
        key.value = fields.Vector();
    }
    return true;
}

bool ReadJoints(Cursor& in, Model& model, const char*& failure)
{
    if (!OpenTable(in, FILE_JOINT_MIN_SIZE, model.joints, failure))
        return false;
    for (ModelJoint& joint : model.joints) {
        uint16_t rotationKeys, translationKeys;
        if (!in.U8(joint.flags) || !in.Bytes(joint.name, sizeof joint.name) ||
            !in.Bytes(joint.parentName, sizeof joint.parentName) || !in.Vector(joint.rotation) ||
            !in.Vector(joint.position) || !in.U16(rotationKeys) || !in.U16(translationKeys) ||
            (size_t(rotationKeys) + translationKeys) * FILE_KEY_SIZE > in.Remaining()) {
            failure = TRUNCATED;
            return false;
        }
        if (!ReadKeys(in, rotationKeys, joint.rotationKeys, failure) ||
            !ReadKeys(in, translationKeys, joint.translationKeys, failure))
            return false;
    }
    return true;
}

// Every index the rest of the module follows must land inside its table.
const char* FindBadIndex(const Model& model)
{
    for (const ModelTriangle& triangle : model.triangles)
        for (uint16_t index : triangle.vertexIndices)
            if (index >= model.vertices.Size())
                return "Triangle vertex index out of range!";
    for (const ModelGroup& group : model.groups) {
        for (uint16_t index : group.triangleIndices)
            if (index >= model.triangles.Size())
                return "Group triangle index out of range!";
        if (group.materialIndex != -1 && (group.materialIndex < 0 || group.materialIndex >= model.materials.Size()))
            return "Group material index out of range!";
    }
    for (const ModelVertex& vertex : model.vertices)
        if (vertex.jointIndex >= 0 && vertex.jointIndex >= model.joints.Size())
            return "Vertex joint index out of range!";
    return nullptr;
}

}  // namespace

Model::Model() = default;
Model::~Model() = default;
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;

bool ReadModelFromBytes(Model& model, const uint8_t* data, size_t size, const char** error, size_t* bytesRead)
{
    model.Release();
    const char* message = nullptr;
    size_t end = 0;
    if (!data || size < IDENTIFIER_LENGTH ||
        std::strncmp(reinterpret_cast<const char*>(data), MS3D_IDENTIFIER, IDENTIFIER_LENGTH) != 0) {
        message = "Not a valid MS3D file!";
    } else if (size < HEADER_SIZE) {
        message = TRUNCATED;
    } else {
        Cursor in{data, size, IDENTIFIER_LENGTH};
        int32_t version = 0;
        in.S32(version);
        if (version != 3 && version != 4) {
            message = "Wrong Version!";
        } else {
            const char* failure = nullptr;
            float currentTime;
            if (ReadVertices(in, model, failure) && ReadTriangles(in, model, failure) &&
                ReadGroups(in, model, failure) && ReadMaterials(in, model, failure)) {
                if (!in.F32(model.framesPerSecond) || !in.F32(currentTime) || !in.S32(model.totalFrames))
                    failure = TRUNCATED;
                else if (ReadJoints(in, model, failure))
                    failure = FindBadIndex(model);
                end = in.offset;
            }
            message = failure;
        }
    }
    if (message) {
        model.Release();
        if (error)
            *error = message;
        return false;
    }
    model.totalTimeMs = float(double(model.totalFrames) * 1000.0 / double(model.framesPerSecond));
    if (bytesRead)
        *bytesRead = end;
    return true;
}

bool Model::ReadFromResource(const void* instance, uint16_t resourceId)
{
    const ByteSpan resource = FindModuleResource(instance, MS3DMODEL_RESOURCE_TYPE, resourceId);
    if (!resource.data) {
        ReportError("Failed to load resource!");
        return false;
    }
    const char* error = nullptr;
    if (!ReadModelFromBytes(*this, resource.data, resource.size, &error)) {
        ReportError(error);
        return false;
    }
    return true;
}

void Model::Release()
{
    *this = Model();
}
