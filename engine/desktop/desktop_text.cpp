#include "engine/desktop/desktop_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// A run unseen for this many frames gives its texture back.
constexpr int KEEP_FRAMES = 60;
constexpr int MAX_PIXELS = 512;
} // namespace

DesktopText::~DesktopText()
{
    for (auto& [k, r] : rendered)
        if (r.texture)
            SDL_DestroyTexture(r.texture);
    for (auto& [k, f] : fonts)
        if (f)
            TTF_CloseFont(f);
}

int DesktopText::Pixels(float size, float pixelsPerUnit)
{
    float px = size * pixelsPerUnit;
    if (!std::isfinite(px))
        return 1;
    return std::clamp(static_cast<int>(std::lround(px)), 1, MAX_PIXELS);
}

TTF_Font* DesktopText::Font(int pixels, bool bold)
{
    const int k = pixels * 2 + (bold ? 1 : 0);
    if (auto it = fonts.find(k); it != fonts.end())
        return it->second;
    TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(bold ? BOLD_FONT : REGULAR_FONT, pixels) : nullptr;
    if (!f) {
        // Said once per face: without the font package there is simply no text.
        bool told = false;
        for (auto& [other, font] : fonts)
            if (!font && (other & 1) == (bold ? 1 : 0))
                told = true;
        if (!told)
            Log::Warning(std::string("desktop: no text: cannot open ") + (bold ? BOLD_FONT : REGULAR_FONT) + " (" +
                         TTF_GetError() + ")");
    }
    fonts[k] = f;
    return f;
}

const DesktopText::Rendered* DesktopText::Run(const std::string& text, int pixels, bool bold)
{
    key.assign(bold ? "b" : "r");
    key += std::to_string(pixels);
    key += '|';
    key += text;
    auto it = rendered.find(key);
    if (it == rendered.end()) {
        Rendered r;
        if (TTF_Font* f = Font(pixels, bold)) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                r.texture = SDL_CreateTextureFromSurface(renderer, s);
                r.width = s->w;
                r.height = s->h;
                SDL_FreeSurface(s);
                if (r.texture)
                    SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
            }
        }
        it = rendered.emplace(key, r).first;
    }
    it->second.lastUsed = frame;
    return &it->second;
}

void DesktopText::Draw(const std::vector<TextRun>& runs, SDL_FRect box, Vector2 anchor, float lineSpacing,
                       float pixelsPerUnit, Color tint)
{
    // Lines and their sizes first: a line's height is its tallest run, its baseline the largest ascent.
    lines.clear();
    Line line;
    float lastSize = runs.empty() ? 14 : runs.front().fontSize;
    auto close = [&](std::size_t end) {
        line.last = end;
        if (line.height == 0) {
            // An empty line is as high as the text around its break.
            if (TTF_Font* f = Font(Pixels(lastSize, pixelsPerUnit), false))
                line.height = static_cast<float>(TTF_FontLineSkip(f));
        }
        line.height *= lineSpacing;
        lines.push_back(line);
        line = Line{};
        line.first = end + 1;
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TextRun& r = runs[i];
        lastSize = r.fontSize;
        if (r.lineBreak) {
            close(i);
            continue;
        }
        TTF_Font* f = Font(Pixels(r.fontSize, pixelsPerUnit), r.bold);
        if (!f)
            continue;
        const Rendered* out = r.text.empty() ? nullptr : Run(r.text, Pixels(r.fontSize, pixelsPerUnit), r.bold);
        line.width += out ? static_cast<float>(out->width) : 0.f;
        line.height = std::max(line.height, static_cast<float>(TTF_FontLineSkip(f)));
        line.ascent = std::max(line.ascent, static_cast<float>(TTF_FontAscent(f)));
    }
    close(runs.size());

    float blockHeight = 0;
    for (const Line& l : lines)
        blockHeight += l.height;
    float y = box.y + (box.h - blockHeight) * anchor.y;
    for (const Line& l : lines) {
        float x = box.x + (box.w - l.width) * anchor.x;
        for (std::size_t i = l.first; i < l.last && i < runs.size(); ++i) {
            const TextRun& r = runs[i];
            if (r.text.empty())
                continue;
            const int px = Pixels(r.fontSize, pixelsPerUnit);
            TTF_Font* f = Font(px, r.bold);
            const Rendered* out = f ? Run(r.text, px, r.bold) : nullptr;
            if (!out || !out->texture)
                continue;
            Color c{r.color.r * tint.r, r.color.g * tint.g, r.color.b * tint.b, r.color.a * tint.a};
            auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
            SDL_SetTextureColorMod(out->texture, byte(c.r), byte(c.g), byte(c.b));
            SDL_SetTextureAlphaMod(out->texture, byte(c.a));
            SDL_FRect dst{x, y + l.ascent - static_cast<float>(TTF_FontAscent(f)), static_cast<float>(out->width),
                          static_cast<float>(out->height)};
            SDL_RenderCopyF(renderer, out->texture, nullptr, &dst);
            x += static_cast<float>(out->width);
        }
        y += l.height;
    }
}

void DesktopText::EndFrame()
{
    ++frame;
    if (frame % KEEP_FRAMES != 0)
        return;
    for (auto it = rendered.begin(); it != rendered.end();) {
        if (frame - it->second.lastUsed > KEEP_FRAMES) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = rendered.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
