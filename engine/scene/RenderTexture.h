#pragma once
// An image that nodes are drawn into. It owns a texture of w x h pixels (with its pixel buffer) and
// shows it through a sprite child centred on the node. Between begin() and end() the Director's
// renderer draws into the texture; nodes are drawn with drawNode(node), which places them by their
// own position as if the texture's lower left corner were their parent's origin. clear() fills the
// pixels at once in every mode; what nodes draw lands only with a renderer that draws for real.

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <string>

namespace engine {

class ImagePixels;

class RenderTexture : public Node {
public:
    static RefPtr<RenderTexture> create(int width, int height);

    void begin();
    // Colour channels in 0..1.
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);
    // Draws the node (with its subtree) into the texture; only between begin() and end().
    void drawNode(Node* node);
    // The transform from a child's parent space (the texture, y up) to the texture's pixels.
    Transform targetTransform() const;
    bool isDrawing() const { return drawing_; }

    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const { return texture_.get(); }
    ImagePixels* getPixels() const;

    // Writes the image as PNG into the writable folder (a relative name) or at a full path.
    bool saveToFile(const std::string& name) const;

private:
    RenderTexture() = default;

    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
    bool drawing_ = false;
    bool targetActive_ = false;
};

} // namespace engine
