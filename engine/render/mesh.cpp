/*
 * Loads meshes and materials from JSON, guards changes to mesh data, and gives filters and
 * renderers private copies of shared assets on demand. Mesh loading parses into plain lists first
 * and then passes them through the same setters that later edits use, so both obey one set of
 * checks. A successful setter moves the update counter; a refused one leaves data and counter
 * alone. MeshRenderer reads the mesh from the MeshFilter on its own object to work out world
 * bounds.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/content_file.h"

namespace engine {

namespace {

// Keeps the fractional part, counted upwards from the floor: 2.25 gives 0.25 and -0.25 gives 0.75,
// so the pattern continues unbroken below zero.
float Repeat01(float v)
{
    float f = v - std::floor(v);
    return f >= 1.f ? 0.f : f; // floor of a tiny negative can round f up to exactly 1
}

// The parsed object of a small JSON asset file, or nullopt after one log line.
std::optional<JsonNode> ParseObject(const std::string& text, const std::string& name, const char* kind)
{
    ContentError error;
    auto j = ParseContentJson(text, name, &error);
    if (!j) {
        Log::Warning(error.Text());
        return std::nullopt;
    }
    if (!j->IsObject()) {
        Log::Warning(name + ": a " + kind + " file holds one JSON object");
        return std::nullopt;
    }
    return j;
}

} // namespace

// ---------------------------------------------------------------- mesh

std::shared_ptr<Mesh> Mesh::FromJson(const std::string& text, const std::string& name)
{
    auto j = ParseObject(text, name, "mesh");
    if (!j)
        return nullptr;
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    // Logs and yields a null pointer in one expression, so each failed check below can simply
    // return it. The mesh object is not created until parsing has succeeded.
    auto bad = [&](const std::string& what) {
        Log::Warning(name + ": " + what);
        return nullptr;
    };
    const JsonNode jv = (*j)["vertices"];
    if (!jv.IsArray())
        return bad("a mesh needs a \"vertices\" array");
    for (int i = 0; i < jv.Count(); ++i) {
        JsonNode e = jv[i];
        Vector3 v;
        // The reader is handed the address of x and fills the floats from there, so Vector3 has to
        // keep x, y and z next to each other. With two numbers, z keeps its default.
        if (!ReadFloats(e, &v.x, 3, 2) || !e.IsArray())
            return bad("vertex " + e.Brief() + " is not [x, y] or [x, y, z]");
        vertices.push_back(v);
    }
    if (j->HasKey("uv")) {
        const JsonNode ju = (*j)["uv"];
        if (!ju.IsArray())
            return bad("\"uv\" is not an array");
        for (int i = 0; i < ju.Count(); ++i) {
            JsonNode e = ju[i];
            Vector2 v;
            if (!ReadFloats(e, &v.x, 2, 2) || !e.IsArray())
                return bad("uv " + e.Brief() + " is not [u, v]");
            uv.push_back(v);
        }
    }
    if (j->HasKey("triangles")) {
        const JsonNode jt = (*j)["triangles"];
        if (!jt.IsArray())
            return bad("\"triangles\" is not an array");
        for (int i = 0; i < jt.Count(); ++i) {
            JsonNode e = jt[i];
            // Only the type is checked here; whether an index names a vertex is left to
            // SetTriangles, which sees the finished vertex list.
            if (!e.IsInteger())
                return bad("triangle index " + e.Brief() + " is not an integer");
            triangles.push_back(ClampedNumber<int>(e));
        }
    }
    auto m = std::make_shared<Mesh>();
    m->SetName(name);
    // Vertices must go in first, as the other two setters check against them. SetTriangles runs
    // even for an empty list because it also computes the bounds.
    if (!m->SetVertices(vertices) || (!uv.empty() && !m->SetUVs(uv)) || !m->SetTriangles(triangles))
        return nullptr;
    return m;
}

bool Mesh::SetVertices(const std::vector<Vector3>& v)
{
    // Stored indices are already known not to be negative, so only the upper end needs testing.
    // With 4 vertices, a triangle using index 4 refuses the change.
    for (int i : triangleList)
        if (i >= static_cast<int>(v.size())) {
            Log::Error("Mesh '" + name() + "': " + std::to_string(v.size()) +
                       " vertices are fewer than the triangles use; not changed");
            return false;
        }
    // The bounds are not touched here; after moving vertices, call RecalculateBounds or
    // SetTriangles to refresh them.
    vertexList.assign(v.begin(), v.end());
    if (!uvList.empty())
        uvList.resize(vertexList.size());
    ++updateCount;
    return true;
}

bool Mesh::SetUVs(const std::vector<Vector2>& uv)
{
    // An empty list is accepted for any vertex count and removes the texture coordinates.
    if (!uv.empty() && uv.size() != vertexList.size()) {
        Log::Error("Mesh '" + name() + "': " + std::to_string(uv.size()) + " texture coordinates for " +
                   std::to_string(vertexList.size()) + " vertices; not changed");
        return false;
    }
    uvList.assign(uv.begin(), uv.end());
    ++updateCount;
    return true;
}

bool Mesh::SetTriangles(const std::vector<int>& t)
{
    // Both checks finish before anything is assigned, so a refused list leaves the old triangles
    // whole. Seven indices, for example, leave a remainder of 1 and are refused.
    if (t.size() % 3 != 0) {
        Log::Error("Mesh '" + name() + "': " + std::to_string(t.size()) + " triangle indices are not whole triangles; not changed");
        return false;
    }
    for (int i : t)
        if (i < 0 || i >= static_cast<int>(vertexList.size())) {
            Log::Error("Mesh '" + name() + "': triangle index " + std::to_string(i) + " names no vertex; not changed");
            return false;
        }
    triangleList.assign(t.begin(), t.end());
    RecalculateBounds();
    ++updateCount;
    return true;
}

void Mesh::Clear()
{
    // With the triangles gone, SetVertices accepts a list of any length. Clear first when
    // rebuilding a mesh with fewer vertices, then set vertices before triangles.
    vertexList.clear();
    uvList.clear();
    triangleList.clear();
    box = Bounds();
    ++updateCount;
}

void Mesh::RecalculateBounds()
{
    if (vertexList.empty()) {
        box = Bounds();
        return;
    }
    Vector3 lo = vertexList.front(), hi = lo;
    for (const Vector3& p : vertexList) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    box = Bounds::FromMinMax(lo, hi);
}

std::shared_ptr<Mesh> Mesh::Clone() const
{
    // The update counter is not copied: the clone starts at version 0, so version numbers compare
    // only within one mesh.
    auto m = std::make_shared<Mesh>();
    m->SetName(name() + " Instance");
    m->SetPath(path());
    m->vertexList = vertexList;
    m->uvList = uvList;
    m->triangleList = triangleList;
    m->box = box;
    return m;
}

// ---------------------------------------------------------------- material

std::shared_ptr<Material> Material::FromJson(const std::string& text, const std::string& name, const AssetResolver& assets)
{
    auto j = ParseObject(text, name, "material");
    if (!j)
        return nullptr;
    auto m = std::make_shared<Material>();
    m->SetName(name);
    FieldContext ctx;
    ctx.resolveAsset = assets;
    // This captures the name by reference, which holds because the context lives no longer than
    // this call.
    ctx.problem = [&](const std::string& what) { Log::Warning(name + ": " + what); };
    // Picks the reader from the member's own type. A missing key is silent and a mistyped one only
    // warns, so the material is returned either way.
    auto read = [&](const char* key, auto& member) {
        if (j->HasKey(key) && !FieldTraits<std::decay_t<decltype(member)>>::Read((*j)[key], member, ctx))
            Log::Warning(name + ": \"" + key + "\" has the wrong type; default kept");
    };
    read("mainTexture", m->mainTexture);
    read("color", m->color);
    read("mainTextureOffset", m->mainTextureOffset);
    read("mainTextureScale", m->mainTextureScale);
    return m;
}

Vector2 Material::TextureCoordinate(Vector2 uv) const
{
    // With scale 2 and offset 0.25, a coordinate of 0.75 becomes 1.75: clamping gives 1, repeating
    // gives 0.75.
    Vector2 t{uv.x * mainTextureScale.x + mainTextureOffset.x, uv.y * mainTextureScale.y + mainTextureOffset.y};
    if (mainTexture && mainTexture->wrapMode == TextureWrapMode::Clamp)
        return {std::clamp(t.x, 0.f, 1.f), std::clamp(t.y, 0.f, 1.f)};
    // Also used when there is no texture. A coordinate of exactly 1 wraps to 0 here, while
    // clamping keeps it at 1.
    return {Repeat01(t.x), Repeat01(t.y)};
}

std::shared_ptr<Material> Material::Clone() const
{
    auto m = std::make_shared<Material>();
    m->SetName(name() + " (Instance)");
    m->SetPath(path());
    // The texture pointer is shared with the original; only the material's own values become
    // independent.
    m->mainTexture = mainTexture;
    m->color = color;
    m->mainTextureOffset = mainTextureOffset;
    m->mainTextureScale = mainTextureScale;
    return m;
}

// ---------------------------------------------------------------- filter and renderer

std::shared_ptr<Mesh> MeshFilter::mesh()
{
    // The flag limits this to one copy, so later calls return the same mesh and keep earlier
    // edits. A pointer taken from sharedMesh before the first call still refers to the shared
    // asset.
    if (sharedMesh && !ownsMesh) {
        sharedMesh = sharedMesh->Clone();
        ownsMesh = true;
    }
    return sharedMesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m)
{
    // The mesh is taken over without a copy, so changes through a pointer the caller kept show up
    // here too.
    sharedMesh = std::move(m);
    ownsMesh = true; // given by the caller for this filter: its own already
}

std::shared_ptr<Material> MeshRenderer::material()
{
    // Copies once, as MeshFilter::mesh() does; colour or offset changes then stay with this
    // renderer.
    if (sharedMaterial && !ownsMaterial) {
        sharedMaterial = sharedMaterial->Clone();
        ownsMaterial = true;
    }
    return sharedMaterial;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m)
{
    sharedMaterial = std::move(m);
    ownsMaterial = true;
}

Bounds MeshRenderer::bounds() const
{
    const Transform& t = transform();
    auto* filter = object()->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh)
        return Bounds(t.position(), Vector3::Zero());
    Vector3 mn = filter->sharedMesh->bounds().min(), mx = filter->sharedMesh->bounds().max();
    Vector3 lo{}, hi{};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose min or max per axis: i = 5 takes max x, min y and max z. All
        // eight corners are needed because rotation can make any of them the outermost. The result
        // encloses the mesh's local box, so it can be larger than a box fitted to the vertices.
        Vector3 corner{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
        Vector3 p = t.TransformPoint(corner);
        if (i == 0) {
            lo = hi = p;
            continue;
        }
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return Bounds::FromMinMax(lo, hi);
}

} // namespace engine
