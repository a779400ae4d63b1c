#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/texture2d.h"

namespace engine {

// Triangles over vertices with texture coordinates, in the local space of the object that shows
// it. Every change moves `version()`; the front-end uploads the mesh again when it has moved.
//
// Invariants the setters keep (a refused change logs one line and leaves the mesh as it was):
// the triangle list is a multiple of three long and every index names a vertex; the uv list is
// empty or as long as the vertex list.
class Mesh : public Asset {
public:
    // The JSON of a ".mesh" file: {"vertices": [[x, y, z], ...], "uv": [[u, v], ...],
    // "triangles": [0, 2, 1, ...]}. Null after one log line when it is not one.
    static std::shared_ptr<Mesh> FromJson(const std::string& text, const std::string& name);

    const std::vector<Vector3>& vertices() const { return vertexList; }
    const std::vector<Vector2>& uv() const { return uvList; }
    const std::vector<int>& triangles() const { return triangleList; }
    int vertexCount() const { return static_cast<int>(vertexList.size()); }
    // Into a caller's buffer: per-frame rewrites need no allocation once the buffer has grown.
    void GetVertices(std::vector<Vector3>& out) const { out.assign(vertexList.begin(), vertexList.end()); }
    void GetUVs(std::vector<Vector2>& out) const { out.assign(uvList.begin(), uvList.end()); }

    // Fewer vertices than the triangles use is refused. A uv list of another length is resized
    // to match (new coordinates 0, 0).
    bool SetVertices(const std::vector<Vector3>& v);
    bool SetUVs(const std::vector<Vector2>& uv);
    // Recalculates the bounds too.
    bool SetTriangles(const std::vector<int>& t);
    void Clear();

    Bounds bounds() const { return box; }
    void SetBounds(Bounds b) { box = b; }
    // The box around every vertex (an empty box at the origin for no vertices).
    void RecalculateBounds();
    // Asks the front-end to upload again without a change of data.
    void UploadMeshData() { ++updateCount; }
    int version() const { return updateCount; }

    // A copy of the data, named "<name> Instance", for a renderer that changes its own mesh.
    std::shared_ptr<Mesh> Clone() const;

private:
    std::vector<Vector3> vertexList;
    std::vector<Vector2> uvList;
    std::vector<int> triangleList;
    Bounds box;
    int updateCount = 0;
};

// How a mesh is filled: a texture tinted by a colour. The texture coordinate sampled for a
// vertex is uv * mainTextureScale + mainTextureOffset, wrapped by the texture's wrap mode, so a
// repeating texture scrolls when the offset moves.
class Material : public Asset {
public:
    // The JSON of a ".mat" file: {"mainTexture": {"asset": "path"}, "color": [r, g, b, a] or
    // "#RRGGBB", "mainTextureOffset": [x, y], "mainTextureScale": [x, y]}; every key optional.
    // Null after one log line when it is not an object. `assets` finds the texture the file names
    // (the loader passes Resources' lookup: render sits below the content area).
    static std::shared_ptr<Material> FromJson(const std::string& text, const std::string& name, const AssetResolver& assets);

    std::shared_ptr<Texture2D> mainTexture;
    Color color = Color::White();
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};

    // Where in the texture a uv lands, in 0..1 when the texture repeats (clamped when it clamps).
    Vector2 TextureCoordinate(Vector2 uv) const;

    // A copy named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;
};

// Holds the mesh an object shows.
class MeshFilter : public Component {
public:
    // The asset as loaded; shared by every filter that names it.
    std::shared_ptr<Mesh> sharedMesh;

    // This filter's own mesh: copied from sharedMesh on first use (and put in its place), so
    // changing it leaves the other users of the asset alone. Null without a mesh.
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> m);

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("mesh", &MeshFilter::sharedMesh);
    }

private:
    bool ownsMesh = false;
};

// Draws the MeshFilter's mesh of the same object with a material, sorted like sprites.
class MeshRenderer : public Component {
public:
    std::shared_ptr<Material> sharedMaterial;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // This renderer's own material, copied from sharedMaterial on first use as for meshes.
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> m);

    // World-space box around the mesh; an empty box at the transform's position without one.
    Bounds bounds() const;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("material", &MeshRenderer::sharedMaterial)
            .Field("sortingLayerName", &MeshRenderer::sortingLayerName)
            .Field("sortingOrder", &MeshRenderer::sortingOrder);
    }

private:
    bool ownsMaterial = false;
};

} // namespace engine
