/*
 * Decodes PNG, JPEG and, for ".svg" files, SVG images into RGBA pixels in memory, gives access to
 * those pixels, and encodes them to PNG or JPEG. FromFile and LoadImage both go through Decode,
 * which checks the type and the claimed size before a decoder runs. Pixel access and encoding are
 * refused while the readable flag is off. The update count rises on loading, reinitialising and
 * Apply; the pixel setters leave it alone, so a writer calls Apply when its changes are complete.
 */
#include "engine/render/texture2d.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <filesystem>
#include <optional>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine {

static_assert(sizeof(Color32) == 4, "rows are copied to and from RGBA32 surfaces byte for byte");

namespace {

// Rows are packed without padding and run from bottom to top, so pixel (x, y) is at y * width + x.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
};

bool IsPng(const std::vector<std::uint8_t>& b)
{
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::memcmp(b.data(), SIGNATURE, 8) == 0;
}

bool IsJpeg(const std::vector<std::uint8_t>& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// Each byte is widened before its shift, since a first byte of 0x80 or more would not fit a signed
// int. Bytes 00 00 01 00 give 256.
std::uint32_t Be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// The size a header claims, read before the decoder runs: the decoder allocates whatever the
// header says, and a damaged or hostile file can say 100000 x 100000.
bool PngSize(const std::vector<std::uint8_t>& b, std::uint32_t& w, std::uint32_t& h)
{
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return false;
    // 8 signature bytes, 4 of chunk length and 4 of chunk type put the width at offset 16; the
    // height ends at 24, the minimum checked above.
    w = Be32(b.data() + 16);
    h = Be32(b.data() + 20);
    return true;
}

// Walks the marker segments until a frame header gives the size. The first two bytes are skipped
// unread, so the caller must have checked them with IsJpeg. Each pass moves forward by at least
// one byte, so the loop ends on any input; running out of data gives false.
bool JpegSize(const std::vector<std::uint8_t>& b, std::uint32_t& w, std::uint32_t& h)
{
    size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (b[pos] != 0xFF)
            return false;
        std::uint8_t marker = b[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field after them, so only their two bytes are
        // skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's two. It is therefore at least
        // 2, and the step at the end of the loop adds 2: a segment at 2 with length 16 is followed
        // by one at 20.
        size_t length = size_t(b[pos + 2]) << 8 | b[pos + 3];
        if (length < 2)
            return false;
        // Start-of-frame markers C0..CF, except DHT (C4), JPG (C8) and DAC (CC), carry the size.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // After marker and length come one precision byte, two of height and two of width, so
            // the fields end at pos + 9. Without the marker that is a length of 7.
            if (pos + 9 > b.size() || length < 7)
                return false;
            // A frame header stores height before width.
            h = std::uint32_t(b[pos + 5]) << 8 | b[pos + 6];
            w = std::uint32_t(b[pos + 7]) << 8 | b[pos + 8];
            return true;
        }
        if (marker == 0xDA || marker == 0xD9) // scan data or the end before any frame header
            return false;
        pos += 2 + length;
    }
    return false;
}

// A picture drawn as an SVG file of the game's own content. Its pixel size is what the root element's
// width and height say (else its viewBox), read here first for the same reason as a PNG header's.
bool IsSvg(const std::vector<std::uint8_t>& b)
{
    // Only the first 4096 bytes are searched, so a root element may follow a prolog or comments
    // but must start within them.
    std::string_view head(reinterpret_cast<const char*>(b.data()), std::min<std::size_t>(b.size(), 4096));
    return head.find("<svg") != std::string_view::npos;
}

// The number an attribute of the root element starts with ("48", "48px"), or 0.
float SvgNumber(std::string_view tag, std::string_view name)
{
    // A match that is part of a longer name, or has no quoted value, is passed over and the search
    // resumes one character later.
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // A whole attribute name: "width" must not be found inside "stroke-width".
        if (at > 0 && tag[at - 1] != ' ' && tag[at - 1] != '\n' && tag[at - 1] != '\t' && tag[at - 1] != '\r')
            continue;
        std::size_t eq = at + name.size();
        while (eq < tag.size() && tag[eq] == ' ')
            ++eq;
        if (eq + 1 >= tag.size() || tag[eq] != '=' || (tag[eq + 1] != '"' && tag[eq + 1] != '\''))
            continue;
        // strtof needs a terminated string, which a view into the file is not, so a short piece is
        // copied.
        std::string value(tag.substr(eq + 2, 32));
        char* end = nullptr;
        float v = std::strtof(value.c_str(), &end);
        // Parsing stops at the unit, so "48px" gives 48. NaN, zero, negative and huge values all
        // become 0, which SvgSize takes as not given.
        return end != value.c_str() && v > 0 && v < 1e6f ? v : 0;
    }
    return 0;
}

