/*
 * Turns a sound's name, length and index into the bytes of a WAV file. The name's prefix picks one
 * of three recipes, which fill a buffer of doubles from sine waves. That buffer is then clamped,
 * scaled to 16 bits and appended after the header. No random source is used, so the same arguments
 * give the same sound.
 */
#include "tools/assetgen/Writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tk::assetgen {

namespace {

constexpr int kSampleRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// FNV-1a: unsigned overflow wraps by definition, so a name keeps its hash from run to run, which
// std::hash does not promise.
std::uint32_t hashOf(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

void putLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

// Twelve semitones double the frequency: 12 gives 880 Hz, -12 gives 220 Hz.
double noteFrequency(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A plucked note with a short attack and an exponential decay.
double pluck(double t, double frequency, double length) {
    if (t < 0 || t > length) {
        return 0;
    }
    // The 10 ms ramp avoids a click at the start; the decay reaches exp(-3), about 0.05, at the
    // end of the note.
    double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / length);
    return envelope * (std::sin(kTwoPi * frequency * t) + 0.3 * std::sin(kTwoPi * 2 * frequency * t));
}

} // namespace

std::vector<unsigned char> synthesizeSound(const std::string& name, double seconds, int index) {
    std::uint32_t hash = hashOf(name);
    std::size_t count = std::size_t(seconds * kSampleRate);
    std::vector<double> samples(count, 0.0);
    bool music = name.rfind("BGM", 0) == 0 || name.rfind("BG_", 0) == 0;
    bool voice = name.rfind("Voice", 0) == 0;
    // Combo sounds climb with their number, so a chain is heard rising.
    int step = 0;
    if (name.rfind("SE_ER_", 0) == 0) {
        // "SE_ER_3" gives step 6, played below at 6 - 3 = 3 semitones above A4, about 523 Hz. A
        // step of 0 falls back to the index.
        step = std::atoi(name.c_str() + 6) * 2;
    }
    if (music) {
        static const int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};
        int root = -12 + index % 12;
        double beat = 0.25 + 0.05 * (hash % 3);
        for (std::size_t i = 0; i < count; ++i) {
            double t = double(i) / kSampleRate;
            int note = int(t / beat);
            double local = t - note * beat;
            // The hash makes the sum unsigned, so the remainder is a valid index from 0 to 7.
            int degree = kScale[(note * 3 + (hash >> (note % 16))) % 8];
            // The pluck is cut at the next beat, two thirds through its decay. The bass runs on t
            // instead of local, so it does not restart with each beat; its degree changes every
            // fourth beat.
            samples[i] = 0.35 * pluck(local, noteFrequency(root + degree), beat * 1.5) +
                         0.2 * std::sin(kTwoPi * noteFrequency(root - 12 + kScale[(note / 4) % 4]) * t);
        }
    } else if (voice) {
        double base = noteFrequency(-12 + index % 24);
        for (std::size_t i = 0; i < count; ++i) {
            double t = double(i) / kSampleRate;
            double vibrato = 1 + 0.03 * std::sin(kTwoPi * 6 * t);
            double glide = 1 + 0.25 * std::sin(kTwoPi * t / seconds * 1.5);
            // Half a sine wave: silent at both ends and loudest in the middle.
            double envelope = std::sin(std::min(1.0, t / seconds) * kTwoPi / 2);
            double f = base * vibrato * glide;
            samples[i] = 0.5 * envelope *
                         (std::sin(kTwoPi * f * t) + 0.5 * std::sin(kTwoPi * 2 * f * t) +
                          0.25 * std::sin(kTwoPi * 3 * f * t));
        }
    } else {
        double frequency = noteFrequency(step ? step - 3 : index % 36 - 9);
        int notes = 1 + int((hash >> 8) % 3);
        double noteLength = seconds / notes;
        for (std::size_t i = 0; i < count; ++i) {
            double t = double(i) / kSampleRate;
            // The min keeps rounding near the end from starting a note past the last one.
            int note = std::min(notes - 1, int(t / noteLength));
            samples[i] = 0.6 * pluck(t - note * noteLength, frequency * std::pow(1.26, note), noteLength);
        }
    }
    std::vector<unsigned char> wav;
    std::uint32_t dataBytes = std::uint32_t(count * 2);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header, hence 36.
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2); // PCM
    putLittleEndian(wav, 1, 2); // mono
    putLittleEndian(wav, kSampleRate, 4);
    putLittleEndian(wav, kSampleRate * 2, 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    putLittleEndian(wav, dataBytes, 4);
    for (double sample : samples) {
        // Clamping comes before scaling so that loud sums cannot wrap. The unsigned cast keeps the
        // bit pattern: -1.0 becomes -32000, stored as 00 83.
        auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32000));
        putLittleEndian(wav, static_cast<std::uint16_t>(value), 2);
    }
    return wav;
}

} // namespace tk::assetgen
