// SPDX-License-Identifier: MIT
#include "platform/devices/SdlInput.h"

#include "platform/core/Input.h"
#include "platform/input/InputQueue.h"
#include "platform/devices/TextEntry.h"

#include <SDL.h>

#include <algorithm>
#include <functional>

namespace platform {

// Drains SDL's pending events into the game's InputQueue in the order they came, scaling positions
// to drawable pixels on the way. Poll handles one event at a time and hands window requests back
// in its result; for touches it asks FingerId for a small stable number. The finger map, the heap
// of freed numbers and the next unused number live on between polls, since a touch usually spans
// several. Text events reach the loop once SetTextInput has turned text entry on.
std::int64_t SdlInput::FingerId(std::int64_t sdlFinger, bool lift) {
    std::int64_t id = 0;
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) {
        id = it->second;
    } else {
        // The lowest number no finger holds, as phones number touches.
        if (freeIds_.empty()) {
            // Reached only when no number is free, so the held and the freed numbers together are
            // exactly 0 to nextId_ - 1.
            id = nextId_++;
        } else {
            // std::greater makes this a min-heap, and pop_heap moves its smallest number to the
            // back. With fingers 0, 1 and 2 down, lifting 2 and then 0 leaves 0 and 2 free, and
            // the next finger gets 0.
            std::pop_heap(freeIds_.begin(), freeIds_.end(), std::greater<>());
            id = freeIds_.back();
            freeIds_.pop_back();
        }
        fingers_[sdlFinger] = id;
    }
    // The number is freed but still returned, so the PointerUp carries the same pointer as its
    // PointerDown. A lift for a finger not in the map takes a number and gives it back at once.
    if (lift) {
        fingers_.erase(sdlFinger);
        freeIds_.push_back(id);
        std::push_heap(freeIds_.begin(), freeIds_.end(), std::greater<>());
    }
    return id;
}

SdlInput::WindowRequests SdlInput::Poll(InputQueue& queue, Vec2 ratio, Vec2 screen) {
    using Kind = InputEvent::Kind;
    // The flags add up over the whole loop: a quit request does not stop the remaining events from
    // being queued.
    WindowRequests requests;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        InputEvent ev;
        switch (e.type) {
        case SDL_QUIT:
            requests.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                requests.quit = true;
                break;
            // Another window, a hidden page or a minimised game: the player
            // has gone (in a browser SDL reports a hidden page so).
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
                ev.kind = Kind::FocusLost;
                queue.Push(ev);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                ev.kind = Kind::FocusGained;
                queue.Push(ev);
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key gives one KeyDown, not a stream of them.
            if (e.key.repeat) {
                break;
            }
            const SDL_Keycode sym = e.key.keysym.sym;
            // There is no break here, so F11 is also queued as an ordinary key.
            if (sym == SDLK_F11 && e.type == SDL_KEYDOWN) {
                requests.toggleFullscreen = true;
            }
            // The phone's back key is Escape to the game.
            ev.text = sym == SDLK_AC_BACK ? "Escape" : SDL_GetKeyName(sym);
            // SDL gives an empty name for a key it has no name for.
            if (ev.text.empty()) {
                break;
            }
            ev.kind = e.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
            queue.Push(ev);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            ev.kind = Kind::PointerMove;
            ev.pointer = Input::kMouse;
            // With a ratio of 2, a mouse at x 100 in the window lands on pixel 200.
            ev.position = {static_cast<float>(e.motion.x) * ratio.x,
                           static_cast<float>(e.motion.y) * ratio.y};
            queue.Push(ev);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                break;
            }
            ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp;
            ev.pointer = Input::kMouse;
            ev.position = {static_cast<float>(e.button.x) * ratio.x,
                           static_cast<float>(e.button.y) * ratio.y};
            queue.Push(ev);
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            ev.kind = Kind::Wheel;
            ev.pointer = Input::kMouse;
            // For the wheel, position holds the scroll amount, not a place. SDL negates the amount
            // when the direction is flipped, so negating it again gives both settings the same
            // sign.
            ev.position = {0.0f, e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY
                                                                             : e.wheel.preciseY};
            queue.Push(ev);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            ev.kind = e.type == SDL_FINGERDOWN ? Kind::PointerDown
                      : e.type == SDL_FINGERUP ? Kind::PointerUp
                                               : Kind::PointerMove;
            ev.pointer =
                FingerId(static_cast<std::int64_t>(e.tfinger.fingerId), e.type == SDL_FINGERUP);
            // Finger positions are fractions of the window: 0.5 across a 1080-pixel screen is 540.
            ev.position = {e.tfinger.x * screen.x, e.tfinger.y * screen.y};
            queue.Push(ev);
            break;
        case SDL_TEXTINPUT:
            ev.kind = Kind::Text;
            ev.text = e.text.text;
            queue.Push(ev);
            break;
        case SDL_TEXTEDITING:
            ev.kind = Kind::Composition;
            ev.text = e.edit.text;
            queue.Push(ev);
            break;
        default:
            break;
        }
    }
    return requests;
}

void SdlInput::SetTextInput(bool on) {
    // The flag starts false, so turning text input off before it was ever on does nothing.
    if (on == textInputOn_) {
        return;
    }
    textInputOn_ = on;
    on ? TextEntry::Start() : TextEntry::Stop();
}

} // namespace platform
