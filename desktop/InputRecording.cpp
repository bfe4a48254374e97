/*
 * Reads, writes and plays back a run as lines of text, each a tag followed by its values. The
 * reader checks every line and stops at the first bad one; the recorder writes lines of the same
 * shape, the header first and the events as they happen. The replayer then hands out inputs and
 * actions frame by frame through two cursors that only move forward, which works because the
 * reader refuses lists whose frames go backwards. Pictures are compared by a hash of their size
 * and pixels.
 */
#include "desktop/InputRecording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <system_error>
#include <type_traits>

namespace tk::desktop {

namespace {

// The longest line a recording writes is an input with a long text; anything far longer is damage.
constexpr std::size_t kLongestLine = 4096;
// What an error message quotes of a damaged line.
constexpr std::size_t kLongestQuote = 40;
// About 190 days of frames at 60 a second: far beyond any run, far below any overflow.
constexpr std::uint64_t kLastFrame = 1000000000;
// The clock of a run: from the epoch up to the year 2286.
constexpr double kLatestClock = 1e10;

// The cut counts bytes: a text of 41 bytes shows its first 40, then "..." and "(41 bytes)".
std::string quoted(const std::string& text) {
    if (text.size() <= kLongestQuote) {
        return "\"" + text + "\"";
    }
    return "\"" + text.substr(0, kLongestQuote) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

// Whole-token readings, locale-free: no sign where none belongs, nothing after the number.
template <typename T> bool readWhole(const std::string& token, T& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    // A missing value arrives here as an empty token, so callers need no check of their own for
    // it.
    if (token.empty() || (std::is_unsigned_v<T> && token[0] == '-') || token[0] == '+') {
        return false;
    }
    // from_chars stops at the first character it cannot use: "12x" reads 12 but leaves end at the
    // x, so the token is refused. A number too large for T comes back as an error, not wrapped.
    auto [end, problem] = std::from_chars(first, last, value);
    return problem == std::errc() && end == last;
}

bool readFrame(const std::string& token, std::uint64_t& frame) {
    return readWhole(token, frame) && frame <= kLastFrame;
}

} // namespace

// Returns "" on success, else the message to show. The recording is emptied first and filled line
// by line, so after a failure it holds what came before the bad line and must not be used. Header
// lines may come in any order after the version; a repeated one replaces the earlier values.
std::string readInputRecording(const std::string& text, InputRecording& recording) {
    recording = {};
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool sawVersion = false;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // getline leaves the carriage return of a file with Windows line ends, which would
        // otherwise become part of an input's text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        auto bad = [&](const std::string& why) {
            return "input recording line " + std::to_string(lineNumber) + ": " + why;
        };
        if (line.size() > kLongestLine) {
            return bad("a line of " + std::to_string(line.size()) + " bytes (at most " +
                       std::to_string(kLongestLine) + ")");
        }
        std::istringstream in(line);
        std::string tag;
        // Blank lines are skipped before the version check, so they may also stand ahead of the
        // first line.
        if (!(in >> tag)) {
            continue;
        }
        // The tokens after the tag, and whether the line has no more of them.
        auto next = [&in] {
            // Each call uses up one token and gives "" once the line has run out. The conditions
            // below rely on || and && going left to right to read the values in their order.
            std::string token;
            in >> token;
            return token;
        };
        auto nothingMore = [&in] {
            std::string more;
            // This takes a token too when there is one, so it has to be the last check on a line.
            return !(in >> more);
        };
        if (!sawVersion) {
            int version = 0;
            if (tag != "tumblekit-input" || !readWhole(next(), version)) {
                return "not an input recording (it does not start with \"tumblekit-input <version>\")";
            }
            if (version < kOldestInputFormatVersion || version > kInputFormatVersion) {
                return "the input recording has format version " + std::to_string(version) +
                       "; this build replays versions " + std::to_string(kOldestInputFormatVersion) + " to " +
                       std::to_string(kInputFormatVersion) + " only. Record it again with this build.";
            }
            recording.version = version;
            sawVersion = true;
        } else if (tag == "seed") {
            if (!readWhole(next(), recording.seed) || !nothingMore())
                return bad("seed needs a whole number");
        } else if (tag == "clock") {
            double seconds = 0;
            // Written as a negated range because from_chars accepts "nan": every comparison with
            // it is false, so the negation refuses it.
            if (!readWhole(next(), seconds) || !nothingMore() || !(seconds >= 0 && seconds <= kLatestClock)) {
                return bad("clock needs seconds since the epoch, from 0 to 10000000000");
            }
            recording.clockSeconds = seconds;
        } else if (tag == "surface") {
            if (!readWhole(next(), recording.surfaceWidth) || !readWhole(next(), recording.surfaceHeight) ||
                !nothingMore() || recording.surfaceWidth < 64 || recording.surfaceHeight < 64 ||
                recording.surfaceWidth > 4096 || recording.surfaceHeight > 4096) {
                return bad("surface needs a width and a height (64..4096)");
            }
        } else if (tag == "board") {
            if (!readWhole(next(), recording.boardSeed))
                return bad("board needs its seed");
            recording.boardItems = next();
            if (!nothingMore())
                return bad("board needs its seed and at most its items");
            recording.board = true;
        } else if (tag == "gallery") {
            if (!readWhole(next(), recording.galleryPage) || recording.galleryPage < 0 || !nothingMore())
                return bad("gallery needs its page number");
            recording.gallery = true;
        } else if (tag == "screen") {
            recording.screen = next();
            if (recording.screen.empty())
                return bad("screen needs its name");
            recording.identity = next();
            if (!nothingMore())
                return bad("screen needs its name and at most an identity");
        } else if (tag == "input") {
            RecordedInput input;
            if (!readFrame(next(), input.frame))
                return bad("an input needs its frame number (0 to " + std::to_string(kLastFrame) + ")");
            // Equal frames are allowed, since one frame can hold several inputs, and they keep
            // their order in the file. The replayer's cursor needs the frames never to fall.
            if (!recording.inputs.empty() && input.frame < recording.inputs.back().frame) {
                return bad("inputs go back in time");
            }
            std::string rest;
            // The rest is taken whole, not by tokens, so blanks inside a typed text survive.
            std::getline(in, rest);
            // The event follows the frame after blanks; a line of blanks alone has none.
            std::size_t start = rest.find_first_not_of(" \t");
            rest = start == std::string::npos ? std::string() : rest.substr(start);
            auto event = engine::InputEvent::fromText(rest);
            if (!event)
                return bad("unknown input " + quoted(rest));
            input.event = *event;
            recording.inputs.push_back(std::move(input));
        } else if (tag == "answer") {
            RecordedAnswer answer;
            if (!readFrame(next(), answer.frame))
                return bad("an answer needs its frame number (0 to " + std::to_string(kLastFrame) + ")");
            if (!recording.answers.empty() && answer.frame < recording.answers.back().frame) {
                return bad("answers go back in time");
            }
            answer.label = next();
            if (answer.label.empty())
                return bad("an answer needs what was asked");
            // The first empty token ends the loop, so an answer without fields is valid. "a="
            // passes, "=a" and "a" do not.
            for (std::string field = next(); !field.empty(); field = next()) {
                if (field.find('=') == std::string::npos || field.front() == '=')
                    return bad("an answer's field is name=hash, not " + quoted(field));
                answer.fields.push_back(field);
            }
            recording.answers.push_back(std::move(answer));
        } else if (tag == "server" || tag == "sign-in" || tag == "open" || tag == "ahead" ||
                   tag == "server-clock") {
            // These five kinds share one shape and one list, so their frames must not fall across
            // the kinds either: an "open" at frame 50 after a "server" at frame 60 is refused.
            RecordedAction action;
            action.what = tag;
            if (!readFrame(next(), action.frame))
                return bad(tag + " needs its frame number (0 to " + std::to_string(kLastFrame) + ")");
            if (!recording.actions.empty() && action.frame < recording.actions.back().frame) {
                return bad("the run's actions go back in time");
            }
            action.argument = next();
            if (action.argument.empty() || !nothingMore()) {
                return bad(tag + " needs its frame and one word after it");
            }
            // The number is read only to check it; the action keeps the argument as text. 86400
            // passes, 0 and "nan" do not.
            double seconds = 0;
            if (tag == "server" && action.argument != "down" && action.argument != "up") {
                return bad("server is \"down\" or \"up\", not " + quoted(action.argument));
            }
            if ((tag == "ahead" || tag == "server-clock") &&
                (!readWhole(action.argument, seconds) || !(seconds > 0 && seconds <= 24 * 3600))) {
                return bad(tag + " needs seconds (more than 0, at most a day)");
            }
            recording.actions.push_back(std::move(action));
        } else if (tag == "picture") {
            RecordedPicture picture;
            if (!readFrame(next(), picture.frame))
                return bad("a picture needs its frame number (0 to " + std::to_string(kLastFrame) + ")");
            // Stricter than for inputs: an equal frame is refused as well, because pictureAt gives
            // back one picture for a frame.
            if (!recording.pictures.empty() && picture.frame <= recording.pictures.back().frame) {
                return bad("pictures go by frame, one a frame");
            }
            picture.hash = next();
            // Only lower case counts, which is how pictureHash writes its digits.
            const bool hex = picture.hash.size() == 8 &&
                             picture.hash.find_first_not_of("0123456789abcdef") == std::string::npos;
            if ((!hex && picture.hash != "-") || !nothingMore()) {
                return bad("a picture needs its frame and its hash (eight hex digits, or -)");
            }
            recording.pictures.push_back(std::move(picture));
        } else if (tag == "end") {
            if (!readFrame(next(), recording.endFrame) || !nothingMore())
                return bad("end needs a frame number (0 to " + std::to_string(kLastFrame) + ")");
            recording.hasEnd = true;
        } else {
            return bad("unknown line " + quoted(tag));
        }
    }
    if (!sawVersion) {
        return "the input recording is empty";
    }
    // The inputs are in frame order, so looking at the last one is enough. An input on the end
    // frame itself is accepted.
    if (recording.hasEnd && !recording.inputs.empty() && recording.inputs.back().frame > recording.endFrame) {
        return "the input recording has an input at frame " + std::to_string(recording.inputs.back().frame) +
               ", after its end at frame " + std::to_string(recording.endFrame);
    }
    return "";
}

