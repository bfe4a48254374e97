#include "desktop/InputRecording.h"

#include <cstdio>
#include <sstream>

namespace tk::desktop {

std::string readInputRecording(const std::string& text, InputRecording& recording) {
    recording = {};
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool sawVersion = false;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::istringstream in(line);
        std::string tag;
        if (!(in >> tag)) {
            continue;
        }
        auto bad = [&](const std::string& why) {
            return "input recording line " + std::to_string(lineNumber) + ": " + why;
        };
        if (!sawVersion) {
            int version = 0;
            if (tag != "tumblekit-input" || !(in >> version)) {
                return "not an input recording (it does not start with \"tumblekit-input <version>\")";
            }
            if (version != kInputFormatVersion) {
                return "the input recording has format version " + std::to_string(version) +
                       "; this build replays version " + std::to_string(kInputFormatVersion) +
                       " only. Record it again with this build.";
            }
            sawVersion = true;
        } else if (tag == "seed") {
            if (!(in >> recording.seed))
                return bad("seed needs a number");
        } else if (tag == "clock") {
            if (!(in >> recording.clockSeconds))
                return bad("clock needs seconds");
        } else if (tag == "surface") {
            if (!(in >> recording.surfaceWidth >> recording.surfaceHeight) || recording.surfaceWidth < 64 ||
                recording.surfaceHeight < 64 || recording.surfaceWidth > 4096 ||
                recording.surfaceHeight > 4096) {
                return bad("surface needs a width and a height (64..4096)");
            }
        } else if (tag == "board") {
            if (!(in >> recording.boardSeed))
                return bad("board needs its seed");
            in >> recording.boardItems;
            recording.board = true;
        } else if (tag == "gallery") {
            if (!(in >> recording.galleryPage) || recording.galleryPage < 0)
                return bad("gallery needs its page number");
            recording.gallery = true;
        } else if (tag == "screen") {
            if (!(in >> recording.screen))
                return bad("screen needs its name");
            in >> recording.identity;
        } else if (tag == "input") {
            RecordedInput input;
            if (!(in >> input.frame))
                return bad("an input needs its frame number");
            if (!recording.inputs.empty() && input.frame < recording.inputs.back().frame) {
                return bad("inputs go back in time");
            }
            std::string rest;
            std::getline(in, rest);
            // The event follows the frame after blanks; a line of blanks alone has none.
            std::size_t start = rest.find_first_not_of(" \t");
            rest = start == std::string::npos ? std::string() : rest.substr(start);
            auto event = engine::InputEvent::fromText(rest);
            if (!event)
                return bad("unknown input \"" + rest + "\"");
            input.event = *event;
            recording.inputs.push_back(std::move(input));
        } else if (tag == "end") {
            if (!(in >> recording.endFrame))
                return bad("end needs a frame number");
            recording.hasEnd = true;
        } else {
            return bad("unknown line \"" + tag + "\"");
        }
    }
    if (!sawVersion) {
        return "the input recording is empty";
    }
    return "";
}

bool InputRecorder::open(const std::string& path, const InputRecording& header, std::string& error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the input recording " + path;
        return false;
    }
    char clock[64];
    std::snprintf(clock, sizeof clock, "%.6f", header.clockSeconds);
    out_ << "tumblekit-input " << kInputFormatVersion << "\n"
         << "seed " << header.seed << "\n"
         << "clock " << clock << "\n"
         << "surface " << header.surfaceWidth << " " << header.surfaceHeight << "\n";
    if (header.board) {
        out_ << "board " << header.boardSeed << (header.boardItems.empty() ? "" : " " + header.boardItems)
             << "\n";
    }
    if (header.gallery) {
        out_ << "gallery " << header.galleryPage << "\n";
    }
    if (!header.screen.empty()) {
        out_ << "screen " << header.screen << (header.identity.empty() ? "" : " " + header.identity) << "\n";
    }
    out_.flush();
    return bool(out_);
}

void InputRecorder::record(std::uint64_t frame, const engine::InputEvent& event) {
    if (out_.is_open() && !event.isProgramControl()) {
        out_ << "input " << frame << " " << event.toText() << "\n";
        out_.flush();
    }
}

void InputRecorder::finish(std::uint64_t frame) {
    if (out_.is_open()) {
        out_ << "end " << frame << "\n";
        out_.close();
    }
}

std::vector<engine::InputEvent> InputReplayer::inputsFor(std::uint64_t frame) {
    std::vector<engine::InputEvent> events;
    while (next_ < recording_.inputs.size() && recording_.inputs[next_].frame <= frame) {
        events.push_back(recording_.inputs[next_++].event);
    }
    return events;
}

bool InputReplayer::isFinished(std::uint64_t frame) const {
    return recording_.hasEnd ? frame >= recording_.endFrame : next_ >= recording_.inputs.size();
}

} // namespace tk::desktop
