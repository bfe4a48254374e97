/*
 * Shows a rectangle of a texture as one quad, tinted by the displayed colour and opacity. Setting
 * up from a file, frame or texture ends in setTextureRect(), which stores the rectangle, sets the
 * content size and works out where the trimmed part sits; draw() later works from that state. The
 * frame offset must be set before that call, because the position is computed from it. A missing
 * image goes through usePlaceholder(), which leaves the texture null, and draw() takes that null
 * as its sign to paint a flat quad.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

#include <mutex>
#include <set>

namespace engine {

namespace {

// A missing frame name is logged once, however many sprites ask for it.
void logMissingFrameOnce(const std::string& name) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    // The lock covers lookup and insertion together, so two threads cannot both report the same
    // name.
    std::lock_guard lock(mutex);
    if (reported.insert(name).second) {
        logf("engine", "sprite frame '%s' not found; drawing a placeholder", name.c_str());
    }
}

// The result of init is not needed: a setup that fails has already turned the sprite into a
// placeholder, so callers get a sprite either way.
template <typename Init> RefPtr<Sprite> make(Init init) {
    RefPtr<Sprite> sprite = makeRef<Sprite>();
    init(*sprite);
    return sprite;
}

} // namespace

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<Sprite> Sprite::create() {
    return make([](Sprite&) {});
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    return make([&](Sprite& sprite) { sprite.initWithFile(file); });
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    return make([&](Sprite& sprite) {
        if (RefPtr<Texture2D> texture = TextureCache::getInstance()->addImage(file)) {
            sprite.initWithTexture(texture, rect, false);
        } else {
            sprite.usePlaceholder();
        }
    });
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    return make([&](Sprite& sprite) { sprite.initWithSpriteFrameName(name); });
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(RefPtr<SpriteFrame> frame) {
    return make([&](Sprite& sprite) { sprite.initWithSpriteFrame(std::move(frame)); });
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture) {
    return make([&](Sprite& sprite) {
        if (texture) {
            // The size is read before the texture is moved on, since the moved pointer would be
            // empty.
            Rect whole{{0, 0}, texture->getContentSize()};
            sprite.initWithTexture(std::move(texture), whole, false);
        } else {
            sprite.usePlaceholder();
        }
    });
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated) {
    return make([&](Sprite& sprite) {
        if (texture) {
            sprite.initWithTexture(std::move(texture), rect, rotated);
        } else {
            sprite.usePlaceholder();
        }
    });
}

bool Sprite::initWithFile(const std::string& file) {
    // An empty name goes straight to the placeholder without asking the cache.
    RefPtr<Texture2D> texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!texture) {
        // The cache has logged the failure (once per name).
        usePlaceholder();
        return false;
    }
    return initWithTexture(texture, {{0, 0}, texture->getContentSize()}, false);
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logMissingFrameOnce(name);
        usePlaceholder();
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        usePlaceholder();
        return false;
    }
    setSpriteFrame(std::move(frame));
    return true;
}

bool Sprite::initWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated) {
    placeholder_ = false;
    frame_ = nullptr;
    // A bare texture is untrimmed, so an offset left over from an earlier frame has to go or it
    // would shift the image.
    frameOffset_ = {};
    texture_ = std::move(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

// Resets the rectangle along with the texture, so the node still has a size to lay out and draw
// when there is no image to measure.
void Sprite::usePlaceholder() {
    placeholder_ = true;
    texture_ = nullptr;
    frame_ = nullptr;
    frameOffset_ = {};
    setTextureRect({{0, 0}, kPlaceholderSize}, false, kPlaceholderSize);
}

void Sprite::setSpriteFrame(RefPtr<SpriteFrame> frame) {
    // A null frame leaves the sprite as it is, unlike initWithSpriteFrame(), which switches to the
    // placeholder.
    if (!frame) {
        return;
    }
    placeholder_ = false;
    texture_ = frame->getTexture();
    frameOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // Stored last because setTextureRect() clears frame_, and because the move empties the pointer
    // that the lines above read.
    frame_ = std::move(frame);
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logMissingFrameOnce(name);
        return;
    }
    setSpriteFrame(RefPtr<SpriteFrame>(frame));
}

// Without a stored frame, each call builds a new one from the current state, so two calls return
// different objects.
RefPtr<SpriteFrame> Sprite::getSpriteFrame() const {
    if (frame_) {
        return frame_;
    }
    return SpriteFrame::create(texture_, rect_, rectRotated_, frameOffset_, getContentSize());
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame) {
        return false;
    }
    if (frame == frame_.get()) {
        return true;
    }
    // Another frame object still matches when it shows the same rectangle of the same texture;
    // rotation, offset and original size are not compared.
    return frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

void Sprite::setTexture(RefPtr<Texture2D> texture) {
    if (!texture) {
        usePlaceholder();
        return;
    }
    // The pointer is copied and not moved, because the size is read through it in the same call
    // and C++ does not fix the order in which arguments are evaluated.
    initWithTexture(texture, {{0, 0}, texture->getContentSize()}, false);
}

void Sprite::setTexture(const std::string& file) {
    initWithFile(file);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    // A stored frame no longer describes the sprite once the rectangle changes, so
    // getSpriteFrame() must not return it.
    frame_ = nullptr;
    // For the position below, an image of 100 x 80 trimmed to 60 x 40 with the offset (5, -10)
    // starts at (20 + 5, 20 - 10), which is (25, 10).
    setContentSize(untrimmedSize);
    // The trimmed rectangle sits centred in the untrimmed box, moved by the frame's offset.
    offsetPosition_ = {(untrimmedSize.width - rect.size.width) / 2 + frameOffset_.x,
                       (untrimmedSize.height - rect.size.height) / 2 + frameOffset_.y};
}

void Sprite::draw(Renderer& renderer, const Transform& transform) {
    std::uint8_t opacity = getDisplayedOpacity();
    if (renderer.drawsNothing() || opacity == 0) {
        return;
    }
    float left = offsetPosition_.x;
    float bottom = offsetPosition_.y;
    // A flip mirrors the trimmed part's place within the whole box: 60 wide at x = 25 in a box of
    // 100, it moves to 100 - 25 - 60 = 15. The image itself is mirrored further down, through the
    // texture coordinates.
    if (flipX_) {
        left = getContentSize().width - offsetPosition_.x - rect_.size.width;
    }
    if (flipY_) {
        bottom = getContentSize().height - offsetPosition_.y - rect_.size.height;
    }
    float right = left + rect_.size.width;
    float top = bottom + rect_.size.height;
    Quad quad;
    // The corners go bottom left, bottom right, top left, top right; uv must keep the same order
    // or the image would be twisted.
    quad.corners[0] = transform.apply({left, bottom});
    quad.corners[1] = transform.apply({right, bottom});
    quad.corners[2] = transform.apply({left, top});
    quad.corners[3] = transform.apply({right, top});
    if (renderer.isClippedAway(quad.bounds())) {
        return;
    }
    const Color3B& color = getDisplayedColor();
    // The placeholder ignores the node's colour and blend mode but still fades with its opacity.
    if (!texture_) {
        quad.setColor({kPlaceholderColor.r, kPlaceholderColor.g, kPlaceholderColor.b, opacity});
        renderer.drawQuad(nullptr, quad, BlendFunc::kAlpha);
        return;
    }
    quad.setColor({color.r, color.g, color.b, opacity});
    // The lower limit of 1 keeps the divisions below from dividing by zero when a texture reports
    // no pixels.
    float width = static_cast<float>(std::max(1, texture_->getPixelsWide()));
    float height = static_cast<float>(std::max(1, texture_->getPixelsHigh()));
    float x = rect_.origin.x;
    float y = rect_.origin.y;
    float w = rect_.size.width;
    float h = rect_.size.height;
    // Texture coordinates of the image's corners: bottom left, bottom right, top left, top right.
    Vec2 uv[4];
    // Texture y runs down, so the bottom corners take y + h. A part at x = 64 and 32 wide in a
    // texture of 256 spans 0.25 to 0.375.
    if (!rectRotated_) {
        uv[0] = {x / width, (y + h) / height};
        uv[1] = {(x + w) / width, (y + h) / height};
        uv[2] = {x / width, y / height};
        uv[3] = {(x + w) / width, y / height};
    } else {
        // Stored turned 90 degrees clockwise: the image's left edge runs along the region's top.
        uv[0] = {x / width, y / height};
        // rect_ holds the unrotated size, so the stored region is h wide and w high: an image of
        // 60 x 40 covers 40 x 60 pixels. Moving right in the image moves down in the sheet, and
        // moving up in the image moves right.
        uv[1] = {x / width, (y + w) / height};
        uv[2] = {(x + h) / width, y / height};
        uv[3] = {(x + h) / width, (y + w) / height};
    }
    // The swaps come after the rotation is resolved, so a flip follows the image's own axes
    // whether or not it is stored turned.
    if (flipX_) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flipY_) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }
    for (int i = 0; i < 4; ++i) {
        quad.texCoords[i] = uv[i];
    }
    renderer.drawQuad(texture_.get(), quad, blend_);
}

} // namespace engine
