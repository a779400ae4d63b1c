/*
 * Keeps colours in two forms, float channels for arithmetic and 8-bit channels, with conversions
 * both ways and a parser for hex text. From() clamps and rounds while ToColor() divides by 255, so
 * a byte comes back unchanged from the round trip.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Color {
    // Opaque white by default, whereas a default Color32 is transparent black.
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static Color Lerp(Color a, Color b, float t);
};

// 8-bit colour as textures store it.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

// "#RRGGBB" or "#RRGGBBAA" (the leading '#' optional). Answers false on anything else.
bool ParseHtmlColor(const char* text, Color& out);

} // namespace engine
