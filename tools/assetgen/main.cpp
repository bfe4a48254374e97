// tumblekit-assetgen MANIFEST OUTPUT_FOLDER REGULAR.ttf BOLD.ttf CJK_FALLBACK.ttf HANGUL_FALLBACK.ttf
//
// Draws the art pack that the manifest lists into OUTPUT_FOLDER: pictures, sprite sheets with
// their atlases, bitmap fonts, particle systems and sounds, with the per-language variants in the
// language folders, whose words come from the text tables beside the manifest. Writes
// OUTPUT_FOLDER/assetgen.stamp, the list of every file written, last, so a build that stopped half-way runs
// again.
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/TextTables.h"
#include "tools/assetgen/Writers.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

using namespace tk::assetgen;

namespace {

// What the jobs share across worker threads. The paths and tables are filled in before the workers
// start and only read by them, so they need no lock. The written and errors lists grow during the
// run and go through record and fail, which take the mutex.
struct Generator {
    std::string output;
    std::string regularFont;
    std::string boldFont;
    std::string fallbackFont;
    std::string hangulFont;
    TextTables tables;
    std::mutex mutex;
    std::vector<std::string> written;
    std::vector<std::string> errors;

    // Takes a path relative to the output folder, once the file is on disk. These paths become the
    // stamp, and a path left out of it counts as stale if the previous stamp had it.
    void record(const std::string& file) {
        std::lock_guard lock(mutex);
        written.push_back(file);
    }
    // Does not stop the run: other jobs carry on, so one run can report many problems, and main
    // fails at the end if there is at least one.
    void fail(const std::string& why) {
        std::lock_guard lock(mutex);
        errors.push_back(why);
    }
    // The empty language is the plain pack at the root: "a.png" stays "a.png", while "ja" gives
    // "ja/a.png".
    static std::string inLanguage(const std::string& language, const std::string& file) {
        return language.empty() ? file : language + "/" + file;
    }

    // The picture's words in a language; a key the table lacks fails the run.
    std::string textOf(const ImageEntry& image, const std::string& language) {
        // Checked here because pictureText returns "" for a missing key. The picture is still
        // drawn, without its words, while the recorded error makes the run fail.
        if (!image.textKey.empty() && !tables.find(language, image.textKey)) {
            fail(image.name + ": " + tableFileFor(language) + " has no " + image.textKey);
        }
        return pictureText(image, tables, language);
    }

    void writePicture(const ImageEntry& image, const std::string& language, Fonts& fonts) {
        std::string file = inLanguage(language, image.name);
        if (drawPicture(image, textOf(image, language), fonts).savePng(output + "/" + file)) {
            record(file);
        } else {
            fail("cannot write " + file + ": " + SDL_GetError());
        }
    }

    // Draws all frames in the given language, packs them, and writes the atlas with its property
    // list. In a localized sheet the frames that are not localized themselves are drawn too, so
    // each language's atlas is complete.
    void writeSheet(const SheetEntry& sheet, const std::string& language, Fonts& fonts) {
        std::vector<Canvas> pictures;
        std::vector<PackedFrame> frames;
        for (const ImageEntry& frame : sheet.frames) {
            pictures.push_back(drawPicture(frame, textOf(frame, language), fonts));
            // The position is a placeholder that packFrames replaces; the size comes from the
            // manifest entry.
            frames.push_back({frame.name, 0, 0, frame.width, frame.height});
        }
        AtlasLayout layout = packFrames(frames);
        Canvas atlas(layout.width, layout.height);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // Index i means the same frame in pictures, layout.frames and sheet.frames, because
            // packFrames keeps the given order.
            atlas.copyFrom(pictures[i], layout.frames[i].x, layout.frames[i].y);
            // Every frame is also a picture of its own, for screens that load it by file name.
            std::string file = inLanguage(language, sheet.frames[i].name);
            if ((language.empty() || sheet.localized || sheet.frames[i].localized) &&
                pictures[i].savePng(output + "/" + file)) {
                record(file);
            }
        }
        std::string png = inLanguage(language, sheet.name + ".png");
        std::string plist = inLanguage(language, sheet.name + ".plist");
        // The property list names the texture without its language folder, as the two files lie
        // side by side: "ja/s.plist" refers to "s.png".
        if (!atlas.savePng(output + "/" + png) ||
            !writeTextFile(output + "/" + plist, sheetPropertyList(layout, sheet.name + ".png"))) {
            fail("cannot write sheet " + plist);
            return;
        }
        record(png);
        record(plist);
    }
};

