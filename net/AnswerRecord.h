#pragma once
// What every server answer tells the whole game besides its own reply: the server's date, and the
// achievements the server reports as earned ("achieves" in the detail). Read from the answer's
// model alone, so any answer can be read this way without the request pipeline.

#include "net/TransferDataModel.h"

#include <cstddef>
#include <string>
#include <vector>

struct AnswerRecord {
    bool hasDate = false;
    std::string date;
    // The first entries of "achieves" as texts (a number as its integer), and how many the answer
    // named in all.
    std::vector<std::string> achievementIds;
    std::size_t achievementCount = 0;
};

// Reads at most `maxIds` achievement ids; the rest are only counted.
AnswerRecord readAnswerRecord(const TransferDataModel& model, std::size_t maxIds);
