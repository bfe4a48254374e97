/*
 * Splits the work between a class that manages ready-made nodes and a subclass that only makes
 * those nodes from names. The factories build the item, call init() and then initWithImages(),
 * which fills the slots through the public setters. After that, pictures may be exchanged at any
 * time, and the three state overrides choose among whatever the slots hold at that moment.
 */
#pragma once
// Items drawn with pictures: the normal picture, the one shown while pressed (the normal one when
// there is none) and the one shown while disabled (likewise). The item's size is the normal
// picture's. MenuItemImage makes the pictures from image files or sprite frames.

#include "engine/ui/MenuItem.h"

#include <string>

namespace engine {

class MenuItemSprite : public MenuItem {
public:
    // Any of the pictures may be null. This overload has no default callback, so a call with three
    // arguments goes to the one below, where the third argument is the callback.
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected, RefPtr<Node> disabled,
                                         MenuCallback callback);
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected,
                                         MenuCallback callback = {}) {
        return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
    }

    // Expects init() to have run, as the factories do, and returns true in every case.
    bool initWithImages(RefPtr<Node> normal, RefPtr<Node> selected, RefPtr<Node> disabled,
                        MenuCallback callback);

    // Null takes the current picture away. A new normal picture also resizes the item, which the
    // other two setters do not do.
    void setNormalImage(RefPtr<Node> image);
    void setSelectedImage(RefPtr<Node> image);
    void setDisabledImage(RefPtr<Node> image);
    // The getters lend a plain pointer, null for an empty slot; the item keeps its own reference.
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    // Must run after any change to the slots or to the enabled and pressed flags, since nothing
    // else updates which picture is visible.
    void updateImagesVisibility();

private:
    // Takes the slot by reference so that one routine serves all three members; it swaps the child
    // node together with the slot.
    void replaceImage(RefPtr<Node>& slot, RefPtr<Node> image, int zOrder);

    RefPtr<Node> normal_;
    RefPtr<Node> selected_;
    RefPtr<Node> disabled_;
};

class MenuItemImage : public MenuItemSprite {
public:
    static RefPtr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                        const std::string& disabledFile, MenuCallback callback);
    static RefPtr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                        MenuCallback callback = {}) {
        return create(normalFile, selectedFile, "", std::move(callback));
    }
    // The same with sprite-frame names of the SpriteFrameCache.
    static RefPtr<MenuItemImage> createWithFrameNames(const std::string& normalFrame,
                                                      const std::string& selectedFrame,
                                                      const std::string& disabledFrame,
                                                      MenuCallback callback);
    static RefPtr<MenuItemImage> createWithFrameNames(const std::string& normalFrame,
                                                      const std::string& selectedFrame,
                                                      MenuCallback callback = {}) {
        return createWithFrameNames(normalFrame, selectedFrame, "", std::move(callback));
    }

    // Each of these makes a new sprite on every call, so the slot's former node is removed even
    // when the frame name is the same.
    void setNormalSpriteFrame(const std::string& frameName);
    void setSelectedSpriteFrame(const std::string& frameName);
    void setDisabledSpriteFrame(const std::string& frameName);
};

} // namespace engine
