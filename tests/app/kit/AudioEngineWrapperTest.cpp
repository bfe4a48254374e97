/*
 * Tests the audio wrapper against a recording backend: the music and effects switches, volume
 * scaling, stored settings and looping. Tests drive the wrapper and then compare what it reports
 * with what reached the recorder or the user defaults. The fixture gives each test its own folder,
 * recorder and newly started wrapper, so settings stored by one test do not reach the next.
 */
#include "app/kit/AudioEngineWrapper.h"

#include "engine/runtime/Audio.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class AudioEngineWrapperTest : public ::testing::Test {
protected:
    // The folder is named after the test and emptied first, which removes leftovers of an
    // interrupted run. The path and the recorder are set before the wrapper is reset, so the next
    // sharedEngine() call starts with both in place.
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("tk-audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        engine::FileUtils::getInstance()->setWritablePath(folder_.string() + "/");
        engine::UserDefault::destroyInstance();
        recorder_ = std::make_shared<engine::RecordingAudio>();
        engine::setAudio(recorder_);
        AudioEngineWrapper::resetForTesting();
    }
    // The wrapper and the user defaults are dropped before their folder is deleted.
    void TearDown() override {
        AudioEngineWrapper::resetForTesting();
        engine::UserDefault::destroyInstance();
        engine::setAudio(nullptr);
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    std::shared_ptr<engine::RecordingAudio> recorder_;
};

TEST_F(AudioEngineWrapperTest, FreshInstallPlaysAtFullVolumeAndSwitchingOnWritesNothing) {
    auto* sound = AudioEngineWrapper::sharedEngine();
    EXPECT_TRUE(sound->isPlayBgm());
    EXPECT_TRUE(sound->isPlaySe());
    EXPECT_FLOAT_EQ(recorder_->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(recorder_->getEffectsVolume(), 1.0f);

    sound->setBgmOn();
    sound->setSeOn();
    // Switching on what is already on must leave no key behind, so the defaults stay in force.
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("volumeBgm"));
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("volumeSe"));
}

TEST_F(AudioEngineWrapperTest, MusicOffSilencesEveryVolumeAndReportsNoMusic) {
    auto* sound = AudioEngineWrapper::sharedEngine();
    sound->playBackgroundMusic("BGM_Main.mp3", false);
    sound->setBgmOff();
    sound->setBackgroundMusicVolume(0.2f);

    EXPECT_FLOAT_EQ(recorder_->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(sound->getBackgroundMusicVolume(), 0.0f);
    // Off means silent, not stopped: the backend goes on playing at volume 0 while the wrapper
    // reports no music.
    EXPECT_TRUE(recorder_->isBackgroundMusicPlaying());
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineWrapperTest, VolumesAreScaledByTheMastersAndReadBackUnscaled) {
    auto* sound = AudioEngineWrapper::sharedEngine();
    sound->setBackgroundMusicVolume(0.1f);
    sound->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(sound->getBackgroundMusicVolume(), 0.1f);
    // The effects master is 1 on a fresh start, so 0.5 reaches the recorder as 0.5 x 1 = 0.5.
    EXPECT_FLOAT_EQ(recorder_->getEffectsVolume(), 0.5f);

    sound->setSeOff();
    EXPECT_FLOAT_EQ(recorder_->getEffectsVolume(), 0.0f);
    // Reading back gives 0 as well while the switch is off, although 0.5 was set before.
    EXPECT_FLOAT_EQ(sound->getEffectsVolume(), 0.0f);
}

TEST_F(AudioEngineWrapperTest, SwitchesAreStoredAndReadBackAtTheNextStart) {
    AudioEngineWrapper::sharedEngine()->setPlayBgm(false);
    AudioEngineWrapper::sharedEngine()->setPlaySe(false);
    // The switch is flushed at once: a new process sees it.
    engine::UserDefault::destroyInstance();
    AudioEngineWrapper::resetForTesting();
    // Raised to 1 by hand, so that the 0 expected below must come from the newly started wrapper
    // and not from the earlier switch.
    recorder_->setBackgroundMusicVolume(1.0f);

    auto* sound = AudioEngineWrapper::sharedEngine();
    EXPECT_FALSE(sound->isPlayBgm());
    EXPECT_FALSE(sound->isPlaySe());
    EXPECT_FLOAT_EQ(recorder_->getBackgroundMusicVolume(), 0.0f);
    // The fallback passed is 1, so reading 0 shows that the key was really stored.
    EXPECT_FLOAT_EQ(engine::UserDefault::getInstance()->getFloatForKey("volumeSe", 1.0f), 0.0f);
}

TEST_F(AudioEngineWrapperTest, MusicAlwaysLoops) {
    // Asks for no loop on purpose; the recorded call must still have it set.
    AudioEngineWrapper::sharedEngine()->playBackgroundMusic("BGM_Puzzle.mp3", false);
    const auto& calls = recorder_->calls();
    auto played = std::find_if(calls.begin(), calls.end(),
                               [](const auto& call) { return call.operation == "playBackgroundMusic"; });
    // An assertion rather than an expectation, because the lines below dereference the iterator.
    ASSERT_NE(played, calls.end());
    EXPECT_EQ(played->file, "BGM_Puzzle.mp3");
    EXPECT_TRUE(played->loop);
}

} // namespace
