/*
 * Draws styled text in two passes: Draw() first gathers the runs into lines and measures them from
 * rendered textures and font metrics, then copies each texture to its place. Both passes ask Run()
 * for a run's texture, so the second finds in `rendered` what the first put there. A texture is
 * held either by that map or by `spares`: Take() moves it out of the pool, Give() puts it back or
 * frees it. EndFrame() belongs after the frame's last Draw(), since it retires the runs not
 * stamped with the current frame number.
 */
#include "engine/desktop/desktop_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int MAX_PIXELS = 512;
// Pooled textures are made in these steps, so that runs of about the same size share them.
constexpr int WIDTH_STEP = 64;
constexpr int HEIGHT_STEP = 16;
// More spare textures than this are freed.
constexpr std::size_t MAX_SPARES = 16;

// A multiple of `step` stays as it is, anything else goes up to the next one: 70 in steps of 64
// gives 133 / 64 * 64 = 128.
int RoundUp(int v, int step) { return (v + step - 1) / step * step; }
} // namespace

// The renderer and SDL_ttf must still be up when this runs. Failed runs and fonts are stored as
// null and skipped; the pool needs no such test, as Give() lets no null in.
DesktopText::~DesktopText()
{
    for (auto& [k, r] : rendered)
        if (r.texture)
            SDL_DestroyTexture(r.texture);
    for (const Spare& s : spares)
        SDL_DestroyTexture(s.texture);
    for (auto& [k, f] : fonts)
        if (f)
            TTF_CloseFont(f);
}

int DesktopText::Pixels(float size, float pixelsPerUnit)
{
    float px = size * pixelsPerUnit;
    // Rounding an infinity or a NaN to an integer has no defined result, so both are caught before
    // lround(). Zero and negative sizes end at 1 through the clamp.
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
    // Stored only after the search above, which would otherwise find this very entry and never
    // warn. A null is kept too, so a failed size is not opened again.
    fonts[k] = f;
    return f;
}

// The key is face, size, bar, text, as in "b21|Score"; the bar keeps size 2 with text "1a" apart
// from size 21 with text "a". The pointer returned stays good while other runs are added, but not
// past the EndFrame() that erases its entry.
const DesktopText::Rendered* DesktopText::Run(const std::string& text, int pixels, bool bold)
{
    key.clear();
    key += bold ? 'b' : 'r';
    key += std::to_string(pixels);
    key += '|';
    key += text;
    auto it = rendered.find(key);
    if (it == rendered.end()) {
        Rendered r;
        if (TTF_Font* f = Font(pixels, bold)) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                // Blended text comes as ARGB8888, the pooled textures' own format.
                SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                        ? s
                                        : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                // The size stays 0 x 0 unless a texture was obtained, so a failed run takes no
                // width in its line. Its entry is stored all the same, which saves trying again
                // while it is asked for every frame.
                if (argb && (r.texture = Take(argb->w, argb->h))) {
                    SDL_Rect area{0, 0, argb->w, argb->h};
                    SDL_UpdateTexture(r.texture, &area, argb->pixels, argb->pitch);
                    r.width = argb->w;
                    r.height = argb->h;
                }
                if (argb && argb != s)
                    SDL_FreeSurface(argb);
                SDL_FreeSurface(s);
            }
        }
        it = rendered.emplace(key, r).first;
    }
    it->second.lastUsed = frame;
    return &it->second;
}

SDL_Texture* DesktopText::Take(int w, int h)
{
    // The smallest spare that holds it.
    auto best = spares.end();
    for (auto s = spares.begin(); s != spares.end(); ++s)
        if (s->width >= w && s->height >= h &&
            (best == spares.end() || s->width * s->height < best->width * best->height))
            best = s;
    // For a 70 x 20 run, a 128 x 32 spare wins over a 192 x 32 one; with no fit, a new texture of
    // 128 x 32 is made.
    if (best != spares.end()) {
        SDL_Texture* t = best->texture;
        spares.erase(best);
        return t;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       RoundUp(w, WIDTH_STEP), RoundUp(h, HEIGHT_STEP));
    if (t) {
        ++made;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    return t;
}

void DesktopText::Give(SDL_Texture* t)
{
    if (!t)
        return;
    // The texture's full size is asked of SDL, because the run's own record holds only the part
    // its text filled.
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    if (spares.size() >= MAX_SPARES) {
        SDL_DestroyTexture(t);
        return;
    }
    spares.push_back({t, w, h});
}

void DesktopText::Draw(const std::vector<TextRun>& runs, SDL_FRect box, Vector2 anchor, float lineSpacing,
                       float pixelsPerUnit, Color tint)
{
    // Lines and their sizes first: a line's height is its tallest run, its baseline the largest ascent.
    lines.clear();
    Line line;
    float lastSize = runs.empty() ? 14 : runs.front().fontSize;
    // Ends the current line before run `end`. The break itself belongs to no line: with a break at
    // run 2 of 4, the lines are [0, 2) and [3, 4).
    auto close = [&](std::size_t end) {
        line.last = end;
        if (line.height == 0) {
            // An empty line is as high as the text around its break.
            if (TTF_Font* f = Font(Pixels(lastSize, pixelsPerUnit), false))
                line.height = static_cast<float>(TTF_FontLineSkip(f));
        }
        // Spacing stretches the height but not the ascent, so the extra room falls below the text,
        // under the last line as well.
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
        // An empty run adds no width, yet its font still counts towards the line's height and
        // ascent below.
        const Rendered* out = r.text.empty() ? nullptr : Run(r.text, Pixels(r.fontSize, pixelsPerUnit), r.bold);
        line.width += out ? static_cast<float>(out->width) : 0.f;
        line.height = std::max(line.height, static_cast<float>(TTF_FontLineSkip(f)));
        line.ascent = std::max(line.ascent, static_cast<float>(TTF_FontAscent(f)));
    }
    // The last line has no break to end it. A trailing break therefore leaves an empty line here,
    // and so does an empty list of runs.
    close(runs.size());

    float blockHeight = 0;
    for (const Line& l : lines)
        blockHeight += l.height;
    // A 40 pixel block in a 100 pixel box with anchor.y 0.5 starts 30 down. When the block is
    // taller than the box the free space is negative and the text sticks out by the same
    // fractions.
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
            // Set on every draw: runs of equal text, size and face share one texture whatever
            // their colours, and a pooled texture still carries the tint of its last use.
            SDL_SetTextureColorMod(out->texture, byte(c.r), byte(c.g), byte(c.b));
            SDL_SetTextureAlphaMod(out->texture, byte(c.a));
            // Whole pixels, 1:1: the texture may be larger than the run, and a filtered edge would
            // show what lies beyond it.
            SDL_Rect src{0, 0, out->width, out->height};
            // Puts all runs of a line on one baseline: in a line of ascent 30, a run whose font
            // has ascent 20 starts 10 pixels lower.
            const float top = y + l.ascent - static_cast<float>(TTF_FontAscent(f));
            SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top)), out->width, out->height};
            SDL_RenderCopy(renderer, out->texture, &src, &dst);
            x += static_cast<float>(out->width);
        }
        y += l.height;
    }
}

void DesktopText::EndFrame()
{
    for (auto it = rendered.begin(); it != rendered.end();) {
        if (it->second.lastUsed < frame) {
            Give(it->second.texture);
            it = rendered.erase(it);
        } else {
            ++it;
        }
    }
    ++frame;
}

} // namespace engine
