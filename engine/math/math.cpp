/*
 * Does the longer arithmetic behind the vector, quaternion, colour and box types. Interpolations
 * clamp t to 0..1 except LerpUnclamped, and lengths at or near zero get a fixed answer in place of
 * a division. Euler() and EulerAngles() are a pair: a change of axis order in one must be made in
 * the other.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

Vector2 Vector2::Normalized() const
{
    float m = Magnitude();
    // Vectors of length 1e-5 or less come back as zero, so the result is not always of unit
    // length.
    return m > 1e-5f ? *this / m : Vector2{};
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t)
{
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta)
{
    Vector2 d = target - current;
    float m = d.Magnitude();
    // The zero test matters when maxDelta is negative: 0 <= maxDelta then fails, and d / m would
    // divide by zero.
    if (m <= maxDelta || m == 0.f)
        return target;
    return current + d / m * maxDelta;
}

Vector3 Vector3::Normalized() const
{
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta)
{
    Vector3 d = target - current;
    float m = d.Magnitude();
    if (m <= maxDelta || m == 0.f)
        return target;
    return current + d / m * maxDelta;
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg)
{
    // q = qy * qx * qz: z first, then x, then y.
    auto axis = [](float deg, Vector3 a) { return AngleAxis(deg, a); };
    return axis(yDeg, Vector3::Up()) * axis(xDeg, Vector3::Right()) * axis(zDeg, Vector3::Forward());
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis)
{
    Vector3 n = axis.Normalized();
    // Quaternions hold the half angle: 90 degrees about z gives {0, 0, 0.7071, 0.7071}.
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Normalized() const
{
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-8f)
        return Identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::operator*(Quaternion o) const
{
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const
{
    Vector3 u{x, y, z};
    // q * v * inverse(q) reduced to two cross products, which holds only for a unit quaternion.
    // With 90 degrees about z and v = (1, 0, 0), t is (0, 1.414, 0), t * w adds (0, 1, 0), the
    // last term adds (-1, 0, 0), and the result is (0, 1, 0).
    Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // For nearly equal rotations sin(th) approaches zero and the weights below lose precision, so
    // blend linearly and restore unit length.
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    // The absolute value treats q and -q as equal, and the cap keeps rounding above 1 from making
    // acos answer NaN.
    float d = std::min(std::fabs(Dot(a, b)), 1.f);
    // Differences under about 0.16 degrees read as exactly 0.
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
}

Vector3 Quaternion::EulerAngles() const
{
    // Inverse of Euler(): R = Ry * Rx * Rz.
    auto wrap = [](float deg) {
        // fmod keeps the sign, so -90 stays -90 and then becomes 270. A result within 1e-4 of 360
        // snaps to 0, or a rounding error just below zero would read as almost a full turn.
        float r = std::fmod(deg, 360.f);
        if (r < 0)
            r += 360.f;
        if (r >= 360.f - 1e-4f)
            r = 0;
        return r;
    };
    float sinx = 2.f * (w * x - y * z);
    // Rounding can push the sine slightly past 1, where asin answers NaN.
    sinx = Mathf::Clamp(sinx, -1.f, 1.f);
    float ex = std::asin(sinx);
    float ey, ez;
    // Past about 89.2 degrees of x, the y and z turns share nearly the same axis and only their
    // combination can be recovered. The else branch puts all of it into y and sets z to 0.
    if (std::fabs(sinx) < 0.9999f) {
        ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y));
        ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z));
    } else {
        ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z));
        ez = 0;
    }
    return {wrap(ex * Mathf::Rad2Deg), wrap(ey * Mathf::Rad2Deg), wrap(ez * Mathf::Rad2Deg)};
}

Color Color::Lerp(Color a, Color b, float t)
{
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color32 Color32::From(Color c)
{
    // Clamped before the cast so that out-of-range channels cannot wrap; 0.5 becomes 127.5 and
    // rounds to 128.
    auto q = [](float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

bool ParseHtmlColor(const char* text, Color& out)
{
    if (!text)
        return false;
    if (*text == '#')
        ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8)
        return false;
    // Alpha starts at 255, so six digits give an opaque colour.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n; i += 2) {
        unsigned byte = 0;
        for (size_t k = 0; k < 2; ++k) {
            int c = std::tolower(static_cast<unsigned char>(text[i + k]));
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            byte = byte * 16 + static_cast<unsigned>(d);
        }
        v[i / 2] = byte;
    }
    // Written only once every digit has parsed, so a failure leaves out untouched. "#FF8000" gives
    // about {1, 0.502, 0, 1}.
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

// A default box is a point at the origin, so growing one always takes in the origin; start from a
// real point where that is unwanted.
void Bounds::Encapsulate(Vector3 p)
{
    Vector3 mn = min(), mx = max();
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    *this = FromMinMax(mn, mx);
}

void Bounds::Encapsulate(const Bounds& b)
{
    Encapsulate(b.min());
    Encapsulate(b.max());
}

bool Bounds::Contains(Vector3 p) const
{
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
}

bool Bounds::Intersects(const Bounds& o) const
{
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    // Boxes that merely touch along an edge count as intersecting.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y;
}

} // namespace engine
