/*
 * Cuts a texture region into up to nine child sprites and stretches them to fill the node's
 * content size. The create functions end in initWithFrame() or, without an image, in
 * initPlaceholder(). buildSlices() cuts the children from the frame, the original size and the
 * insets; layoutSlices() then only moves, scales, shows and hides them. New insets therefore need
 * both steps in that order, while a new content size needs just the second.
 */
#include "engine/scene/Scale9Sprite.h"

#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

#include <algorithm>
#include <set>

namespace engine {

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    RefPtr<Scale9Sprite> sprite(new Scale9Sprite());
    sprite->init();
    RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        sprite->initPlaceholder();
        return sprite;
    }
    sprite->initWithFrame(SpriteFrame::create(texture, Rect(0, 0, texture->getContentSize().width,
                                                            texture->getContentSize().height)),
                          capInsets);
    return sprite;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    static std::set<std::string> reported;
    // insert().second is true only for a name not seen before, so each missing frame is logged
    // once.
    if (!frame && reported.insert(name).second) {
        logf("engine", "sprite frame '%s' not found; drawing a placeholder", name.c_str());
    }
    return createWithSpriteFrame(frame, capInsets);
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame, const Rect& capInsets) {
    RefPtr<Scale9Sprite> sprite(new Scale9Sprite());
    sprite->init();
    // A frame without a texture counts as missing too, as there would be nothing to cut.
    if (!frame || !frame->getTexture()) {
        sprite->initPlaceholder();
    } else {
        sprite->initWithFrame(std::move(frame), capInsets);
    }
    return sprite;
}

// One sprite in the centre slot stands for the whole image. Its anchor moves to the lower left
// because layoutSlices() places it at (0, 0).
void Scale9Sprite::initPlaceholder() {
    placeholder_ = true;
    slices_[4] = Sprite::create(""); // the engine's placeholder sprite
    slices_[4]->setAnchorPoint({0, 0});
    addChild(slices_[4]);
    originalSize_ = slices_[4]->getContentSize();
    Node::setContentSize(originalSize_);
    layoutSlices();
}

bool Scale9Sprite::initWithFrame(RefPtr<SpriteFrame> frame, const Rect& capInsets) {
    frame_ = std::move(frame);
    // A trimmed frame is sliced as the part that was kept.
    originalSize_ = frame_->getRect().size;
    capInsets_ = capInsets;
    buildSlices();
    // The base class setter is called directly, so the layout runs once from the next line and not
    // a second time through the override.
    Node::setContentSize(originalSize_);
    layoutSlices();
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // Without a frame there is nothing to cut, so the insets are only stored, unclamped.
    if (placeholder_ || !frame_) {
        capInsets_ = capInsets;
        return;
    }
    capInsets_ = capInsets;
    buildSlices();
    layoutSlices();
}

