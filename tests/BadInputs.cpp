/*
 * Builds a table of picture files and paths on disk, from an empty file to a path of 4,000
 * characters, each row with the result a test must see. One helper writes a file and adds a row
 * that can be read, the other only adds a refused row for a path. Rows that need a special name or
 * extra steps are added by hand.
 */
#include "BadInputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "PcxBuilder.h"

namespace tamrilo::test {

std::vector<BadInput> makeBadInputs(const std::string& folder) {
    const std::string dir = scratchDir(folder);
    std::vector<BadInput> rows;
    auto file = [&](const std::string& name, const Bytes& data, int lines, bool warns) {
        const std::string path = dir + "/" + name;
        writeFile(path, data);
        rows.push_back({name, path, true, "", lines, warns});
    };
    auto refused = [&](const std::string& name, const std::string& path,
                       const std::string& reason) {
        rows.push_back({name, path, false, reason, 0, false});
    };
    Bytes header = pcxHeader();
    // The length must not exceed the header's, as nothing checks it.
    auto prefix = [&](std::size_t n) { return Bytes(header.begin(), header.begin() + n); };
    // 30 bytes for each of 32 rows; 0x0F is below 0xC0, so each byte stands for itself and the
    // picture is complete.
    Bytes full = header + Bytes(960, 0x0F);

    file("leer.pcx", {}, 16, true);
    file("1byte.pcx", prefix(1), 16, true);
    file("2byte.pcx", prefix(2), 17, true);
    file("66byte.pcx", prefix(66), 17, true);
    file("67byte.pcx", prefix(67), 17, true);
    file("128byte.pcx", header, 17, true);
    file("129byte.pcx", header + bytes({0x00}), 17, true);
    // In PCX, a byte from 0xC0 up carries a run length in its low six bits, so 0xC0 is a run of
    // zero.
    file("c0.pcx", header + bytes({0xC0}) + Bytes(959, 0xFF), 17, false);
    // A run of 63 bytes and then the end, far short of 960.
    file("ffaa.pcx", header + bytes({0xFF, 0xAA}), 17, true);
    // After 950 single bytes only 10 are wanted, but the run brings 63: it goes past the picture's
    // end and no warning is expected.
    file("run960.pcx", header + Bytes(950, 0x11) + bytes({0xFF, 0x22, 0x33}), 17, false);
    // A run of four whose value byte is missing.
    file("runlast.pcx", header + bytes({0x00, 0xC4}), 17, true);
    file("256breit.pcx", pcxHeader(5, 32) + Bytes(1024, 0x00), 17, true);
    file("8bit.pcx", pcxHeader(5, 240, 8) + Bytes(960, 0x00), 17, true);  // no palette, short
    // Changes the row just added, so it must directly follow its file call.
    rows.back().importedAs = "PCX";
    file("png.pcx", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + Bytes(3000, 0x41), 17,
         true);
    rows.back().importedAs = "PNG";
    rows.back().importFails = true;
    file("Bild mit Leerzeichen und Ümläuten ß.pcx", full, 17, false);
    file("GROSS.PCX", full, 17, false);

    const std::string huge = dir + "/riesig.pcx";
    writeFile(huge, full);
    std::filesystem::resize_file(huge, 10ull << 30);  // sparse: costs no disk
    rows.push_back({"riesig.pcx (10 GB)", huge, true, "", 17, false});

    refused("fehlt.pcx", dir + "/fehlt.pcx", "Datei oder Verzeichnis nicht gefunden");
    refused("Verzeichnis", dir, "Ist ein Verzeichnis");
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that doesn't
    // check the file type first would hang here.
    const std::string fifo = dir + "/fifo.pcx";
    ::mkfifo(fifo.c_str(), 0600);
    refused("FIFO", fifo, "keine gewöhnliche Datei");
    refused("Gerät", "/dev/zero", "keine gewöhnliche Datei");
    // One name of 3,994 characters, far over the usual limit of 255 for a single name.
    refused("Pfad von 4000 Zeichen", dir + "/" + std::string(3990, 'a') + ".pcx",
            "Der Dateiname ist zu lang");
    // A path of 4,000 characters that exists: it must be opened whole, not cut.
    const std::string leaf = "/x.pcx";
    std::string deep = dir;
    while (deep.size() + leaf.size() < 4000) {
        // Folder names of at most 200 characters stay within the limit for one name; the last is
        // cut to fit, so that with the leaf's 6 characters the path has exactly 4,000.
        deep += '/';
        deep.append(std::min<std::size_t>(200, 4000 - leaf.size() - deep.size()), 'd');
    }
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + leaf;
    writeFile(longPath, full);
    rows.push_back({"Pfad von " + std::to_string(longPath.size()) + " Zeichen", longPath, true, "",
                    17, false});
    // Root can read a file even with mode 0, so the refusal would not come.
    if (::geteuid() != 0) {
        const std::string secret = dir + "/geheim.pcx";
        writeFile(secret, full);
        ::chmod(secret.c_str(), 0);
        refused("ohne Leserecht", secret, "Keine Berechtigung");
    }
    return rows;
}

}  // namespace tamrilo::test
