// Fuzzes the readers of artists' property lists: any bytes either fail to read or give a sprite
// sheet and a particle configuration, the embedded image inflated (or refused) on the way.

#include "engine/formats/ImageHeader.h"
#include "engine/formats/ParticleConfig.h"
#include "engine/formats/PropertyList.h"
#include "engine/formats/SpriteSheet.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::formats::ImageHeader header;
    (void)engine::formats::readImageHeader(data, size, header);
    std::string error;
    engine::RefPtr<engine::Dictionary> root = engine::formats::parsePropertyListDictionary(text, &error);
    if (!root) {
        return 0;
    }
    engine::formats::SpriteSheet sheet;
    (void)engine::formats::readSpriteSheet(*root, sheet, error);
    engine::formats::ParticleConfig config;
    if (engine::formats::readParticleConfig(*root, config, error)) {
        (void)engine::formats::readImageHeader(config.textureImageBytes.data(),
                                               config.textureImageBytes.size(), header);
    }
    return 0;
}