void Scale9Sprite::buildSlices() {
    for (RefPtr<Sprite>& slice : slices_) {
        // Old slices are detached first, or they would stay on as children beside the new ones.
        if (slice) {
            slice->removeFromParent();
            slice = nullptr;
        }
    }
    float width = originalSize_.width;
    float height = originalSize_.height;
    Rect centre = capInsets_;
    // A centre that is empty in either direction selects the thirds: an image of 90 x 60 gets the
    // centre (30, 20, 30, 20).
    if (centre.size.width <= 0 || centre.size.height <= 0) {
        centre = Rect(width / 3, height / 3, width / 3, height / 3);
    }
    // Keep the centre inside the image.
    float left = std::clamp(centre.origin.x, 0.0f, width);
    float top = std::clamp(centre.origin.y, 0.0f, height);
    // The size is limited to what the origin leaves, so the three parts always add up to the
    // image. In a width of 90, an origin of 80 with a centre width of 30 ends as 80, 10 and 0.
    float centreWidth = std::clamp(centre.size.width, 0.0f, width - left);
    float centreHeight = std::clamp(centre.size.height, 0.0f, height - top);
    // The clamped rectangle replaces the requested one, because layoutSlices() derives the border
    // sizes from it and must agree with the cut made here.
    capInsets_ = Rect(left, top, centreWidth, centreHeight);
    const float xs[3] = {0, left, left + centreWidth};
    const float ws[3] = {left, centreWidth, width - left - centreWidth};
    const float ys[3] = {0, top, top + centreHeight};
    const float hs[3] = {top, centreHeight, height - top - centreHeight};
    const Rect& region = frame_->getRect();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A part with no width or height gets no sprite; its slot stays null and
            // layoutSlices() skips it.
            if (ws[column] <= 0 || hs[row] <= 0) {
                continue;
            }
            // In a rotated frame the rows run from right to left in the sheet: with a height of 60
            // and rows of 20, the top row starts 40 pixels into the region. The piece keeps its
            // unrotated width and height, since Sprite swaps the axes itself when it draws.
            Rect piece;
            if (!frame_->isRotated()) {
                piece = Rect(region.origin.x + xs[column], region.origin.y + ys[row], ws[column], hs[row]);
            } else {
                // Turned 90 degrees clockwise in the atlas: image x runs down, image y runs left.
                piece = Rect(region.origin.x + height - ys[row] - hs[row], region.origin.y + xs[column],
                             ws[column], hs[row]);
            }
            RefPtr<Sprite> slice =
                Sprite::createWithTexture(frame_->getTexture(), piece, frame_->isRotated());
            slice->setAnchorPoint({0, 0});
            addChild(slice);
            slices_[row * 3 + column] = slice;
        }
    }
}

// Negative sizes become 0, which keeps the slices from getting negative scales and being mirrored.
void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(Size(std::max(0.0f, size.width), std::max(0.0f, size.height)));
    layoutSlices();
}

void Scale9Sprite::layoutSlices() {
    const Size& size = getContentSize();
    if (placeholder_) {
        if (slices_[4] && originalSize_.width > 0 && originalSize_.height > 0) {
            slices_[4]->setPosition(0, 0);
            slices_[4]->setScaleX(size.width / originalSize_.width);
            slices_[4]->setScaleY(size.height / originalSize_.height);
        }
        return;
    }
    float left = capInsets_.origin.x;
    float right = originalSize_.width - capInsets_.getMaxX();
    float top = capInsets_.origin.y;
    float bottom = originalSize_.height - capInsets_.getMaxY();
    // Corners shrink together when the size cannot hold them.
    float horizontalShare = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1;
    // Width and height shrink independently. Borders of 30 and 30 in a width of 40 get the share
    // 40 / 60, so they become 20 each and the middle column is 0 wide.
    float verticalShare = top + bottom > size.height && top + bottom > 0 ? size.height / (top + bottom) : 1;
    left *= horizontalShare;
    right *= horizontalShare;
    top *= verticalShare;
    bottom *= verticalShare;
    const float widths[3] = {left, std::max(0.0f, size.width - left - right), right};
    const float heights[3] = {top, std::max(0.0f, size.height - top - bottom), bottom};
    // Node space has y up: the top row sits highest.
    const float xs[3] = {0, left, left + widths[1]};
    // With a height of 100, a top of 20 and a bottom of 30, the rows start at 80, 30 and 0.
    const float ys[3] = {size.height - top, bottom, 0};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Sprite* slice = slices_[row * 3 + column];
            if (!slice) {
                continue;
            }
            const Size& own = slice->getContentSize();
            slice->setPosition(xs[column], ys[row]);
            // The scale is the wanted size over the cut size: a centre cut 30 wide and laid out
            // 120 wide gets 4, and a corner that did not shrink gets 1.
            slice->setScaleX(own.width > 0 ? widths[column] / own.width : 0);
            slice->setScaleY(own.height > 0 ? heights[row] / own.height : 0);
            // Slices squeezed to nothing are hidden but kept, so a later, larger size can show
            // them again.
            slice->setVisible(widths[column] > 0 && heights[row] > 0);
        }
    }
}

} // namespace engine
