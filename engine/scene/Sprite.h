#pragma once
// A textured rectangle. Its content size is the frame's original (untrimmed) size; a trimmed frame
// is drawn at its offset inside it. The anchor defaults to the centre. A sprite whose image or frame
// is missing is logged once per name and drawn as a flat magenta placeholder.

#include "engine/base/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

#include <string>

namespace engine {

class Sprite : public Node {
public:
    static RefPtr<Sprite> create();
    // An image file through the TextureCache; never empty.
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    // A frame of the SpriteFrameCache; never empty.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);
    static RefPtr<Sprite> createWithSpriteFrame(RefPtr<SpriteFrame> frame);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture);
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture2D> texture, const Rect& rect,
                                            bool rotated = false);

    Sprite();

    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(RefPtr<SpriteFrame> frame);
    bool initWithTexture(RefPtr<Texture2D> texture, const Rect& rect, bool rotated);

    void setSpriteFrame(RefPtr<SpriteFrame> frame);
    // A frame of the SpriteFrameCache; a missing name keeps the current frame and logs once.
    void setSpriteFrame(const std::string& name);
    // The frame currently shown (made on demand for a sprite set up from a texture).
    RefPtr<SpriteFrame> getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Shows the whole texture; the content size follows.
    void setTexture(RefPtr<Texture2D> texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }
    // The part of the texture shown, in texture pixels; the content size follows.
    void setTextureRect(const Rect& rect) {
        frameOffset_ = {};
        setTextureRect(rect, false, rect.size);
    }
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    // True when the image or frame asked for was missing.
    bool isPlaceholder() const { return placeholder_; }

    void draw(Renderer& renderer, const Transform& transform) override;

    // The colour a missing image is drawn in.
    static constexpr Color4B kPlaceholderColor{255, 0, 255, 255};
    // The size of a missing image's placeholder.
    static constexpr Size kPlaceholderSize{64, 64};

protected:
    void usePlaceholder();

    // Where the texture rectangle sits inside the content box (trimmed frames are offset).
    Vec2 offsetPosition_;
    Vec2 frameOffset_;

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    bool flipX_ = false;
    bool flipY_ = false;
    bool placeholder_ = false;
    BlendFunc blend_ = BlendFunc::kAlpha;
    RefPtr<SpriteFrame> frame_;
};

} // namespace engine