// Starts the file over and writes the header, with this build's format version whatever version
// the header carries. Binary mode keeps the line ends the same on every platform.
bool InputRecorder::open(const std::string& path, const InputRecording& header, std::string& error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the input recording " + path;
        return false;
    }
    char clock[64];
    // A stream's default of six significant digits would turn 1700000000.25 into 1.7e+09; this
    // keeps the microseconds.
    std::snprintf(clock, sizeof clock, "%.6f", header.clockSeconds);
    out_ << "tumblekit-input " << kInputFormatVersion << "\n"
         << "seed " << header.seed << "\n"
         << "clock " << clock << "\n"
         << "surface " << header.surfaceWidth << " " << header.surfaceHeight << "\n";
    if (header.board) {
        // Empty items are left out together with their blank, and the reader then gets "" for
        // them.
        out_ << "board " << header.boardSeed << (header.boardItems.empty() ? "" : " " + header.boardItems)
             << "\n";
    }
    if (header.gallery) {
        out_ << "gallery " << header.galleryPage << "\n";
    }
    if (!header.screen.empty()) {
        out_ << "screen " << header.screen << (header.identity.empty() ? "" : " " + header.identity) << "\n";
    }
    // The flush brings a failed write to light now, so the result covers the header as well as the
    // opening.
    out_.flush();
    return bool(out_);
}