bool SvgSize(const std::vector<std::uint8_t>& b, std::uint32_t& w, std::uint32_t& h)
{
    std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
    std::size_t open = text.find("<svg");
    // When no opening is found, npos is passed on, so the one test below covers both failures.
    std::size_t close = open == std::string_view::npos ? open : text.find('>', open);
    if (close == std::string_view::npos)
        return false;
    std::string_view tag = text.substr(open, close - open);
    float fw = SvgNumber(tag, "width");
    float fh = SvgNumber(tag, "height");
    // If either attribute is unusable, both sides come from the viewBox, so a lone width is not
    // paired with a height from there.
    if (fw <= 0 || fh <= 0) {
        std::size_t box = tag.find("viewBox=\"");
        if (box == std::string_view::npos)
            return false;
        // The four numbers are min x, min y, width and height: "0 0 48 24" gives 48 x 24. The copy
        // is terminated, which stops both strtof and the separator loop at its end.
        std::string numbers(tag.substr(box + 9, 64));
        float v[4] = {};
        char* p = numbers.data();
        for (float& x : v) {
            char* end = nullptr;
            x = std::strtof(p, &end);
            if (end == p)
                return false;
            p = end;
            while (*p == ' ' || *p == ',')
                ++p;
        }
        fw = v[2];
        fh = v[3];
        if (!(fw > 0 && fh > 0 && fw < 1e6f && fh < 1e6f))
            return false;
    }
    // Rounds to the nearest pixel: 47.6 becomes 48, and 0.3 becomes 0, which Decode then refuses.
    // The 1e6 limits above keep the conversion in range.
    w = static_cast<std::uint32_t>(fw + 0.5f);
    h = static_cast<std::uint32_t>(fh + 0.5f);
    return true;
}

// Returns the pixels, or nullopt with the reason in `why`. The order matters: the type selects the
// header reader, and the size it reads must pass the limit before the decoder can allocate for it.
std::optional<Decoded> Decode(const std::vector<std::uint8_t>& bytes, std::string& why, bool allowSvg = false)
{
    std::uint32_t w = 0, h = 0;
    bool png = IsPng(bytes);
    // Only files of the content are drawings: bytes from the web never reach the SVG parser.
    bool svg = !png && allowSvg && !IsJpeg(bytes) && IsSvg(bytes);
    if (!png && !svg && !IsJpeg(bytes)) {
        why = allowSvg ? "not a PNG, JPEG or SVG image" : "not a PNG or JPEG image";
        return std::nullopt;
    }
    if (!(svg ? SvgSize(bytes, w, h) : png ? PngSize(bytes, w, h) : JpegSize(bytes, w, h))) {
        why = "no image size in the header";
        return std::nullopt;
    }
    if (w < 1 || h < 1 || w > std::uint32_t(Texture2D::MAX_SIZE) || h > std::uint32_t(Texture2D::MAX_SIZE)) {
        why = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
              std::to_string(Texture2D::MAX_SIZE) + " a side)";
        return std::nullopt;
    }
    // SDL takes the byte count as an int, so a larger size would not survive the cast below.
    if (bytes.size() > size_t(INT32_MAX)) {
        why = "more bytes than an image can have";
        return std::nullopt;
    }
    // The decoder needs no video subsystem: it reads from memory into a surface.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = nullptr;
    if (rw && svg) {
        // A drawing has no pixel grid of its own, so it is rendered at the size just checked. This
        // call leaves the stream open and it is closed here, while IMG_Load_RW with 1 closes it
        // itself, even on failure.
        loaded = IMG_LoadSizedSVG_RW(rw, static_cast<int>(w), static_cast<int>(h));
        SDL_RWclose(rw);
    } else if (rw) {
        loaded = IMG_Load_RW(rw, 1);
    }
    if (!loaded) {
        why = SDL_GetError();
        return std::nullopt;
    }
    // Brings any source format to R, G, B, A byte order so that rows can be copied straight into
    // Color32. The result is a new surface, so the loaded one can be freed at once.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        why = SDL_GetError();
        return std::nullopt;
    }
    Decoded out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    SDL_LockSurface(rgba);
    for (int y = 0; y < out.height; ++y) {
        // Surfaces start at the top row and textures at the bottom one: with height 4, row 0 comes
        // from surface row 3. The source steps by pitch because surface rows may be padded.
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels) + size_t(out.height - 1 - y) * size_t(rgba->pitch);
        std::memcpy(&out.pixels[size_t(y) * size_t(out.width)], src, size_t(out.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

// An SDL stream that writes into a vector; the encoders know nothing else to write to.
struct VectorSink {
    // Not owned; the vector must outlive the stream.
    std::vector<std::uint8_t>* out;
    // Where the next write goes. A seek may put it past the end; the next write then grows the
    // vector and the gap is filled with zeros.
    size_t pos = 0;
};

// The stream keeps a pointer to `sink`, so the sink must stay in place until the stream is closed.
// Gives null when SDL can't allocate the stream.
SDL_RWops* OpenVectorSink(VectorSink& sink)
{
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    rw->size = [](SDL_RWops* ctx) -> Sint64 { return Sint64(static_cast<VectorSink*>(ctx->hidden.unknown.data1)->out->size()); };
    rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
        auto* s = static_cast<VectorSink*>(ctx->hidden.unknown.data1);
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s->pos) : Sint64(s->out->size());
        if (base + offset < 0)
            return SDL_SetError("seek before the start");
        s->pos = size_t(base + offset);
        return Sint64(s->pos);
    };
    // The stream is for writing only, so a read reports no items.
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t num) -> size_t {
        auto* s = static_cast<VectorSink*>(ctx->hidden.unknown.data1);
        size_t n = size * num;
        // Grows only for the part past the end, so an encoder can seek back and overwrite: 4 bytes
        // written at 2 in a 10-byte vector leave it at 10.
        if (s->pos + n > s->out->size())
            s->out->resize(s->pos + n);
        std::memcpy(s->out->data() + s->pos, data, n);
        s->pos += n;
        return num;
    };
    // Frees the stream alone; the bytes stay with the vector's owner.
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}

} // namespace

