/*
 * Turns a text file with one JSON object a line into the command-line words that each line asks
 * for. KOVReadBatchFile checks the path, splits the file and hands each line to KOVBatchLineWords,
 * which maps its keys to options. A bad line does not stop the reading: its reason stays in its
 * own KOVBatchLine, while false is kept for trouble with the file as a whole. Values are judged by
 * their JSON type alone, not by what the option accepts.
 */
#include "KOVCaptureBatch.h"

#include "KOVJsonDepth.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

// A line of exactly 65536 bytes still passes.
constexpr size_t kMaxLineBytes = 64 * 1024;

// What a line may not change: the model is read once for the whole batch, and these shape it.
bool IsTheBatchs(const std::string& key) {
    for (const char* batch : {"model", "demo-mesh", "up", "edges"})
        if (key == batch)
            return true;
    return false;
}

// What is no picture's option at all.
bool IsNoPicturesOption(const std::string& key) {
    for (const char* tool : {"batch", "help", "h", "version", "help-man", "completion", "json"})
        if (key == tool)
            return true;
    return false;
}

} // namespace

// A refusal part-way leaves the words of the earlier keys in `words`, so go by the result or
// `error` first.
bool KOVBatchLineWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    words.clear();
    if (KOVJsonNestingDepth(text.data(), text.size()) > 1) {
        error = "a line is one JSON object of option values, nothing nested";
        return false;
    }
    // In the order written: where two options meet, the later one speaks last, as on a command line.
    const nlohmann::ordered_json line = nlohmann::ordered_json::parse(text, nullptr, false);
    // With exceptions off, bad text comes back as discarded instead of throwing; a bare number
    // parses well and is caught by the second test.
    if (line.is_discarded() || !line.is_object()) {
        error = "not a JSON object (e.g. {\"output\": \"a.png\", \"size\": \"3000x2400\"})";
        return false;
    }
    for (const auto& [key, value] : line.items()) {
        if (IsTheBatchs(key)) {
            error = "\"" + key + "\" is the batch's (the model is read once): give --" + key +
                    " on the command line";
            return false;
        }
        if (IsNoPicturesOption(key)) {
            error = "\"" + key + "\" is not an option of a picture";
            return false;
        }
        // "o" gives -o, "output" gives --output.
        const std::string option = key.size() == 1 ? "-" + key : "--" + key;
        if (value.is_boolean()) {
            if (!value.get<bool>()) {
                error = "\"" + key + "\": false: leave the option out instead";
                return false;
            }
            words.push_back(option);
        } else if (value.is_string()) {
            words.push_back(option);
            words.push_back(value.get<std::string>());
        } else if (value.is_number()) {
            words.push_back(option);
            // The number is written back as JSON: 300 gives 300, but 300.0 stays 300.0.
            words.push_back(value.dump());
        } else {
            error = "\"" + key + "\": " + value.dump() + " is not a text, a number or true";
            return false;
        }
    }
    return true;
}

bool KOVReadBatchFile(const std::string& path, std::vector<KOVBatchLine>& lines, std::string& error) {
    lines.clear();
    // A FIFO or a device would be waited on, or read without end.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "--batch: cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "--batch: '" + path + "' is not a regular file";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        error = "--batch: cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string text;
    // Blank lines are counted though not kept, so the number matches what an editor shows.
    for (int number = 1; std::getline(file, text); ++number) {
        // The \r makes an empty line of a CRLF file count as blank.
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        KOVBatchLine line;
        line.number = number;
        if (text.size() > kMaxLineBytes)
            line.error = "longer than 64 KiB";
        else
            KOVBatchLineWords(text, line.words, line.error);
        lines.push_back(std::move(line));
    }
    // getline ends the loop in the same way at the end of the file and on a read error; without
    // this test a half-read file would pass as whole.
    if (file.bad()) {
        error = "--batch: cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Refused lines count too, so a file of nothing but bad lines still gives true.
    if (lines.empty()) {
        error = "--batch: '" + path + "' holds no line";
        return false;
    }
    return true;
}
