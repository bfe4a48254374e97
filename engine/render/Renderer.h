#pragma once
// What nodes draw with. Each node emits textured, tinted quads; the renderer keeps a stack of clip
// rectangles and can redirect drawing into a texture. Every coordinate that reaches the renderer
// is in frame pixels with the origin at the top left corner and y growing downwards (the
// Director's root transform maps design coordinates there).

#include "engine/base/BlendFunc.h"
#include "engine/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class Texture2D;

struct Quad {
    // The corners of the quad in frame pixels, in the order bottom left, bottom right, top left,
    // top right of the source image.
    Vec2 corners[4];
    // Texture coordinates (0..1, origin top left of the image) of the same corners.
    Vec2 texCoords[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    // Tint (multiplied with the texture) and opacity of each corner (gradients differ per corner).
    Color4B colors[4];

    void setColor(const Color4B& color) { colors[0] = colors[1] = colors[2] = colors[3] = color; }
    // The pixel box around the corners.
    Rect bounds() const;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // A frame: everything drawn between these lands in the frame, cleared to the colour first.
    virtual void beginFrame(Color4B clearColor) { (void)clearColor; }
    virtual void endFrame() {}
    virtual void setFrameSize(int pixelsWide, int pixelsHigh) {
        (void)pixelsWide;
        (void)pixelsHigh;
    }

    // Draws a quad; texture null draws a flat coloured quad.
    virtual void drawQuad(const Texture2D* texture, const Quad& quad, BlendFunc blend) = 0;

    // Clip rectangles in frame pixels; a pushed rectangle is intersected with the current one.
    void pushClip(const Rect& pixels);
    void popClip();
    // The current clip, or none when drawing is unclipped.
    const Rect* currentClip() const { return clips_.empty() ? nullptr : &clips_.back(); }
    // True when a pixel rectangle lies wholly outside the current clip (nothing to draw).
    bool isClippedAway(const Rect& pixels) const;

    // Redirects drawing into a texture (made by the backend for render targets) until
    // endRenderTarget; targets nest. Returns false when the backend cannot draw into it.
    virtual bool beginRenderTarget(Texture2D& target, std::optional<Color4B> clearColor) {
        (void)target;
        (void)clearColor;
        return false;
    }
    virtual void endRenderTarget() {}

    // A renderer that draws nothing lets nodes skip building their quads.
    virtual bool drawsNothing() const { return false; }

protected:
    // Called whenever the clip changes; clip null means unclipped.
    virtual void applyClip(const Rect* clip) { (void)clip; }

private:
    std::vector<Rect> clips_;
};

} // namespace engine
