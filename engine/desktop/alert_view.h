#pragma once

#include <vector>

#include <SDL_rect.h>

#include "engine/desktop/desktop_text.h"
#include "engine/services/native.h"

struct SDL_Renderer;

namespace engine {

// The native alert as the window shows it: the scene dimmed, a panel in the middle of the screen
// with the title, the message and one button per answer in a row, as the device draws its own.
// The alert is modal there too: while one is open the game gets no pointer, and a click (press and
// release on the same button) is the player's answer.
//
// Units: target pixels of the logical screen, origin at the top left (SDL's), as the painters use.
class AlertView {
public:
    struct Layout {
        SDL_FRect panel{};
        SDL_FRect title{};
        SDL_FRect message{};
        std::vector<SDL_FRect> buttons;
    };

    AlertView(SDL_Renderer* renderer, int width, int height);

    static Layout LayOut(const DesktopNativeBridge::OpenAlert& alert, int width, int height);
    // The button under a target point, or -1.
    static int ButtonAt(const Layout& layout, float x, float y);

    void Paint(const DesktopNativeBridge::OpenAlert& alert);

    // One pointer event while an alert is open (target pixels). Answers the alert through the bridge
    // when a press on a button is released on it.
    void PointerDown(const DesktopNativeBridge::OpenAlert& alert, float x, float y);
    void PointerUp(DesktopNativeBridge& bridge, const DesktopNativeBridge::OpenAlert& alert, float x, float y);

private:
    void Fill(const SDL_FRect& r, SDL_Color c);
    void Frame(const SDL_FRect& r, SDL_Color c);
    void Label(const std::string& text, const SDL_FRect& box, float size, bool bold, Color color);

    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    DesktopText text;
    std::vector<TextRun> runs;
    int pressedAlert = 0; // the alert id and button a press started on
    int pressedButton = -1;
};

} // namespace engine
