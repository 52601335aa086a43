// Builds small MS3D files byte by byte, in the file's own field order, so
// tests can describe a model as records and then break exactly one thing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ms3d {

struct Vertex {
    float x = 0, y = 0, z = 0;
    int8_t joint = -1;
    uint8_t flags = 0;
    uint8_t references = 0;
};

struct Triangle {
    uint16_t vertices[3] = {0, 0, 0};
    float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    float s[3] = {0, 0, 0};
    float t[3] = {0, 0, 0};
    uint16_t flags = 0;
    uint8_t smoothingGroup = 1;
    uint8_t group = 0;
};

struct Group {
    std::string name = "group";
    std::vector<uint16_t> triangles;
    int8_t material = -1;
    uint8_t flags = 0;
};

struct Material {
    std::string name = "material";
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float shininess = 0;
    float transparency = 1;
    uint8_t mode = 0;
    std::string texture;
    std::string alphaMap;
};

struct Key {
    float time = 0;
    float value[3] = {0, 0, 0};
};

struct Joint {
    std::string name;
    std::string parent;
    float rotation[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    std::vector<Key> rotationKeys;
    std::vector<Key> translationKeys;
    uint8_t flags = 8;
};

struct File {
    char identifier[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};
    int32_t version = 4;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Group> groups;
    std::vector<Material> materials;
    float framesPerSecond = 24;
    float currentTime = 0;
    int32_t totalFrames = 90;
    std::vector<Joint> joints;
    std::vector<uint8_t> trailer;  // bytes after the last joint

    std::vector<uint8_t> Bytes() const;
};

class Writer {
public:
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void S32(int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Floats(const float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            F32(v[i]);
    }
    // A fixed-size, zero-padded text field.
    void Text(const std::string& text, size_t size)
    {
        std::vector<uint8_t> field(size, 0);
        std::memcpy(field.data(), text.data(), std::min(size, text.size()));
        bytes.insert(bytes.end(), field.begin(), field.end());
    }
    void Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);  // the test machines are little-endian
    }
};

inline std::vector<uint8_t> File::Bytes() const
{
    Writer w;
    w.Raw(identifier, 10);
    w.S32(version);
    w.U16(uint16_t(vertices.size()));
    for (const Vertex& v : vertices) {
        w.U8(v.flags);
        w.F32(v.x);
        w.F32(v.y);
        w.F32(v.z);
        w.U8(uint8_t(v.joint));
        w.U8(v.references);
    }
    w.U16(uint16_t(triangles.size()));
    for (const Triangle& t : triangles) {
        w.U16(t.flags);
        for (uint16_t index : t.vertices)
            w.U16(index);
        for (const auto& normal : t.normals)
            w.Floats(normal, 3);
        w.Floats(t.s, 3);
        w.Floats(t.t, 3);
        w.U8(t.smoothingGroup);
        w.U8(t.group);
    }
    w.U16(uint16_t(groups.size()));
    for (const Group& g : groups) {
        w.U8(g.flags);
        w.Text(g.name, 32);
        w.U16(uint16_t(g.triangles.size()));
        for (uint16_t index : g.triangles)
            w.U16(index);
        w.U8(uint8_t(g.material));
    }
    w.U16(uint16_t(materials.size()));
    for (const Material& m : materials) {
        w.Text(m.name, 32);
        w.Floats(m.ambient, 4);
        w.Floats(m.diffuse, 4);
        w.Floats(m.specular, 4);
        w.Floats(m.emissive, 4);
        w.F32(m.shininess);
        w.F32(m.transparency);
        w.U8(m.mode);
        w.Text(m.texture, 128);
        w.Text(m.alphaMap, 128);
    }
    w.F32(framesPerSecond);
    w.F32(currentTime);
    w.S32(totalFrames);
    w.U16(uint16_t(joints.size()));
    for (const Joint& j : joints) {
        w.U8(j.flags);
        w.Text(j.name, 32);
        w.Text(j.parent, 32);
        w.Floats(j.rotation, 3);
        w.Floats(j.position, 3);
        w.U16(uint16_t(j.rotationKeys.size()));
        w.U16(uint16_t(j.translationKeys.size()));
        for (const Key& k : j.rotationKeys) {
            w.F32(k.time);
            w.Floats(k.value, 3);
        }
        for (const Key& k : j.translationKeys) {
            w.F32(k.time);
            w.Floats(k.value, 3);
        }
    }
    w.Raw(trailer.data(), trailer.size());
    return w.bytes;
}

// One textured quad of two triangles bound to two joints, with one
// material, one group and keys on both joints: every section is non-empty.
inline File SmallFile()
{
    File f;
    f.vertices = {{0, 0, 0, 0}, {8, 0, 0, 0}, {8, 8, 0, 1}, {0, 8, 0, 1}};
    Triangle a;
    a.vertices[0] = 0, a.vertices[1] = 1, a.vertices[2] = 2;
    a.s[0] = 0, a.s[1] = 1, a.s[2] = 1;
    a.t[0] = 0, a.t[1] = 0, a.t[2] = 1;
    Triangle b;
    b.vertices[0] = 0, b.vertices[1] = 2, b.vertices[2] = 3;
    b.s[0] = 0, b.s[1] = 1, b.s[2] = 0;
    b.t[0] = 0, b.t[1] = 1, b.t[2] = 1;
    f.triangles = {a, b};
    Group g;
    g.triangles = {0, 1};
    g.material = 0;
    f.groups = {g};
    f.materials = {Material{}};
    Joint root;
    root.name = "root";
    root.position[0] = 4;
    root.rotationKeys = {{1.0f / 24, {0, 0, 0.5f}}, {1, {0, 0, 1}}};
    root.translationKeys = {{1.0f / 24, {0, 0, 0}}};
    Joint tip;
    tip.name = "tip";
    tip.parent = "root";
    tip.position[1] = 8;
    tip.rotation[2] = 0.25f;
    tip.translationKeys = {{0.5f, {1, 2, 3}}};
    f.joints = {root, tip};
    return f;
}

}  // namespace ms3d
