#pragma once
// Hands one device input to the game: touches to the touch dispatcher, the back and menu keys to
// the keypad, lifecycle inputs to the application's entry points, typed text to the edit box
// being edited. Turning the phone is the caller's (it owns the surface).

#include "engine/backend/SdlInput.h"

#include <functional>

namespace tk::desktop {

void deliverInput(const engine::InputEvent& event, const std::function<void()>& turnThePhone);

} // namespace tk::desktop