// Sizes out of range are clamped, not refused: 0 x 5 makes a 1 x 5 texture. The pixel count uses
// the clamped members, so w and h must be declared before pixels.
Texture2D::Texture2D(int width, int height)
    : w(std::clamp(width, 1, MAX_SIZE)), h(std::clamp(height, 1, MAX_SIZE)), pixels(size_t(w) * size_t(h))
{
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& path)
{
    auto bytes = Files::ReadBytes(path);
    if (!bytes) {
        Log::Warning("Texture2D: cannot read \"" + path + "\"");
        return nullptr;
    }
    std::string why;
    // The extension must be exactly ".svg", in lower case, for the bytes to be tried as a drawing.
    auto image = Decode(*bytes, why, std::filesystem::path(path).extension() == ".svg");
    if (!image) {
        Log::Warning("Texture2D: \"" + path + "\" is not a usable image: " + why);
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(image->width, image->height);
    t->pixels = std::move(image->pixels);
    t->SetName(std::filesystem::path(path).stem().string());
    t->Apply();
    return t;
}

// Drops the old pixels rather than scaling them. A refused size leaves the texture unchanged, and
// the readable flag is neither checked nor altered.
bool Texture2D::Reinitialize(int width, int height)
{
    if (width < 1 || height < 1 || width > MAX_SIZE || height > MAX_SIZE) {
        Log::Warning("Texture2D '" + name() + "': cannot be " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels");
        return false;
    }
    w = width;
    h = height;
    pixels.assign(size_t(w) * size_t(h), Color32{});
    ++updateCount;
    return true;
}

// Decoding finishes before any member changes, so a failed load keeps the old picture. The texture
// takes the image's size, and one that is not readable can still be loaded into. SVG is refused,
// as allowSvg keeps its default.
bool Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes, bool markNonReadable)
{
    std::string why;
    auto image = Decode(bytes, why);
    if (!image) {
        Log::Warning("Texture2D '" + name() + "': LoadImage failed: " + why);
        return false;
    }
    w = image->width;
    h = image->height;
    pixels = std::move(image->pixels);
    // As on devices: loading bytes makes a texture readable again unless asked otherwise.
    readable = !markNonReadable;
    ++updateCount;
    return true;
}

// Shared by both public encoders; an empty result means refusal or failure, each logged.
std::vector<std::uint8_t> Texture2D::Encode(bool png, int quality) const
{
    std::vector<std::uint8_t> out;
    if (!CheckReadable(png ? "EncodeToPNG" : "EncodeToJPG"))
        return out;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Warning(std::string("Texture2D '") + name() + "': cannot encode: " + SDL_GetError());
        return out;
    }
    // Undoes the flip made in Decode, since encoders expect the top row first.
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + size_t(h - 1 - y) * size_t(s->pitch),
                    &pixels[size_t(y) * size_t(w)], size_t(w) * 4);
    SDL_UnlockSurface(s);
    VectorSink sink{&out};
    SDL_RWops* rw = OpenVectorSink(sink);
    // The 1 makes the encoder close the stream, so `rw` must not be used after this. A stream that
    // could not be made counts as a failure, and a JPEG quality of 0 is raised to 1.
    int rc = rw ? (png ? IMG_SavePNG_RW(s, rw, 1) : IMG_SaveJPG_RW(s, rw, 1, std::clamp(quality, 1, 100))) : -1;
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Warning(std::string("Texture2D '") + name() + "': cannot encode: " + SDL_GetError());
        // The encoder may have written part of a file before failing, so that part is dropped.
        out.clear();
    }
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const { return Encode(true, 100); }
std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const { return Encode(false, quality); }

