#pragma once
// A nine-slice sprite: the image is cut by its cap insets into corners, edges and a centre; the
// corners keep their size, the edges stretch along one axis and the centre along both, so a panel
// or a name box can take any size without blurring its border. The insets are the centre
// rectangle in image pixels (y down from the image's top); zero insets take the middle third.
// When the size is smaller than the corners, they shrink proportionally. A missing image gives one
// stretched placeholder. Opacity and colour cascade to the slices.

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

#include <string>

namespace engine {

class Scale9Sprite : public Node {
public:
    static RefPtr<Scale9Sprite> create(const std::string& file, const Rect& capInsets = {});
    static RefPtr<Scale9Sprite> createWithSpriteFrameName(const std::string& name,
                                                          const Rect& capInsets = {});
    static RefPtr<Scale9Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame, const Rect& capInsets = {});

    Scale9Sprite();

    // The drawn size (the content size); the slices are laid out again.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    // The image's own size.
    const Size& getOriginalSize() const { return originalSize_; }
    bool isPlaceholder() const { return placeholder_; }

private:
    bool initWithFrame(RefPtr<SpriteFrame> frame, const Rect& capInsets);
    void initPlaceholder();
    void buildSlices();
    void layoutSlices();

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    Size originalSize_;
    bool placeholder_ = false;
    // Row-major from the top left: 0 1 2 / 3 4 5 / 6 7 8.
    RefPtr<Sprite> slices_[9];
};

} // namespace engine
