// The lists a user reads name exactly what the core's tables hold: the converter's help and its
// manual page list the same options, among them every output form, and the window's manual
// page names each form's entry and key. The kinds of picture read are named in full wherever
// a document lists them, and the window's file filter offers each kind's file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "PcxBuilder.h"
#include "Process.h"
#include "codegen/OutputForm.h"
#include "import/decode/Formats.h"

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

// The kinds' names as a list writes them: "PBM/PGM/PPM/PAM" may be spelled out one by one.
std::set<std::string> kindNames(const std::set<std::string_view>& leftOut = {}) {
    std::set<std::string> out;
    for (const InputFormat& format : kInputFormats) {
        if (leftOut.count(format.name)) {
            continue;
        }
        std::istringstream parts{std::string(format.name)};
        for (std::string part; std::getline(parts, part, '/');) {
            out.insert(part);
        }
    }
    return out;
}

// The names in a list of kinds: its words with two capitals or more ("PNG", "WebP"), leaving out
// what stands in brackets (the details of each kind, such as "CMYK").
std::set<std::string> namesIn(std::string list) {
    list = std::regex_replace(list, std::regex(R"(\([^)]*\))"), " ");
    std::set<std::string> out;
    const std::regex word("[A-Za-z]+");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::string w = it->str();
        if (std::count_if(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) >= 2) {
            out.insert(w);
        }
    }
    return out;
}

TEST(Lists, EveryListOfKindsNamesExactlyTheKindsRead) {
    const test::ProcessResult help = test::runProcess({TAMRILO_CONVERT, "--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    struct Document {
        std::string name;
        std::string text;
        std::string from;  // the list begins after this
        std::string to;    // and ends before this
        std::set<std::string> kinds;
    };
    const std::vector<Document> documents = {
        {"tamrilo-convert --help", help.out, "Gelesen werden ", ".\n", kindNames()},
        {"tamrilo-convert.1", test::readText(TAMRILO_PACKAGING "/tamrilo-convert.1"),
         "Gelesen werden ", "Jede Bibliothek", kindNames()},
        {"tamrilo.1", test::readText(TAMRILO_PACKAGING "/tamrilo.1"), "Andere Bilder (",
         "; der Filter", kindNames()},
        // The page reads WebP through the browser, but neither TIFF nor HEIF.
        {"index.html", test::readText(TAMRILO_WEB_DIR "/index.html"), "Bilder (", ")",
         kindNames({"TIFF", "HEIC", "AVIF"})},
    };
    for (const Document& doc : documents) {
        SCOPED_TRACE(doc.name);
        const std::size_t from = doc.text.find(doc.from);
        ASSERT_NE(from, std::string::npos) << doc.from;
        const std::size_t begin = from + doc.from.size();
        const std::size_t end = doc.text.find(doc.to, begin);
        ASSERT_NE(end, std::string::npos) << doc.to;
        EXPECT_EQ(namesIn(doc.text.substr(begin, end - begin)), doc.kinds);
    }
}

TEST(Lists, TheFileFilterOffersEachKindsFileNamesOnce) {
    std::multiset<std::string> expected;
    for (const InputFormat& format : kInputFormats) {
        std::istringstream names{std::string(format.extensions)};
        for (std::string ext; names >> ext;) {
            std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
                return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            });
            expected.insert("*." + ext);
        }
    }
    std::multiset<std::string> offered;
    std::istringstream patterns(fileFilterPatterns());
    for (std::string pattern; std::getline(patterns, pattern, ';');) {
        offered.insert(pattern);
    }
    EXPECT_EQ(offered, expected);
    // A file name claimed by two kinds would say nothing about which one it is.
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size());
}

}  // namespace
}  // namespace tamrilo
