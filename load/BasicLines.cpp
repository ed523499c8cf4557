/*
 * Turns the bytes of a text file into lines and the picture they draw. The name is tested by its
 * suffix, the file is read under a size limit, and the bytes are split and run through showLines.
 * Failures travel in the result, so callers check that before using the rest.
 */
#include "load/BasicLines.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "image/PcxFile.h"
#include "screen/ShownLines.h"

namespace tamrilo {

bool isBasicLinesFile(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a folder, as in "a.txt/b".
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return false;
    }
    std::string suffix(path.substr(dot + 1));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix == "bas" || suffix == "txt";
}

LoadFile readBasicLinesFile(const std::string& path) {
    // The extra byte tells a file over the limit from one exactly at it.
    FileBytes file = readFileBytes(path, kMaxBasicFileBytes + 1);
    LoadFile out;
    if (!file.ok()) {
        out.failure = file.failure;
    } else if (file.bytes.size() > kMaxBasicFileBytes) {
        out.failure = Failure{FailureKind::Unreadable, tooLargeReason(kMaxBasicFileBytes)};
    } else {
        out.bytes = std::move(file.bytes);
    }
    return out;
}

LoadResult loadBasicLines(std::span<const std::uint8_t> bytes, const ImageStore& before,
                          const OutputForm& form) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::uint8_t byte : bytes) {
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // Empty lines are kept too, so that positions in the list match line numbers in the
            // file.
            lines.push_back(std::move(line));
            // A moved-from string has no promised content, so it is emptied before reuse.
            line.clear();
        } else {
            line += static_cast<char>(byte);
        }
    }
    // A last line without LF still counts, but a CR ending it stays.
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    LoadResult result;
    result.form = form;
    const ShownLines shown = showLines(lines, 1, machineOf(form.machine));
    if (!shown.ok()) {
        result.failure = Failure{FailureKind::Undecodable, shown.failure->text};
        result.picture = before;
        return result;
    }
    result.picture = shown.picture;
    result.picture.FileName = before.FileName;
    // Moved only now, since showLines had to read them first.
    result.lines = std::move(lines);
    return result;
}

}  // namespace tamrilo
