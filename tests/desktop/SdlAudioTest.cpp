// The SDL_mixer engine on SDL's dummy sound device, playing the generated pack's sounds.
#include "engine/backend/SdlAudio.h"
#include "engine/runtime/FileUtils.h"
#include "engine/testing/Stage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

// The stage is a member so that it stands for the whole of each test, before any SdlAudio is made
// and until after it is gone.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before a test constructs its SdlAudio, so the dummy driver is in place when the
        // device is opened. It is set again for each test because one of them puts a driver name
        // of its own there.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FileUtils::getInstance()->addSearchPath(TK_GENERATED_ASSETS_DIR);
    }
    testing::Stage stage_;
};

TEST_F(SdlAudioTest, MissingMp3FallsBackToTheSameStem) {
    EXPECT_NE(SdlAudio::resolveSoundFile("SE_GE_1.mp3").find("SE_GE_1.wav"), std::string::npos);
    // With neither the mp3 nor a file of the same stem to be found, the answer is an empty path.
    EXPECT_EQ(SdlAudio::resolveSoundFile("NoSuchSound.mp3"), "");
}

TEST_F(SdlAudioTest, MusicLoopsPausesResumesAndStops) {
    SdlAudio audio;
    ASSERT_FALSE(audio.isSilent());
    EXPECT_FALSE(audio.willPlayBackgroundMusic());
    audio.playBackgroundMusic("BGM_Main.mp3", true);
    EXPECT_TRUE(audio.willPlayBackgroundMusic());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.setBackgroundMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.2f);
    audio.setBackgroundMusicVolume(7);
    // Volumes are clamped to the range up to 1, so 7 reads back as 1.
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    // Stopping differs from pausing: afterwards there is no music left to resume, so
    // willPlayBackgroundMusic turns false too.
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_FALSE(audio.willPlayBackgroundMusic());
}

TEST_F(SdlAudioTest, EffectsHaveTheirOwnHandles) {
    SdlAudio audio;
    ASSERT_FALSE(audio.isSilent());
    unsigned looped = audio.playEffect("SE_PZ_1.mp3", true);
    unsigned once = audio.playEffect("SE_8.mp3");
    // Different handles let one effect be paused or stopped below while the other goes on.
    ASSERT_NE(looped, once);
    EXPECT_TRUE(audio.isEffectPlaying(looped));
    EXPECT_TRUE(audio.isEffectPlaying(once));
    audio.pauseEffect(looped);
    EXPECT_FALSE(audio.isEffectPlaying(looped));
    EXPECT_TRUE(audio.isEffectPlaying(once));
    audio.resumeEffect(looped);
    EXPECT_TRUE(audio.isEffectPlaying(looped));
    audio.stopEffect(looped);
    EXPECT_FALSE(audio.isEffectPlaying(looped));
    // Unloading a sound that plays stops it first.
    audio.unloadEffect("SE_8.mp3");
    EXPECT_FALSE(audio.isEffectPlaying(once));
    // A missing sound still gets a handle and plays nothing.
    unsigned missing = audio.playEffect("NoSuchSound.mp3");
    EXPECT_NE(missing, 0u);
    EXPECT_FALSE(audio.isEffectPlaying(missing));
}

TEST_F(SdlAudioTest, WithoutASoundDeviceEverythingStillAnswers) {
    // SDL knows no driver of this name, so opening the device fails and the engine falls silent.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudio audio;
    EXPECT_TRUE(audio.isSilent());
    audio.playBackgroundMusic("BGM_Main.mp3", true);
    // The silent engine still keeps the state of play, so callers that ask get the same answers as
    // with sound.
    EXPECT_TRUE(audio.willPlayBackgroundMusic());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.5f);
    // Even in silence, playing the same file twice gives two different handles.
    EXPECT_NE(audio.playEffect("SE_8.mp3"), audio.playEffect("SE_8.mp3"));
    audio.stopAllEffects();
    audio.end();
}

} // namespace
} // namespace engine
