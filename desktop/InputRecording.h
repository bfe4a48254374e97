#pragma once
// Input recordings: what a player did, frame by frame, so a run can be played again exactly (a bug
// report is reproduced this way). A text file:
//
//   tumblekit-input 1              format version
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
//   end 3600                       the frame the run stopped at
//
// Replaying needs a format version this build knows (1 has no answer lines: its answers follow the
// rule of a run without a recording); any other is refused with a message that says which version
// it has.

#include "engine/backend/SdlInput.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tk::desktop {

inline constexpr int kInputFormatVersion = 2;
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
    std::vector<RecordedInput> inputs;   // by frame, in arrival order
    std::vector<RecordedAnswer> answers; // by frame, in the order handed over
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
    // True once the frame the recording ended at is reached.
    bool isFinished(std::uint64_t frame) const;

private:
    InputRecording recording_;
    std::size_t next_ = 0;
};

} // namespace tk::desktop