void InputRecorder::record(std::uint64_t frame, const engine::InputEvent& event) {
    // Without an open file the record calls do nothing, so a run that is not recorded can make
    // them too. Each line is flushed at once, so a crash of the program leaves the lines before it
    // in the file.
    if (out_.is_open() && !event.isProgramControl()) {
        out_ << "input " << frame << " " << event.toText() << "\n";
        out_.flush();
    }
}

// The reader splits at blanks, so neither the label nor a field may contain one.
void InputRecorder::recordAnswer(const RecordedAnswer& answer) {
    if (out_.is_open()) {
        out_ << "answer " << answer.frame << " " << answer.label;
        for (const std::string& field : answer.fields) {
            out_ << " " << field;
        }
        out_ << "\n";
        out_.flush();
    }
}

// The action's kind is itself the line's tag, so it must be one of the five words the reader
// knows.
void InputRecorder::recordAction(const RecordedAction& action) {
    if (out_.is_open()) {
        out_ << action.what << " " << action.frame << " " << action.argument << "\n";
        out_.flush();
    }
}

void InputRecorder::recordPicture(const RecordedPicture& picture) {
    if (out_.is_open()) {
        out_ << "picture " << picture.frame << " " << picture.hash << "\n";
        out_.flush();
    }
}

// Closing the file makes every later record call, and a second finish, do nothing.
void InputRecorder::finish(std::uint64_t frame) {
    if (out_.is_open()) {
        out_ << "end " << frame << "\n";
        out_.close();
    }
}

