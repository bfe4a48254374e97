/*
 * Passes one input event on to the engine or the application according to its kind. It keeps
 * nothing between calls: the dispatchers, the application and the focused edit box are looked up
 * for each event, so an event goes to whatever is current when it arrives.
 */
#include "desktop/GameInput.h"

#include "app/GameApplication.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/ui/EditBox.h"

namespace tk::desktop {

void deliverInput(const engine::InputEvent& event, const std::function<void()>& turnThePhone) {
    using Kind = engine::InputEvent::Kind;
    engine::Director* director = engine::Director::getInstance();
    engine::EditBox* box = engine::EditBox::getFocused();
    switch (event.kind) {
    case Kind::TouchBegan:
        // The three touch kinds share the id 0, so a press, its moves and its release go in as one
        // finger.
        director->getTouchDispatcher()->handleTouchBegan(0, event.point);
        break;
    case Kind::TouchMoved:
        director->getTouchDispatcher()->handleTouchMoved(0, event.point);
        break;
    case Kind::TouchEnded:
        director->getTouchDispatcher()->handleTouchEnded(0, event.point);
        break;
    case Kind::Back:
        director->getKeypadDispatcher()->dispatchBackClicked();
        break;
    case Kind::Menu:
        director->getKeypadDispatcher()->dispatchMenuClicked();
        break;
    case Kind::Turn:
        // Calling an empty std::function throws, so a caller that has no surface to turn may pass
        // none.
        if (turnThePhone)
            turnThePhone();
        break;
    case Kind::PowerKeyLongPress:
        GameApplication::notifyPowerKeyLongPress();
        break;
    case Kind::EnterBackground:
        if (auto* application = engine::Application::getInstance())
            application->applicationDidEnterBackground();
        break;
    case Kind::EnterForeground:
        if (auto* application = engine::Application::getInstance())
            application->applicationWillEnterForeground();
        break;
    case Kind::BecameActive:
        // The activity regained its focus: the broadcast, and music may play again.
        GameApplication::notifyApplicationDidBecomeActive();
        GameApplication::resumeBackgroundMusicEntry();
        break;
    case Kind::Text:
        // With no edit box focused the typed text is dropped, not kept for the next box that gains
        // the focus.
        if (box)
            box->insertText(event.text);
        break;
    case Kind::DeleteBackward:
        if (box)
            box->deleteBackward();
        break;
    case Kind::Return:
        if (box)
            box->returnPressed();
        break;
    case Kind::ToggleOverlay:
    case Kind::Quit:
        break;
    }
}

} // namespace tk::desktop
