/*
 * Follows desktop input from SDL events to a text recording and back. SDL mouse, key, text and
 * window events become InputEvents; a recorder writes these to a line-based file, stamped with
 * frame numbers, beside the server's answers, the run's own actions and picture hashes. The reader
 * fills an InputRecording from that text or returns an error message, and a replayer hands the
 * contents back as frames are asked for. A recorder must be finished before its file is read, and
 * a replayer is asked for inputs and actions in rising frame order, since it gives them out once.
 * The last test covers how failed requests compare.
 */
#include "desktop/InputRecording.h"
#include "engine/backend/SdlInput.h"
#include "host/desktop/DesktopHost.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tk::desktop {
namespace {

using Kind = engine::InputEvent::Kind;

// Compares whole events after a trip through toText and fromText, not the text between, so
// position and typed text must survive as well as the kind.
TEST(InputEvent, EveryKindSurvivesItsTextForm) {
    // The fractions .5 and .25 are exact in binary floating point, so the touch can be compared
    // with plain equality. The Text event mixes a two-byte UTF-8 character, a space and a percent
    // sign; the percent matters because the text form uses it to start an escape, so a literal one
    // must not be read as such.
    const engine::InputEvent kEvents[] = {
        {Kind::TouchBegan, {320.5f, 480.25f}, {}},
        {Kind::TouchMoved, {0, 959}, {}},
        {Kind::TouchEnded, {1, 2}, {}},
        {Kind::Back, {}, {}},
        {Kind::Menu, {}, {}},
        {Kind::Turn, {}, {}},
        {Kind::PowerKeyLongPress, {}, {}},
        {Kind::EnterBackground, {}, {}},
        {Kind::EnterForeground, {}, {}},
        {Kind::BecameActive, {}, {}},
        {Kind::Text, {}, "caf\xc3\xa9 50% off"},
        {Kind::DeleteBackward, {}, {}},
        {Kind::Return, {}, {}},
    };
    for (const engine::InputEvent& event : kEvents) {
        std::string line = event.toText();
        // A recording holds one entry a line, so a newline inside an event's text form would split
        // it into two damaged lines.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        auto back = engine::InputEvent::fromText(line);
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(*back, event) << line;
    }
    // Refused in turn: an empty line, a touch with one coordinate, a text event without text, an
    // escape whose digits are not hexadecimal, an unknown word, and a word left over after a kind
    // that takes none.
    for (const char* bad : {"", "touch-began 1", "text", "text %zz", "teleport", "back now"}) {
        EXPECT_FALSE(engine::InputEvent::fromText(bad)) << bad;
    }
}

TEST(SdlInput, TranslatesMouseKeysAndWindowEvents) {
    engine::SdlInput input;
    // Window positions are divided by the scale to give surface positions: at 0.5 a press at (100,
    // 200) becomes a touch at (200, 400).
    input.setScale(0.5f);
    auto send = [&](SDL_Event event) { input.handle(event); };
    // SDL_Event is a union, so it is zeroed before each reuse; otherwise bytes of the previous
    // event would show through in the fields of the next.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 5;
    e.motion.y = 5;
    send(e); // not pressed: no touch
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    send(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 110;
    e.motion.y = 200;
    send(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 120;
    e.button.y = 210;
    send(e);
    // Seven keys give six events: Escape and Backspace both mean Back while no text is being
    // typed, and the letter a means nothing, so it must leave no trace in the queue.
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_F1, SDLK_r, SDLK_p, SDLK_F2, SDLK_a}) {
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        send(e);
    }
    // Four window events give three inputs, because the same focus event is judged by what came
    // before it: ignored at first, BecameActive once the window has been minimized and restored.
    for (Uint8 window : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                         SDL_WINDOWEVENT_FOCUS_GAINED}) {
        e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = window;
        send(e);
    }
    std::vector<engine::InputEvent> expected{
        {Kind::TouchBegan, {200, 400}, {}},
        {Kind::TouchMoved, {220, 400}, {}},
        {Kind::TouchEnded, {240, 420}, {}},
        {Kind::Back, {}, {}},
        {Kind::Back, {}, {}},
        {Kind::Menu, {}, {}},
        {Kind::Turn, {}, {}},
        {Kind::PowerKeyLongPress, {}, {}},
        {Kind::ToggleOverlay, {}, {}},
        // The first focus is the launch; the one after restoring is the became-active notice.
        {Kind::EnterBackground, {}, {}},
        {Kind::EnterForeground, {}, {}},
        {Kind::BecameActive, {}, {}},
    };
    EXPECT_EQ(input.takeEvents(), expected);
    // Taking the events empties the queue, so the checks below see just what was sent after this
    // point.
    EXPECT_TRUE(input.takeEvents().empty());

