#pragma once
// Input recordings: what a player did, frame by frame, so a run can be played again exactly (a bug
// report is reproduced this way). A text file:
//
//   tumblekit-input 3              format version
//   seed 1234                      the random generator's seed
//   clock 1767225600.000000        the game clock at frame 0 (seconds since the epoch)
//   surface 640 960                the phone's surface size in pixels
//   board 7 n1,r2                  only for a run of the board alone: its seed and items
//   gallery 3                      only for a run of the screen kit's gallery: its first page
//   screen item-select aiko        only for a run of one screen: its name and the identity signed
//                                  in as (none: no sign-in)
//   input 42 touch-began 320.00 480.00   one input: its frame number and the event
//   answer 43 game4/itemList/ header=0d1f.. detail.items=77aa..
//                                  an answer of the host handed to the game: its frame, what was
//                                  asked (a server path, or the host call), and its fields' hashes
//   server 1200 down               the server's address leads nowhere from this frame on ("up":
//                                  back to the server of the run)
//   sign-in 1800 aiko              the run signs in as this identity, as --as does
//   open 1900 item-select          the run opens this screen of the screen table, as --screen does
//   server-clock 1790 300          the development server's clock moves this many seconds ahead
//                                  (its admin path), as the explorer's tour does before each screen
//   ahead 700 55                   the game clock jumps this many seconds ahead before this frame
//                                  (a play's clock then runs out a second a frame: time up at once)
//   picture 900 0d1f2a3b           the frame drawn at this frame number hashes to this (FNV-1a of
//                                  its size and pixels); "-" for one not known yet: a replay that
//                                  records again writes the hash it drew
//   end 3600                       the frame the run stopped at
//
// Replaying needs a format version this build knows (1 has no answer lines: its answers follow the
// rule of a run without a recording; 2 has none of the lines of what the run did nor pictures); any
// other is refused with a message that says which version it has.

#include "engine/backend/SdlInput.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tk::desktop {

inline constexpr int kInputFormatVersion = 3;
inline constexpr int kOldestInputFormatVersion = 1;

struct RecordedInput {
    std::uint64_t frame = 0;
    engine::InputEvent event;
};

struct RecordedAnswer {
    std::uint64_t frame = 0;
    std::string label;
    // "name=hash" each, in the answer's order.
    std::vector<std::string> fields;
};

// Something the run itself did at a frame: "server" (down/up), "server-clock", "sign-in", "open",
// "ahead".
struct RecordedAction {
    std::uint64_t frame = 0;
    std::string what;
    std::string argument;
};

struct RecordedPicture {
    std::uint64_t frame = 0;
    // Eight hex digits, or "-" when not known yet.
    std::string hash;
};

struct InputRecording {
    int version = kInputFormatVersion;
    long seed = 0;
    double clockSeconds = 0;
    int surfaceWidth = 640;
    int surfaceHeight = 960;
    bool board = false;
    long boardSeed = 0;
    std::string boardItems;
    bool gallery = false;
    int galleryPage = 0;
    std::string screen;
    std::string identity;
    std::vector<RecordedInput> inputs;     // by frame, in arrival order
    std::vector<RecordedAnswer> answers;   // by frame, in the order handed over
    std::vector<RecordedAction> actions;   // by frame
    std::vector<RecordedPicture> pictures; // by frame
    std::uint64_t endFrame = 0;
    bool hasEnd = false;
};

// Reads a recording. Returns "" on success, else why it cannot be replayed.
std::string readInputRecording(const std::string& text, InputRecording& recording);

// Writes a recording as it happens, flushing each line so a crash keeps what came before.
class InputRecorder {
public:
    // Opens the file and writes the header. False (with `error`) when the file cannot be written.
    // The header's fields come from `header` (its inputs are ignored).
    bool open(const std::string& path, const InputRecording& header, std::string& error);
    void record(std::uint64_t frame, const engine::InputEvent& event);
    void recordAnswer(const RecordedAnswer& answer);
    void recordAction(const RecordedAction& action);
    void recordPicture(const RecordedPicture& picture);
    void finish(std::uint64_t frame);
    bool isOpen() const { return out_.is_open(); }

private:
    std::ofstream out_;
};

// Hands out a recording's inputs frame by frame.
class InputReplayer {
public:
    explicit InputReplayer(InputRecording recording) : recording_(std::move(recording)) {}
    const InputRecording& recording() const { return recording_; }
    // The inputs of one frame (frames are asked in increasing order).
    std::vector<engine::InputEvent> inputsFor(std::uint64_t frame);
    // What the run did at one frame (frames are asked in increasing order).
    std::vector<RecordedAction> actionsFor(std::uint64_t frame);
    // The picture to check at this frame, if the recording has one.
    const RecordedPicture* pictureAt(std::uint64_t frame) const;
    // True once the frame the recording ended at is reached.
    bool isFinished(std::uint64_t frame) const;

private:
    InputRecording recording_;
    std::size_t next_ = 0;
    std::size_t nextAction_ = 0;
};

// The hash a picture line holds for a frame's pixels.
std::string pictureHash(int width, int height, const std::uint8_t* rgba);

} // namespace tk::desktop