bool Texture2D::CheckReadable(const char* what) const
{
    if (readable)
        return true;
    Log::Error(std::string("Texture2D '") + name() + "' is not readable; " + what + " is refused");
    return false;
}

std::vector<Color32> Texture2D::GetPixels32() const
{
    std::vector<Color32> out;
    GetPixels32(out);
    return out;
}

// A refusal empties `out`, so a caller reusing a buffer can't take its old contents for this
// texture's pixels.
void Texture2D::GetPixels32(std::vector<Color32>& out) const
{
    if (!CheckReadable("GetPixels32")) {
        out.clear();
        return;
    }
    out.assign(pixels.begin(), pixels.end());
}

// Replaces the whole picture, in rows from the bottom up. The count must match exactly, 8 for a 4
// x 2 texture; otherwise nothing is written.
bool Texture2D::SetPixels32(const std::vector<Color32>& values)
{
    if (!CheckReadable("SetPixels32"))
        return false;
    if (values.size() != pixels.size()) {
        Log::Error("Texture2D '" + name() + "': SetPixels32 needs " + std::to_string(pixels.size()) + " pixels, got " +
                   std::to_string(values.size()));
        return false;
    }
    std::copy(values.begin(), values.end(), pixels.begin());
    return true;
}

std::vector<Color> Texture2D::GetPixels() const
{
    std::vector<Color> out;
    if (!CheckReadable("GetPixels"))
        return out;
    out.reserve(pixels.size());
    for (Color32 p : pixels)
        out.push_back(p.ToColor());
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& values)
{
    if (!CheckReadable("SetPixels"))
        return false;
    if (values.size() != pixels.size()) {
        Log::Error("Texture2D '" + name() + "': SetPixels needs " + std::to_string(pixels.size()) + " pixels, got " +
                   std::to_string(values.size()));
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i)
        pixels[i] = Color32::From(values[i]);
    return true;
}

int Texture2D::WrapX(int x) const
{
    if (wrapMode == TextureWrapMode::Clamp)
        return std::clamp(x, 0, w - 1);
    // % keeps the sign of x, so with width 4, -1 stays -1 and adding 4 gives 3, while 5 gives 1.
    int m = x % w;
    return m < 0 ? m + w : m;
}

int Texture2D::WrapY(int y) const
{
    if (wrapMode == TextureWrapMode::Clamp)
        return std::clamp(y, 0, h - 1);
    // The same for rows: with height 4, -5 gives -1 and then 3.
    int m = y % h;
    return m < 0 ? m + h : m;
}

Color32 Texture2D::GetPixel32(int x, int y) const
{
    if (!CheckReadable("GetPixel"))
        return {};
    // Wrapping brings both coordinates into range first, so any x and y may be passed.
    return pixels[size_t(WrapY(y)) * size_t(w) + size_t(WrapX(x))];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }

void Texture2D::SetPixel32(int x, int y, Color32 c)
{
    if (!CheckReadable("SetPixel"))
        return;
    // Unlike reads, writes outside the texture are dropped in each wrap mode, so drawing over an
    // edge doesn't mark the opposite side.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    pixels[size_t(y) * size_t(w) + size_t(x)] = c;
}

void Texture2D::SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }

// Raises the update count once for however many pixels were set before. Giving up readability only
// turns the flag off: the pixels stay in memory, and a later LoadImage can turn it on again.
void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable)
{
    ++updateCount;
    if (makeNoLongerReadable)
        readable = false;
}

} // namespace engine
