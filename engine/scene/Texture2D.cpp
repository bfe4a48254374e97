/*
 * Builds textures of a given pixel size, answering null for a negative side; zero sizes and absent
 * backend data are accepted.
 */
#include "engine/scene/Texture2D.h"

namespace engine {

RefPtr<Texture2D> Texture2D::create(std::string name, int pixelsWide, int pixelsHigh,
                                    std::shared_ptr<TextureData> data) {
    if (pixelsWide < 0 || pixelsHigh < 0) {
        return {};
    }
    return RefPtr<Texture2D>(new Texture2D(std::move(name), pixelsWide, pixelsHigh, std::move(data)));
}

} // namespace engine