// Gives out everything due up to this frame, so inputs of skipped frames come late and are not
// lost. With inputs at 8, 10 and 12, a call for 10 returns the first two, and a second call for 10
// returns none.
std::vector<engine::InputEvent> InputReplayer::inputsFor(std::uint64_t frame) {
    std::vector<engine::InputEvent> events;
    while (next_ < recording_.inputs.size() && recording_.inputs[next_].frame <= frame) {
        events.push_back(recording_.inputs[next_++].event);
    }
    return events;
}

// Catches up in the same way, with a cursor of its own, so the two calls may come in either order.
std::vector<RecordedAction> InputReplayer::actionsFor(std::uint64_t frame) {
    std::vector<RecordedAction> actions;
    while (nextAction_ < recording_.actions.size() && recording_.actions[nextAction_].frame <= frame) {
        actions.push_back(recording_.actions[nextAction_++]);
    }
    return actions;
}

// Finds the first picture not before the frame and accepts it only on an exact match, else null.
// No cursor moves, so frames can be asked for in any order. The pointer leads into the replayer's
// own recording.
const RecordedPicture* InputReplayer::pictureAt(std::uint64_t frame) const {
    auto found = std::lower_bound(
        recording_.pictures.begin(), recording_.pictures.end(), frame,
        [](const RecordedPicture& picture, std::uint64_t wanted) { return picture.frame < wanted; });
    return found != recording_.pictures.end() && found->frame == frame ? &*found : nullptr;
}

// A 32-bit FNV-1a hash: each byte is mixed in by xor before the multiplication, which wraps in
// unsigned arithmetic. Changing any step makes the hashes in existing recordings stop matching.
std::string pictureHash(int width, int height, const std::uint8_t* rgba) {
    std::uint32_t hash = 2166136261u;
    auto add = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 16777619u;
    };
    // The size goes in first, so 2x8 and 4x4 pictures with the same bytes are told apart. Shifting
    // takes the low byte first on any machine: 640 goes in as 0x80, 0x02, 0, 0.
    for (int value : {width, height}) {
        for (int shift = 0; shift < 32; shift += 8) {
            add(std::uint8_t(unsigned(value) >> shift));
        }
    }
    // Four bytes a pixel with no padding between rows. The factors are widened before multiplying,
    // so the product is not worked out in int.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    for (std::size_t i = 0; i < bytes; ++i) {
        add(rgba[i]);
    }
    char text[16];
    // Leading zeros are kept, because the reader insists on eight digits.
    std::snprintf(text, sizeof text, "%08x", hash);
    return text;
}

// With an end line the frame number decides, so a replay runs on after its last input. Without one
// it is over as soon as inputsFor has given out the last input, or at once if there are none.
bool InputReplayer::isFinished(std::uint64_t frame) const {
    return recording_.hasEnd ? frame >= recording_.endFrame : next_ >= recording_.inputs.size();
}

} // namespace tk::desktop
