/*
 * Turns SDL events into queued InputEvent values and converts such values to and from one-line
 * text. Events enter through handle, directly or from pollEvents, which passes keys to handleKey
 * and window changes to handleWindow; takeEvents then empties the queue. Flags kept between events
 * decide what is queued: pressed_ pairs presses with releases, textInput_ changes what keys mean,
 * and minimized_ and hadFocus_ filter window notices.
 */
#include "engine/backend/SdlInput.h"

#include <SDL.h>

#include <cstdio>
#include <sstream>

namespace engine {

namespace {

struct KindName {
    InputEvent::Kind kind;
    const char* name;
};

// Read by both toText and fromText, so changing a name makes lines recorded with the old one
// unreadable. A kind without an entry would be written as "quit".
constexpr KindName kKindNames[] = {
    {InputEvent::Kind::TouchBegan, "touch-began"},
    {InputEvent::Kind::TouchMoved, "touch-moved"},
    {InputEvent::Kind::TouchEnded, "touch-ended"},
    {InputEvent::Kind::Back, "back"},
    {InputEvent::Kind::Menu, "menu"},
    {InputEvent::Kind::Turn, "turn"},
    {InputEvent::Kind::PowerKeyLongPress, "power-key-long-press"},
    {InputEvent::Kind::EnterBackground, "enter-background"},
    {InputEvent::Kind::EnterForeground, "enter-foreground"},
    {InputEvent::Kind::BecameActive, "became-active"},
    {InputEvent::Kind::Text, "text"},
    {InputEvent::Kind::DeleteBackward, "delete-backward"},
    {InputEvent::Kind::Return, "return"},
    {InputEvent::Kind::ToggleOverlay, "toggle-overlay"},
    {InputEvent::Kind::Quit, "quit"},
};

bool isTouch(InputEvent::Kind kind) {
    return kind == InputEvent::Kind::TouchBegan || kind == InputEvent::Kind::TouchMoved ||
           kind == InputEvent::Kind::TouchEnded;
}

// Percent-escapes everything but printable ASCII other than '%' and space, so text fits a line.
std::string escapeText(const std::string& text) {
    std::string escaped;
    // The unsigned type keeps bytes above 127 positive; a negative one would print as more than
    // two hex digits. The two UTF-8 bytes of an accented e become %C3%A9.
    for (unsigned char c : text) {
        if (c > 32 && c < 127 && c != '%') {
            escaped += char(c);
        } else {
            // Room for '%', two digits and the terminator.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            escaped += code;
        }
    }
    return escaped;
}

// Undoes escapeText byte by byte. A '%' without two hex digits after it voids the whole text:
// "%41b" gives "Ab", while "a%4" gives null.
std::optional<std::string> unescapeText(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            return std::nullopt;
        }
        plain += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return plain;
}

} // namespace

std::string InputEvent::toText() const {
    std::string name = "quit";
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) {
            name = entry.name;
        }
    }
    if (isTouch(kind)) {
        char coordinates[64];
        // Two decimals are kept, so 320.456 is written as 320.46 and a replayed point can differ
        // slightly from the live one.
        std::snprintf(coordinates, sizeof coordinates, " %.2f %.2f", point.x, point.y);
        return name + coordinates;
    }
    if (kind == Kind::Text) {
        return name + " " + escapeText(text);
    }
    return name;
}

// Finds the kind by its name, then reads only what that kind carries: two numbers for a touch, one
// escaped word for text. Anything left over refuses the line, so "back 1" gives null.
std::optional<InputEvent> InputEvent::fromText(const std::string& line) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    for (const KindName& entry : kKindNames) {
        if (name != entry.name) {
            continue;
        }
        InputEvent event;
        event.kind = entry.kind;
        if (isTouch(entry.kind)) {
            if (!(in >> event.point.x >> event.point.y)) {
                return std::nullopt;
            }
        } else if (entry.kind == Kind::Text) {
            std::string escaped;
            // Reading stops at white space, which is enough because escapeText leaves none in its
            // result.
            if (!(in >> escaped)) {
                return std::nullopt;
            }
            std::optional<std::string> text = unescapeText(escaped);
            if (!text) {
                return std::nullopt;
            }
            event.text = *text;
        }
        std::string rest;
        if (in >> rest) {
            return std::nullopt;
        }
        return event;
    }
    return std::nullopt;
}

void SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // A second press without a release between is ignored, so each TouchBegan queued here is
        // followed by a TouchEnded before the next.
        if (event.button.button == SDL_BUTTON_LEFT && !pressed_) {
            pressed_ = true;
            // Window pixels become frame pixels: at a scale of 2, x = 641 gives 320.5.
            push({InputEvent::Kind::TouchBegan, {event.button.x / scaleX_, event.button.y / scaleY_}, {}});
        }
        break;
    case SDL_MOUSEMOTION:
        if (pressed_) {
            push({InputEvent::Kind::TouchMoved, {event.motion.x / scaleX_, event.motion.y / scaleY_}, {}});
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
            pressed_ = false;
            push({InputEvent::Kind::TouchEnded, {event.button.x / scaleX_, event.button.y / scaleY_}, {}});
        }
        break;
    case SDL_KEYDOWN:
        handleKey(event.key.keysym.sym, event.key.repeat != 0);
        break;
    case SDL_TEXTINPUT:
        // Without an edit box the typed characters are dropped, so a shortcut letter does not also
        // arrive as text.
        if (textInput_) {
            push({InputEvent::Kind::Text, {}, event.text.text});
        }
        break;
    case SDL_WINDOWEVENT:
        handleWindow(event.window.event);
        break;
    case SDL_QUIT:
        push({InputEvent::Kind::Quit, {}, {}});
        break;
    default:
        break;
    }
}

void SdlInput::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(event);
    }
}

// Key repeats are dropped so that a held key acts once; the exception is Backspace during typing,
// which goes on deleting.
void SdlInput::handleKey(int keycode, bool repeat) {
    switch (keycode) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        if (!repeat)
            push({InputEvent::Kind::Back, {}, {}});
        break;
    case SDLK_BACKSPACE:
        if (textInput_) {
            push({InputEvent::Kind::DeleteBackward, {}, {}});
        } else if (!repeat) {
            push({InputEvent::Kind::Back, {}, {}});
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (textInput_ && !repeat)
            push({InputEvent::Kind::Return, {}, {}});
        break;
    case SDLK_F1:
    case SDLK_MENU:
        if (!repeat)
            push({InputEvent::Kind::Menu, {}, {}});
        break;
    case SDLK_F2:
        if (!repeat)
            push({InputEvent::Kind::ToggleOverlay, {}, {}});
        break;
    case SDLK_r:
        // While text is typed, the letter arrives through SDL_TEXTINPUT instead.
        if (!textInput_ && !repeat)
            push({InputEvent::Kind::Turn, {}, {}});
        break;
    case SDLK_p:
        if (!textInput_ && !repeat)
            push({InputEvent::Kind::PowerKeyLongPress, {}, {}});
        break;
    default:
        break;
    }
}

void SdlInput::handleWindow(int windowEvent) {
    switch (windowEvent) {
    case SDL_WINDOWEVENT_MINIMIZED:
        // The flag pairs the two notices: a repeated minimise adds nothing, and a window shown or
        // restored without having been minimised queues no EnterForeground.
        if (!minimized_) {
            minimized_ = true;
            push({InputEvent::Kind::EnterBackground, {}, {}});
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        if (minimized_) {
            minimized_ = false;
            push({InputEvent::Kind::EnterForeground, {}, {}});
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The first focus is the launch, not a return.
        if (hadFocus_ && !minimized_) {
            push({InputEvent::Kind::BecameActive, {}, {}});
        }
        hadFocus_ = true;
        break;
    default:
        break;
    }
}

std::vector<InputEvent> SdlInput::takeEvents() {
    std::vector<InputEvent> events;
    // Swapping hands over the whole queue without copying events and leaves an empty one behind.
    events.swap(queue_);
    return events;
}

} // namespace engine
