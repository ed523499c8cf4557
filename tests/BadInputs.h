// Files a user or a script may hand over, each with what must come of it. Shared by the
// converter's and the window's tables.
#pragma once

#include <string>
#include <vector>

namespace tamrilo::test {

struct BadInput {
    std::string name;
    std::string path;
    bool readable;       // false: refused with a message, nothing changes
    std::string reason;  // part of the message when refused
    int linesAdded;      // memo lines a load appends: 17, or 16 without a version line
    bool warns;          // a load tells the user the picture is not as it should be
    // The format the converter imports the file as ("" for the PCX decoder), and whether the
    // import stops with a message.
    std::string importedAs = "";
    bool importFails = false;
};

// Makes the files under a fresh scratch folder. Rows that the machine cannot arrange (no
// permission while running as root) are left out.
std::vector<BadInput> makeBadInputs(const std::string& folder);

}  // namespace tamrilo::test
