#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/color.h"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

// An RGBA image held in memory, 8 bits a channel. The front-end uploads the pixels again whenever
// `version()` has moved since its last upload, so pixel writes show only after Apply().
//
// Pixel order: row by row from the BOTTOM row up, each row left to right, so (0, 0) is the bottom
// left pixel and index = y * width + x. Image files store the top row first; LoadImage and the
// encoders turn the rows over.
class Texture2D : public Asset {
public:
    // Every side is clamped to 1..MAX_SIZE. The pixels start fully transparent black.
    Texture2D(int width, int height);
    Texture2D() : Texture2D(1, 1) {}

    // A PNG or JPEG file; null after one log line when it cannot be read or decoded.
    static std::shared_ptr<Texture2D> FromFile(const std::string& path);

    int width() const { return w; }
    int height() const { return h; }
    // Answers false, after one log line, for a size outside 1..MAX_SIZE. The pixels are cleared.
    bool Reinitialize(int width, int height);

    // Replaces size and pixels with a decoded PNG or JPEG. Bytes that are not one: one log line,
    // false, and the texture stays as it was. The texture is applied (its version moves) on success.
    bool LoadImage(const std::vector<std::uint8_t>& bytes, bool markNonReadable = false);
    // Empty (after a log line) when the texture is not readable or encoding fails.
    std::vector<std::uint8_t> EncodeToPNG() const;
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

    // CPU access. Only a readable texture allows it; on any other, each call logs a line and
    // reads answer clear (or empty) while writes do nothing.
    bool isReadable() const { return readable; }
    std::vector<Color32> GetPixels32() const;
    // Into a caller's buffer, for per-frame use without allocation once the buffer has grown.
    void GetPixels32(std::vector<Color32>& out) const;
    // The count must be width * height; anything else logs a line and changes nothing.
    bool SetPixels32(const std::vector<Color32>& pixels);
    std::vector<Color> GetPixels() const;
    bool SetPixels(const std::vector<Color>& pixels);
    // Coordinates outside the texture follow the wrap mode (repeat or clamp to the edge).
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    // Coordinates outside the texture are ignored.
    void SetPixel(int x, int y, Color c);
    void SetPixel32(int x, int y, Color32 c);

    // Hands the pixels to the front-end; `makeNoLongerReadable` ends CPU access for good.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // Moves on every Apply, LoadImage and Reinitialize; the front-end compares it with its own.
    int version() const { return updateCount; }
    // What the front-end uploads, readable or not.
    const std::vector<Color32>& uploadPixels() const { return pixels; }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Larger sides are refused; a damaged header must not make us allocate gigabytes.
    static constexpr int MAX_SIZE = 8192;

private:
    bool CheckReadable(const char* what) const;
    int WrapX(int x) const;
    int WrapY(int y) const;
    std::vector<std::uint8_t> Encode(bool png, int quality) const;

    int w = 1;
    int h = 1;
    bool readable = true;
    int updateCount = 0;
    std::vector<Color32> pixels;
};

} // namespace engine
