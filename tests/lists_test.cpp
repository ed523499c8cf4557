// The lists a user reads name exactly what the core's tables hold: the converter's help and its
// manual page list the same options, among them every output form, and the window's manual
// page names each form's entry and key. A further table (such as the input formats) is one
// more row of `tables()`.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PcxBuilder.h"
#include "Process.h"
#include "codegen/OutputForm.h"

namespace tamrilo {
namespace {

struct Table {
    std::string name;
    std::vector<std::string> options;  // the converter's options, with "--"
    std::vector<std::string>
        entries;  // the window's labels and keys, as its manual page writes them
};

std::vector<Table> tables() {
    Table forms{"Ausgabeformen", {}, {}};
    for (const FormChoice& form : kForms) {
        forms.options.push_back("--" + std::string(form.word));
        forms.entries.emplace_back(form.label);
        if (!form.key.empty()) {
            // The manual page is German: Qt's "Ctrl" is "Strg" there.
            std::string key(form.key);
            forms.entries.push_back(std::regex_replace(key, std::regex("^Ctrl\\+"), "Strg+"));
        }
    }
    return {forms};
}

// The long options of the help's list: the lines that begin with an option.
std::set<std::string> helpOptions(const std::string& help) {
    std::set<std::string> out;
    const std::regex option(R"(^  (?:-\w, )?(--[a-z][a-z-]*))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (std::smatch m; std::regex_search(line, m, option)) {
            out.insert(m[1]);
        }
    }
    return out;
}

// The long options of the manual page's list: the first option of each entry's tag line.
std::set<std::string> manualOptions(const std::string& page) {
    std::set<std::string> out;
    const std::regex option(R"(--[a-z][a-z-]*)");
    std::istringstream lines(page);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (tag) {
            line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            if (std::smatch m; std::regex_search(line, m, option)) {
                out.insert(m[0]);
            }
        }
        tag = line == ".TP";
    }
    return out;
}

TEST(Lists, HelpAndManualPagesNameExactlyTheTablesEntries) {
    const test::ProcessResult help = test::runProcess({TAMRILO_CONVERT, "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    const std::set<std::string> inHelp = helpOptions(help.out);
    const std::set<std::string> inManual =
        manualOptions(test::readText(TAMRILO_PACKAGING "/tamrilo-convert.1"));
    // Both lists are whole: an option in one and not in the other is a list kept by hand that
    // fell behind.
    EXPECT_EQ(inHelp, inManual);
    EXPECT_GT(inHelp.size(), 20u);  // the lists were found at all

    const std::string window = test::readText(TAMRILO_PACKAGING "/tamrilo.1");
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.name);
        for (const std::string& option : table.options) {
            EXPECT_TRUE(inHelp.count(option)) << option;
            EXPECT_TRUE(inManual.count(option)) << option;
        }
        for (const std::string& entry : table.entries) {
            EXPECT_NE(window.find(entry), std::string::npos) << entry;
        }
    }
}

}  // namespace
}  // namespace tamrilo