    // While an edit box takes text, Backspace deletes and letters are text.
    input.setTextInputActive(true);
    // The r key press must yield nothing here: its letter arrives separately as SDL_TEXTINPUT
    // below. If the press counted too, typing an r would also send a Turn.
    for (SDL_Keycode key : {SDLK_BACKSPACE, SDLK_r, SDLK_RETURN}) {
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        send(e);
    }
    e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "r");
    send(e);
    std::vector<engine::InputEvent> typing{
        {Kind::DeleteBackward, {}, {}}, {Kind::Return, {}, {}}, {Kind::Text, {}, "r"}};
    EXPECT_EQ(input.takeEvents(), typing);

    // A window the window manager made wider than asked: the touch lands where the frame shows it.
    input.setScale(0.75f, 0.5f);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 150;
    e.button.y = 100;
    send(e);
    // Across and down have scales of their own: 150 / 0.75 = 200 and 100 / 0.5 = 200.
    EXPECT_EQ(input.takeEvents(), (std::vector<engine::InputEvent>{{Kind::TouchBegan, {200, 200}, {}}}));
}

TEST(InputRecording, RecordsAndReadsBackFrameByFrame) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("tk-record-" + std::to_string(::getpid()) + ".txt"))
            .string();
    {
        // The recorder lives in an inner block, so it is finished and destroyed before the file is
        // opened for reading.
        InputRecorder recorder;
        std::string error;
        InputRecording header;
        header.seed = 1234;
        // The half second shows that the clock keeps its fraction through the text form.
        header.clockSeconds = 1767225600.5;
        header.surfaceHeight = 1136;
        header.board = true;
        header.boardSeed = 7;
        header.boardItems = "n1,r2";
        ASSERT_TRUE(recorder.open(path, header, error)) << error;
        // Two inputs share frame 3; both must come back for that frame, the press before the
        // release.
        recorder.record(3, {Kind::TouchBegan, {10, 20}, {}});
        recorder.record(3, {Kind::TouchEnded, {10, 20}, {}});
        recorder.recordAnswer({4, "user4/login/", {"header=0a1b2c3d", "detail.uid=11223344"}});
        recorder.record(4, {Kind::ToggleOverlay, {}, {}}); // the program's own key is not the game's input
        // Actions are recorded on frames 5, 6, 6 and 8, leaving gaps that the replayer checks
        // below make use of.
        recorder.recordAction({5, "server", "down"});
        recorder.recordAction({6, "sign-in", "aiko"});
        recorder.recordAction({6, "open", "item-select"});
        recorder.recordPicture({7, "0d1f2a3b"});
        recorder.recordAction({8, "ahead", "55"});
        recorder.record(9, {Kind::Text, {}, "hi there"});
        recorder.finish(12);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    InputRecording recording;
    // An empty string means the recording was read; anything else is the error to show.
    ASSERT_EQ(readInputRecording(text.str(), recording), "");
    EXPECT_EQ(recording.seed, 1234);
    EXPECT_DOUBLE_EQ(recording.clockSeconds, 1767225600.5);
    EXPECT_EQ(recording.surfaceHeight, 1136);
    EXPECT_TRUE(recording.board);
    EXPECT_EQ(recording.boardSeed, 7);
    EXPECT_EQ(recording.boardItems, "n1,r2");
    // Four inputs were handed to the recorder and three come back, since ToggleOverlay is left out
    // of the file.
    ASSERT_EQ(recording.inputs.size(), 3u);
    ASSERT_EQ(recording.answers.size(), 1u);
    EXPECT_EQ(recording.answers[0].frame, 4u);
    EXPECT_EQ(recording.answers[0].label, "user4/login/");
    EXPECT_EQ(recording.answers[0].fields,
              (std::vector<std::string>{"header=0a1b2c3d", "detail.uid=11223344"}));

    // What the run did itself comes back by frame, in order; pictures by their frame.
    InputReplayer replayer(recording);
    EXPECT_TRUE(replayer.actionsFor(4).empty());
    // Frame 5 was never asked for, so its action is handed out now, ahead of the two of frame 6.
    // That makes three, in recorded order: server down, sign-in aiko, open item-select.
    const std::vector<RecordedAction> sixth = replayer.actionsFor(6);
    ASSERT_EQ(sixth.size(), 3u);
    EXPECT_EQ(sixth[0].what + " " + sixth[0].argument, "server down");
    EXPECT_EQ(sixth[2].what + " " + sixth[2].argument, "open item-select");
    // What was handed out for frame 6 does not come again; the one action left is "ahead" from
    // frame 8.
    EXPECT_EQ(replayer.actionsFor(20).size(), 1u);
    ASSERT_NE(replayer.pictureAt(7), nullptr);
    EXPECT_EQ(replayer.pictureAt(7)->hash, "0d1f2a3b");
    // Pictures match their exact frame and are not carried over to later ones like actions: frame
    // 6 has none, so the answer is null.
    EXPECT_EQ(replayer.pictureAt(6), nullptr);
    EXPECT_TRUE(replayer.inputsFor(2).empty());
    EXPECT_EQ(replayer.inputsFor(3).size(), 2u);
    EXPECT_FALSE(replayer.isFinished(11));
    // Recorded on frame 9 but first asked for on frame 11: a late caller still gets the input
    // instead of losing it.
    EXPECT_EQ(replayer.inputsFor(11), (std::vector<engine::InputEvent>{{Kind::Text, {}, "hi there"}}));
    // The replay ends on the very frame given to finish(12), not one later.
    EXPECT_TRUE(replayer.isFinished(12));

    // A run of the gallery replays the gallery from its first page.
    {
        InputRecorder recorder;
        std::string error;
        InputRecording header;
        header.gallery = true;
        header.galleryPage = 3;
        ASSERT_TRUE(recorder.open(path, header, error)) << error;
        recorder.finish(5);
    }
    std::ifstream galleryIn(path);
    std::stringstream galleryText;
    galleryText << galleryIn.rdbuf();
    std::filesystem::remove(path);
    // Reads into the recording already filled by the run above, whose board flag was true. The
    // reader must clear old contents, or the check that board is false would fail.
    ASSERT_EQ(readInputRecording(galleryText.str(), recording), "");
    EXPECT_TRUE(recording.gallery);
    EXPECT_EQ(recording.galleryPage, 3);
    EXPECT_FALSE(recording.board);

    // A run of one screen replays that screen, signed in as before (or not at all).
    for (const char* identity : {"aiko", ""}) {
        {
            InputRecorder recorder;
            std::string error;
            InputRecording header;
            header.screen = "item-select";
            // The second pass records an empty identity, which must come back empty and not stop
            // the recording from being read.
            header.identity = identity;
            ASSERT_TRUE(recorder.open(path, header, error)) << error;
            recorder.finish(5);
        }
        std::ifstream screenIn(path);
        std::stringstream screenText;
        screenText << screenIn.rdbuf();
        std::filesystem::remove(path);
        InputRecording screenRecording;
        ASSERT_EQ(readInputRecording(screenText.str(), screenRecording), "");
        EXPECT_EQ(screenRecording.screen, "item-select");
        EXPECT_EQ(screenRecording.identity, identity);
    }
}

