/*
 * Offers several ways to build the same button, which all end in the create taking three file
 * names and a handler. The short forms fill in an empty disabled name, and the templates join a
 * target and its member function through makeSelector.
 */
#pragma once
// Buttons that play the tap sound ("SE_GE_1.mp3") when they fire while enabled, from image files.

#include "app/kit/Selector.h"
#include "engine/ui/MenuItemSprite.h"

#include <string>

class MenuItemImageWithTapSE : public engine::MenuItemImage {
public:
    // MenuItemSpriteWithTapSE plays this one too, so a change here reaches both kinds of button.
    static constexpr const char* kTapSound = "SE_GE_1.mp3";

    // An empty disabled file means no disabled picture.
    static engine::RefPtr<MenuItemImageWithTapSE> create(const std::string& normal,
                                                         const std::string& selected,
                                                         const std::string& disabled, SenderHandler handler);
    static engine::RefPtr<MenuItemImageWithTapSE>
    create(const std::string& normal, const std::string& selected, SenderHandler handler = {}) {
        return create(normal, selected, "", std::move(handler));
    }
    // T and Owner are separate because a pointer to an inherited method has the type of the base
    // class declaring it; one shared parameter would fail to deduce.
    template <typename T, typename Owner>
    static engine::RefPtr<MenuItemImageWithTapSE> create(const std::string& normal,
                                                         const std::string& selected, T* target,
                                                         void (Owner::*selector)(engine::Ref*)) {
        return create(normal, selected, "", makeSelector(target, selector));
    }
    template <typename T, typename Owner>
    static engine::RefPtr<MenuItemImageWithTapSE>
    create(const std::string& normal, const std::string& selected, const std::string& disabled, T* target,
           void (Owner::*selector)(engine::Ref*)) {
        return create(normal, selected, disabled, makeSelector(target, selector));
    }

    void activate() override;
};
