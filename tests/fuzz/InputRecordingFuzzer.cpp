// Fuzzes the reading of input recordings: any bytes are either refused with a reason or give a
// recording whose frames are in order and whose events write back as text that reads the same.

#include "desktop/InputRecording.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    tk::desktop::InputRecording recording;
    std::string error = tk::desktop::readInputRecording(text, recording);
    if (!error.empty()) {
        if (error.size() > 400) {
            std::abort(); // a refusal names the damage, it does not echo it
        }
        return 0;
    }
    std::uint64_t last = 0;
    for (const auto& input : recording.inputs) {
        if (input.frame < last || (recording.hasEnd && input.frame > recording.endFrame)) {
            std::abort();
        }
        last = input.frame;
        auto again = engine::InputEvent::fromText(input.event.toText());
        if (!again || again->toText() != input.event.toText()) {
            std::abort();
        }
    }
    tk::desktop::InputReplayer replayer(recording);
    for (std::uint64_t frame = 0; frame < 4 && !replayer.isFinished(frame); ++frame) {
        (void)replayer.inputsFor(frame);
    }
    return 0;
}
