/*
 * Checks that RecordingAudio both logs calls and answers queries as a playing engine would. The
 * test installs it with setAudio(), drives it through the AudioEngine interface that audio()
 * returns, then reads the log and state from the recording itself. The engine that was installed
 * before is put back at the end, since it is shared by the whole process.
 */
#include "engine/runtime/Audio.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(RecordingAudio, RecordsCallsAndKeepsTheStateARealEngineReports) {
    auto recording = std::make_shared<RecordingAudio>();
    std::shared_ptr<AudioEngine> previous = setAudio(recording);
    AudioEngine& engine = audio();
    EXPECT_EQ(&engine, recording.get());

    EXPECT_FALSE(engine.willPlayBackgroundMusic());
    engine.playBackgroundMusic("BGM_Main.mp3", true);
    EXPECT_TRUE(engine.isBackgroundMusicPlaying());
    engine.pauseBackgroundMusic();
    EXPECT_FALSE(engine.isBackgroundMusicPlaying());
    EXPECT_TRUE(recording->isMusicPaused());
    engine.resumeBackgroundMusic();
    EXPECT_TRUE(engine.isBackgroundMusicPlaying());
    engine.setBackgroundMusicVolume(1.7f);
    // State is clamped to 1.0, while the log checked further down keeps the requested 1.7.
    EXPECT_EQ(engine.getBackgroundMusicVolume(), 1.0f);
    engine.setEffectsVolume(0.2f);
    EXPECT_FLOAT_EQ(engine.getEffectsVolume(), 0.2f);

    unsigned oneShot = engine.playEffect("SE_GE_1.mp3");
    unsigned looped = engine.playEffect("BG_2_loop.mp3", true);
    // Handles are non-zero and distinct, so one effect can be resumed or stopped by itself.
    EXPECT_NE(oneShot, 0u);
    EXPECT_NE(oneShot, looped);
    EXPECT_TRUE(recording->isEffectPlaying(looped));
    engine.pauseAllEffects();
    EXPECT_FALSE(recording->isEffectPlaying(looped));
    engine.resumeEffect(looped);
    EXPECT_TRUE(recording->isEffectPlaying(looped));
    engine.stopEffect(looped);
    EXPECT_FALSE(recording->isEffectPlaying(looped));
    engine.preloadEffect("SE_8.mp3");
    EXPECT_TRUE(recording->isEffectPreloaded("SE_8.mp3"));
    engine.unloadEffect("SE_8.mp3");
    EXPECT_FALSE(recording->isEffectPreloaded("SE_8.mp3"));

    engine.stopBackgroundMusic(true);
    EXPECT_FALSE(engine.willPlayBackgroundMusic());

    EXPECT_EQ(recording->playedEffects(), (std::vector<std::string>{"SE_GE_1.mp3", "BG_2_loop.mp3"}));
    auto plays = recording->callsOf("playBackgroundMusic");
    // Fatal, because plays[0] is read next.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].file, "BGM_Main.mp3");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(recording->callsOf("setBackgroundMusicVolume").at(0).volume, 1.7f);
    EXPECT_EQ(recording->callsOf("stopEffect").at(0).handle, looped);
    // Queries are logged too: the first entry is the willPlayBackgroundMusic() check made before
    // anything played.
    EXPECT_EQ(recording->calls().front().operation, "willPlayBackgroundMusic");
    recording->clearCalls();
    EXPECT_TRUE(recording->calls().empty());

    // An empty engine restores a silent recording one rather than leaving audio() dangling.
    setAudio(nullptr);
    EXPECT_NE(&audio(), recording.get());
    audio().playEffect("SE_GE_1.mp3");
    // The log was cleared above, so a count of 0 shows that this effect went to the replacement
    // engine.
    EXPECT_EQ(recording->count("playEffect"), 0u);
    setAudio(previous);
}