// Runs the jobs on up to eight threads and returns once all are done. Jobs hold references to
// main's locals, so the joins must come before those go away. The clamp also covers
// hardware_concurrency returning 0, its answer for an unknown count.
void runJobs(std::vector<std::function<void(Fonts&)>>& jobs, Generator& generator) {
    std::atomic<std::size_t> next{0};
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            // Each worker opens fonts of its own, so no font is used by two threads at once. They
            // are closed when the worker ends, which the joins place before TTF_Quit.
            Fonts fonts{FontSet(generator.regularFont), FontSet(generator.boldFont),
                        FontSet(generator.fallbackFont), FontSet(generator.hangulFont)};
            // The atomic increment hands each index to one worker only. A worker leaves on its
            // first index past the end, so 10 jobs and 8 workers leave next at 18.
            for (std::size_t job; (job = next++) < jobs.size();) {
                jobs[job](fonts);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

} // namespace

// Checks its inputs, queues one job per piece of output, runs them all, then cleans up and writes
// the stamp. Returns 2 for wrong usage, 1 for other failures it detects and 0 on success.
int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s MANIFEST OUTPUT_FOLDER REGULAR_FONT BOLD_FONT CJK_FONT HANGUL_FONT\n",
                     argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Manifest manifest;
    std::string error;
    // The stream is tested first, so a manifest that cannot be opened is never parsed and gets its
    // own message.
    if (!in || !parseManifest(text.str(), manifest, error)) {
        std::fprintf(stderr, "assetgen: %s\n", in ? error.c_str() : "cannot read the manifest");
        return 1;
    }
    // SDL_ttf must be started before the workers open their fonts.
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "assetgen: %s\n", TTF_GetError());
        return 1;
    }
    // The values fill the fields by position, so a change to the order of Generator's fields must
    // be matched here.
    Generator generator{argv[2], argv[3], argv[4], argv[5], argv[6], {}, {}, {}, {}};
    std::string manifestFolder = argv[1];
    // "data/m.txt" gives "data" and a bare "m.txt" gives ".". For "/m.txt" the result is empty,
    // which still works because load adds the slash.
    manifestFolder = manifestFolder.find('/') == std::string::npos
                         ? "."
                         : manifestFolder.substr(0, manifestFolder.rfind('/'));
    if (!generator.tables.load(manifestFolder, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> languages = languageFolders();
    // The empty name stands for the plain pack, so the loops below treat it as one more language.
    languages.insert(languages.begin(), "");

    std::vector<std::function<void(Fonts&)>> jobs;
    for (const SheetEntry& sheet : manifest.sheets) {
        for (const std::string& language : languages) {
            // One localized frame is enough to need a job. If the sheet itself is not localized,
            // that job writes just the localized frames as loose pictures and no atlas for the
            // language.
            bool anyLocalized =
                sheet.localized || std::any_of(sheet.frames.begin(), sheet.frames.end(),
                                               [](const ImageEntry& f) { return f.localized; });
            if (language.empty() || anyLocalized) {
                // Sheets are captured by reference because the manifest is no longer changed and
                // outlives runJobs. The language is copied into the job.
                jobs.push_back([&generator, &sheet, language](Fonts& fonts) {
                    if (language.empty() || sheet.localized) {
                        generator.writeSheet(sheet, language, fonts);
                        return;
                    }
                    for (const ImageEntry& frame : sheet.frames) {
                        if (frame.localized)
                            generator.writePicture(frame, language, fonts);
                    }
                });
            }
        }
    }
    for (const ImageEntry& image : manifest.images) {
        for (const std::string& language : languages) {
            if (language.empty() || image.localized) {
                jobs.push_back([&generator, &image, language](Fonts& fonts) {
                    generator.writePicture(image, language, fonts);
                });
            }
        }
    }
    for (const FontEntry& font : manifest.fonts) {
        // Fonts are written once, without language variants. The job ignores the worker's fonts
        // because writeBitmapFont is given the font file's path.
        jobs.push_back([&generator, &font](Fonts&) {
            std::string why;
            if (writeBitmapFont(generator.boldFont, font.name, font.size, generator.output, why)) {
                generator.record(font.name);
                // The page image has to be recorded as well, or the cleanup would take it for
                // stale: "a.fnt" adds "a.png".
                generator.record(font.name.substr(0, font.name.rfind('.')) + ".png");
            } else {
                generator.fail(why);
            }
        });
    }
    for (const ParticleEntry& particle : manifest.particles) {
        for (const std::string& language : languages) {
            if (language.empty() || particle.localized) {
                jobs.push_back([&generator, &particle, language](Fonts&) {
                    std::string file = Generator::inLanguage(language, particle.name);
                    // The language is not passed to particlePropertyList, so the variants differ
                    // only in their folder.
                    if (writeTextFile(generator.output + "/" + file,
                                      particlePropertyList(particle.name, particle.texture))) {
                        generator.record(file);
                    } else {
                        generator.fail("cannot write " + file);
                    }
                });
            }
        }
    }
    for (std::size_t index = 0; index < manifest.sounds.size(); ++index) {
        const SoundEntry& sound = manifest.sounds[index];
        // The index is captured by value because it changes with the loop. It also sets the pitch,
        // so inserting a sound in the manifest can alter the ones after it.
        jobs.push_back([&generator, &sound, index](Fonts&) {
            std::string file = soundFileFor(sound.name);
            if (writeBinaryFile(generator.output + "/" + file,
                                synthesizeSound(sound.name, sound.seconds, int(index)))) {
                generator.record(file);
            } else {
                generator.fail("cannot write " + file);
            }
        });
    }
    runJobs(jobs, generator);
    TTF_Quit();

    // The workers have been joined, so the lists can be read without the lock from here on. Errors
    // appear in the order the threads met them.
    for (const std::string& why : generator.errors) {
        std::fprintf(stderr, "assetgen: %s\n", why.c_str());
    }
    // Leaving here keeps the previous stamp and skips the cleanup, so a failed run deletes
    // nothing.
    if (!generator.errors.empty()) {
        return 1;
    }
    // Jobs finish in varying order. Sorting makes the stamp the same from run to run and is
    // required by the binary_search below.
    std::sort(generator.written.begin(), generator.written.end());
    // Files an earlier run wrote that this manifest no longer asks for are removed, so the pack
    // holds what the manifest says and nothing stale.
    std::ifstream previous(generator.output + "/assetgen.stamp");
    // With no earlier stamp the loop does not run. If the old stamp lists a.png and b.png and this
    // run wrote only a.png, b.png is removed.
    for (std::string file; std::getline(previous, file);) {
        if (!file.empty() && !std::binary_search(generator.written.begin(), generator.written.end(), file)) {
            std::remove((generator.output + "/" + file).c_str());
        }
    }
    std::string list;
    for (const std::string& file : generator.written) {
        list += file + "\n";
    }
    // Written after the removals, so if the run is interrupted among them, the old stamp still
    // lists the stale files for the next run.
    if (!writeTextFile(generator.output + "/assetgen.stamp", list)) {
        std::fprintf(stderr, "assetgen: cannot write the stamp\n");
        return 1;
    }
    std::printf("assetgen: %zu files in %s\n", generator.written.size(), generator.output.c_str());
    return 0;
}
