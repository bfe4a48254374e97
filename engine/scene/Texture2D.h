#pragma once
// An image ready to draw: its pixel size, the file it came from, and the backend's handle to its
// pixels (opaque here; the image loader and the renderers agree on what it holds).

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <memory>
#include <string>

namespace engine {

// What a backend keeps for a texture (pixels in memory, a GPU texture...). Backends derive from it.
class TextureData {
public:
    virtual ~TextureData() = default;
};

class Texture2D : public Ref {
public:
    static RefPtr<Texture2D> create(std::string name, int pixelsWide, int pixelsHigh,
                                    std::shared_ptr<TextureData> data = {});

    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    // The size in design points (one point per pixel).
    Size getContentSize() const { return {static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_)}; }
    // The file the image was read from ("" for textures made in memory).
    const std::string& getName() const { return name_; }

    TextureData* getData() const { return data_.get(); }
    template <typename T> T* getDataAs() const { return dynamic_cast<T*>(data_.get()); }
    void setData(std::shared_ptr<TextureData> data) { data_ = std::move(data); }

    // Smooth (linear) filtering by default; pixel art asks for nearest.
    void setAntiAliasTexParameters() { smooth_ = true; }
    void setAliasTexParameters() { smooth_ = false; }
    bool isSmooth() const { return smooth_; }
    bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }
    void setPremultipliedAlpha(bool premultiplied) { premultipliedAlpha_ = premultiplied; }

private:
    Texture2D(std::string name, int pixelsWide, int pixelsHigh, std::shared_ptr<TextureData> data)
        : name_(std::move(name)), pixelsWide_(pixelsWide), pixelsHigh_(pixelsHigh), data_(std::move(data)) {}

    std::string name_;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    std::shared_ptr<TextureData> data_;
    bool smooth_ = true;
    bool premultipliedAlpha_ = false;
};

} // namespace engine