TEST(InputRecording, RefusesOtherVersionsAndDamagedLinesClearly) {
    struct Case {
        const char* text;
        const char* errorPart;
    };
    const Case kCases[] = {
        {"tumblekit-input 0\nseed 1\n", "format version 0; this build replays versions 1 to 3 only"},
        {"tumblekit-input 4\n", "format version 4"},
        {"tumblekit-input 2\nanswer 5 a\nanswer 4 b\n", "line 3: answers go back in time"},
        {"tumblekit-input 2\nanswer 5\n", "line 2: an answer needs what was asked"},
        {"tumblekit-input 2\nanswer 5 user4/login/ header\n", "line 2: an answer's field is name=hash"},
        {"", "empty"},
        {"seed 1\n", "not an input recording"},
        {"tumblekit-input 1\ninput 5 back\ninput 4 back\n", "line 3: inputs go back in time"},
        {"tumblekit-input 1\ninput 5 fly\n", "line 2: unknown input"},
        // A frame number followed by blanks alone (a line cut short) is a damaged line too.
        {"tumblekit-input 1\ninput 5   \n", "line 2: unknown input"},
        {"tumblekit-input 1\ninput 5\t\n", "line 2: unknown input"},
        {"tumblekit-input 1\nsurface 10 10\n", "line 2: surface"},
        {"tumblekit-input 1\nweather sunny\n", "unknown line"},
        // Numbers are whole tokens in their range: no sign where none belongs, nothing after.
        {"tumblekit-input 1\nend -1\n", "line 2: end needs a frame number (0 to 1000000000)"},
        {"tumblekit-input 1\nend 12abc\n", "line 2: end needs a frame number"},
        {"tumblekit-input 1\nend 1000000001\n", "line 2: end needs a frame number"},
        {"tumblekit-input 1\ninput -1 back\n", "line 2: an input needs its frame number"},
        {"tumblekit-input 1\ninput +3 back\n", "line 2: an input needs its frame number"},
        {"tumblekit-input 1\nclock 1e300\n", "line 2: clock needs seconds since the epoch"},
        {"tumblekit-input 1\nclock -5\n", "line 2: clock needs seconds"},
        {"tumblekit-input 1\nclock nan\n", "line 2: clock needs seconds"},
        {"tumblekit-input 1\nseed 99999999999999999999\n", "line 2: seed needs a whole number"},
        {"tumblekit-input 1\nsurface 640 960 2\n", "line 2: surface"},
        {"tumblekit-input 1\ninput 9 back\nend 5\n", "an input at frame 9, after its end at frame 5"},
        {"tumblekit-input 3\nserver 5 sideways\n", "line 2: server is \"down\" or \"up\""},
        {"tumblekit-input 3\nopen 5\n", "line 2: open needs its frame and one word after it"},
        {"tumblekit-input 3\nsign-in 5 aiko ben\n", "line 2: sign-in needs its frame and one word"},
        {"tumblekit-input 3\nopen 5 main\nopen 4 title\n", "line 3: the run's actions go back in time"},
        {"tumblekit-input 3\nahead 5 0\n", "line 2: ahead needs seconds"},
        {"tumblekit-input 3\nahead 5 100000\n", "line 2: ahead needs seconds"},
        {"tumblekit-input 3\npicture 5 0D1F2A3B\n", "line 2: a picture needs its frame and its hash"},
        {"tumblekit-input 3\npicture 5 0d1f2a\n", "line 2: a picture needs its frame and its hash"},
        {"tumblekit-input 3\npicture 5 -\npicture 5 -\n", "line 3: pictures go by frame, one a frame"},
    };
    for (const Case& c : kCases) {
        InputRecording recording;
        std::string error = readInputRecording(c.text, recording);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " -> " << error;
    }

    // A damaged line is named, not echoed whole.
    InputRecording recording;
    // 10 << 20 is 10485760, the length the message must report; the line itself does not appear in
    // it.
    std::string huge = "tumblekit-input 1\n" + std::string(10 << 20, 'x') + "\n";
    EXPECT_EQ(readInputRecording(huge, recording),
              "input recording line 2: a line of 10485760 bytes (at most 4096)");
    // At 3008 bytes this line is under the limit of 4096, so it gets as far as the input parser,
    // which quotes the first 40 characters of the unknown input and gives its full length.
    std::string longInput = "tumblekit-input 1\ninput 3 " + std::string(3000, 'y') + "\n";
    std::string error = readInputRecording(longInput, recording);
    EXPECT_EQ(error,
              "input recording line 2: unknown input \"" + std::string(40, 'y') + "...\" (3000 bytes)");

    // The edges are accepted.
    ASSERT_EQ(readInputRecording(
                  "tumblekit-input 1\nclock 10000000000\ninput 1000000000 back\nend 1000000000\n", recording),
              "");
    // An input on the end frame itself is allowed; just a later one is refused, as in the case of
    // frame 9 after an end at frame 5. The highest frame and the highest clock value are both
    // inside their ranges.
    EXPECT_EQ(recording.endFrame, 1000000000u);
    EXPECT_EQ(recording.clockSeconds, 1e10);
}

} // namespace
} // namespace tk::desktop

namespace tk::desktop {
namespace {

TEST(AnswerFields, AFailureComparesByItsWordsNotByHowLongItTook) {
    // Builds the fields of a failed answer from its error text and keeps the first one, a name and
    // value pair.
    auto failed = [](const std::string& error) { return host::desktop::answerFields(false, error, "")[0]; };
    const auto quick = failed("Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server");
    EXPECT_EQ(quick.first, "failed");
    // "after 0 ms" and "after 23 ms" must compare equal, or a replay would report a difference
    // whenever a connection failed a little faster or slower.
    EXPECT_EQ(quick, failed("Failed to connect to 127.0.0.1 port 9 after 23 ms: Couldn't connect to server"));
    // Other numbers are words of their own: another port is another failure.
    EXPECT_NE(quick, failed("Failed to connect to 127.0.0.1 port 8 after 0 ms: Couldn't connect to server"));
    EXPECT_NE(quick, failed("Operation timed out after 30000 milliseconds with 0 bytes received"));
}

} // namespace
} // namespace tk::desktop
