// A particle file names its texture; the name is read beside the file and may not climb out of
// its folder or name a path of its own, whatever lies there.

#include "AssetFixture.h"
#include "engine/scene/ParticleSystem.h"

using namespace engine;
using tktest::AssetTest;

TEST_F(AssetTest, AParticleTextureNameStaysInsideItsFilesFolder) {
    // The image inside the folder is 4 pixels wide and those outside are 6, so the width tells
    // which one was loaded. The outside images really exist, so a null texture below means a
    // refusal and not a missing file.
    writePng("fx/pics/spark.png", 4, 2);
    writePng("outside.png", 6, 2);
    writePng("fx/inner/../../outside2.png", 6, 2);
    const std::string absolute =
        (std::filesystem::temp_directory_path() / "tk_particle_absolute.png").string();
    {
        ImagePixels pixels(6, 2);
        ASSERT_TRUE(savePng(pixels, absolute));
    }
    struct Case {
        std::string name;
        bool loaded;
    };
    const Case kCases[] = {
        {"pics/spark.png", true},          {"../outside.png", false},
        {"pics/../../outside.png", false}, {"inner/../../outside2.png", false},
        {"..\\outside.png", false},        {absolute, false},
        {"C:/outside.png", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case writes the same plist again, so nothing cached from the case before may answer
        // for it. The folders are set again after the reset.
        resetCaches();
        useAssetFolders();
        writeText("fx/spark.plist", "<plist><dict><key>maxParticles</key><integer>5</integer>"
                                    "<key>particleLifespan</key><real>0.5</real>"
                                    "<key>textureFileName</key><string>" +
                                        c.name + "</string></dict></plist>");
        RefPtr<ParticleSystem> system = ParticleSystem::create("fx/spark.plist");
        // A refused texture name costs only the texture; the system itself is still created.
        ASSERT_TRUE(system);
        if (c.loaded) {
            ASSERT_NE(system->getTexture(), nullptr);
            EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);
        } else {
            EXPECT_EQ(system->getTexture(), nullptr) << "a texture from outside the folder was loaded";
        }
    }
    // This image lies directly in the system's temporary directory, so the test removes it itself.
    std::filesystem::remove(absolute);
}
