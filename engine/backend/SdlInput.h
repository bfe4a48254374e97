#pragma once
// The desktop's input: SDL events become the device's inputs, queued in arrival order for the
// program to hand on once per frame (a tap whose press and release land in one frame is still
// two events). The mouse is the single touch; Escape is the back key, as is Backspace unless text
// is being typed; F1 the menu key; R turns the phone; P is a long press of the power key; F2
// switches the debug overlay; minimising and restoring the window are going to background and
// coming to foreground, and regaining the focus afterwards is the became-active notice.
//
// Events are plain values with a one-line text form, so they can be recorded and replayed.

#include "engine/base/Geometry.h"

#include <optional>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

struct InputEvent {
    enum class Kind {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        Back,
        Menu,
        Turn,
        PowerKeyLongPress,
        EnterBackground,
        EnterForeground,
        BecameActive,
        Text,           // typed text (UTF-8) for the focused edit box
        DeleteBackward, // Backspace while text is typed
        Return,         // Enter while text is typed
        ToggleOverlay,
        Quit,
    };

    Kind kind = Kind::Quit;
    Vec2 point;       // touches: frame pixels, origin top left
    std::string text; // Text

    bool operator==(const InputEvent&) const = default;

    // "touch-began 320.5 480", "text caf%C3%A9", "back" ...
    std::string toText() const;
    // Null for a line that is not an event.
    static std::optional<InputEvent> fromText(const std::string& line);
    // Inputs that belong to the program, not the game (never recorded).
    bool isProgramControl() const { return kind == Kind::ToggleOverlay || kind == Kind::Quit; }
};

class SdlInput {
public:
    // Window pixels per frame pixel (the window's scale).
    void setScale(float scale) { setScale(scale, scale); }
    // Across and down apart: a window manager may give the window another shape than asked for,
    // and the frame is stretched over the whole window.
    void setScale(float across, float down) {
        scaleX_ = across > 0 ? across : 1;
        scaleY_ = down > 0 ? down : 1;
    }
    // Whether typed text goes to an edit box (Backspace then deletes, R and P type letters).
    void setTextInputActive(bool active) { textInput_ = active; }
    bool isTextInputActive() const { return textInput_; }

    // Translates one SDL event into queued inputs (none for events the game does not use).
    void handle(const SDL_Event& event);
    // Translates every event the platform has waiting (a window's input) into queued inputs.
    void pollEvents();
    void push(InputEvent event) { queue_.push_back(std::move(event)); }
    // The queued inputs, oldest first; the queue is left empty.
    std::vector<InputEvent> takeEvents();

private:
    void handleKey(int keycode, bool repeat);
    void handleWindow(int windowEvent);

    std::vector<InputEvent> queue_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    bool textInput_ = false;
    bool pressed_ = false;
    bool minimized_ = false;
    bool hadFocus_ = false;
};

} // namespace engine
