#pragma once
// Reads a fixture file of this suite's data folder.

#include <fstream>
#include <sstream>
#include <string>

inline std::string fixtureText(const std::string& name) {
    std::ifstream in(std::string(TK_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
