#include "engine/desktop/desktop_input.h"

#include "engine/input/input.h"

namespace engine {

void DesktopInput::SetSizes(Vector2 windowPixels, Vector2 logicalPixels)
{
    // NOTE: a minimised window may report 0x0; keep the last usable size rather than divide by 0.
    if (windowPixels.x > 0 && windowPixels.y > 0)
        windowSize = windowPixels;
    if (logicalPixels.x > 0 && logicalPixels.y > 0)
        logicalSize = logicalPixels;
}

Vector2 DesktopInput::WindowToScreen(float windowX, float windowY) const
{
    // Pixel rows count from the top in SDL; row 0 of the window is the top row of the screen, so
    // it becomes height - 1 (the bottom row is 0), as the game's pixel-exact hit tests expect.
    float sx = logicalSize.x / windowSize.x;
    float sy = logicalSize.y / windowSize.y;
    return {windowX * sx, (windowSize.y - 1 - windowY) * sy};
}

Vector2 DesktopInput::NormalisedToScreen(float x, float y) const { return {x * logicalSize.x, (1 - y) * logicalSize.y}; }

int DesktopInput::FindFinger(std::int64_t touchId, std::int64_t fingerId) const
{
    for (int i = 0; i < MAX_TOUCHES; ++i)
        if (fingers[i].down && fingers[i].touchId == touchId && fingers[i].fingerId == fingerId)
            return i;
    return -1;
}

void DesktopInput::SetPaused(bool value)
{
    if (paused == value)
        return;
    paused = value;
    if (paused)
        ReleaseAll();
    Input::SetApplicationPaused(paused);
}

void DesktopInput::ReleaseAll()
{
    if (mouseDown) {
        mouseDown = false;
        Input::PointerUp(Input::MOUSE_POINTER_ID, mouseLast);
    }
    for (int i = 0; i < MAX_TOUCHES; ++i)
        if (fingers[i].down) {
            fingers[i].down = false;
            Input::PointerUp(i, fingers[i].last);
        }
}

bool DesktopInput::Handle(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetPaused(false);
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        SetPaused(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(false);
        break;
    case SDL_KEYDOWN:
        // Held keys repeat; the game reads the back key as one press.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
            Input::BackKeyDown();
        break;
    // SDL also reports each touch as a synthetic mouse (which == SDL_TOUCH_MOUSEID); the finger
    // events carry it already, so the copy would press the object twice.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !mouseDown) {
            mouseDown = true;
            mouseLast = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            Input::PointerDown(Input::MOUSE_POINTER_ID, mouseLast);
        }
        break;
    case SDL_MOUSEMOTION:
        if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID) {
            mouseLast = WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            Input::PointerMove(Input::MOUSE_POINTER_ID, mouseLast);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mouseDown) {
            mouseDown = false;
            mouseLast = WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            Input::PointerUp(Input::MOUSE_POINTER_ID, mouseLast);
        }
        break;
    case SDL_FINGERDOWN: {
        if (FindFinger(e.tfinger.touchId, e.tfinger.fingerId) >= 0)
            break;
        // The lowest free id, as phones number touches: a second finger is 1 while the first holds.
        for (int i = 0; i < MAX_TOUCHES; ++i)
            if (!fingers[i].down) {
                fingers[i] = {true, e.tfinger.touchId, e.tfinger.fingerId, NormalisedToScreen(e.tfinger.x, e.tfinger.y)};
                Input::PointerDown(i, fingers[i].last);
                break;
            }
        break;
    }
    case SDL_FINGERMOTION:
        if (int i = FindFinger(e.tfinger.touchId, e.tfinger.fingerId); i >= 0) {
            fingers[i].last = NormalisedToScreen(e.tfinger.x, e.tfinger.y);
            Input::PointerMove(i, fingers[i].last);
        }
        break;
    case SDL_FINGERUP:
        if (int i = FindFinger(e.tfinger.touchId, e.tfinger.fingerId); i >= 0) {
            fingers[i].down = false;
            fingers[i].last = NormalisedToScreen(e.tfinger.x, e.tfinger.y);
            Input::PointerUp(i, fingers[i].last);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace engine
