/*
 * Declares the node-based button, whose create overloads all lead to the one taking three nodes
 * and a handler. For the zoom, selected() saves the current scale and sets the new one, and
 * unselected() restores what was saved. The two share the private fields below.
 */
#pragma once
// Buttons that play the tap sound ("SE_GE_1.mp3") when they fire while enabled, from nodes. With
// press-zoom on (large buttons), the button grows to the zoom factor while pressed.

#include "app/kit/Selector.h"
#include "engine/ui/MenuItemSprite.h"

class MenuItemSpriteWithTapSE : public engine::MenuItemSprite {
public:
    // A scale to set, not a multiplier on the current one: a button resting at 0.8 goes to 1.1
    // while pressed and then back to 0.8.
    static constexpr float kDefaultZoom = 1.1f;

    static engine::RefPtr<MenuItemSpriteWithTapSE> create(engine::RefPtr<engine::Node> normal,
                                                          engine::RefPtr<engine::Node> selected,
                                                          engine::RefPtr<engine::Node> disabled,
                                                          SenderHandler handler);
    // Passes a null disabled node. The nodes are taken by value and moved along, so no extra
    // references are made on the way.
    static engine::RefPtr<MenuItemSpriteWithTapSE> create(engine::RefPtr<engine::Node> normal,
                                                          engine::RefPtr<engine::Node> selected,
                                                          SenderHandler handler = {}) {
        return create(std::move(normal), std::move(selected), nullptr, std::move(handler));
    }
    template <typename T, typename Owner>
    static engine::RefPtr<MenuItemSpriteWithTapSE> create(engine::RefPtr<engine::Node> normal,
                                                          engine::RefPtr<engine::Node> selected, T* target,
                                                          void (Owner::*selector)(engine::Ref*)) {
        return create(std::move(normal), std::move(selected), nullptr, makeSelector(target, selector));
    }
    template <typename T, typename Owner>
    static engine::RefPtr<MenuItemSpriteWithTapSE>
    create(engine::RefPtr<engine::Node> normal, engine::RefPtr<engine::Node> selected,
           engine::RefPtr<engine::Node> disabled, T* target, void (Owner::*selector)(engine::Ref*)) {
        return create(std::move(normal), std::move(selected), std::move(disabled),
                      makeSelector(target, selector));
    }

    void activate() override;
    void selected() override;
    void unselected() override;

    void setZoomOnTouchDown(bool zoom) { pressZoom_ = zoom; }
    bool isZoomOnTouchDown() const { return pressZoom_; }
    // Read at the moment of the press, so a change during a press shows from the next one.
    void setZoomFactor(float factor) { zoomFactor_ = factor; }
    float getZoomFactor() const { return zoomFactor_; }

private:
    float zoomFactor_ = kDefaultZoom;
    // Holds a saved scale only while zoomed_ is true; at other times the value is not used.
    float scaleAtPress_ = 1.0f;
    bool pressZoom_ = false;
    // True from a press that zoomed until its unselected(), which makes saving and restoring
    // happen in pairs.
    bool zoomed_ = false;
};
