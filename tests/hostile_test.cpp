// Hostile pictures: small files that would cost a decoder far more than their size suggests
// (text chunk, scan, frame, run and header bombs; costly profiles, claimed chunks, empty
// deflate blocks, clear codes, arithmetic coding), each converted or refused with its message
// and in bounded memory; a decoding that is asked to stop; the libraries' reasons in German;
// text from a file escaped.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <chrono>
#include <thread>

#include "PcxBuilder.h"
#include "Process.h"
#include "image/PcxFile.h"
#include "image/ShownText.h"
#include "import/Import.h"
#include "import/decode/ColourProfile.h"
#include "import/decode/DecoderReasons.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAMRILO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMRILO_UNDER_ASAN 1
#endif
#endif

namespace tamrilo {
namespace {
using test::operator+;

// The goal for any input: this much peak memory for the whole converter process.
constexpr long kGoalKiB = 64 * 1024;

// The sanitizers' shadow memory would count as the converter's.
#ifdef TAMRILO_UNDER_ASAN
constexpr bool kMeasurePeakMemory = false;
#else
constexpr bool kMeasurePeakMemory = true;
#endif

// The small variants of bench/make-hostile.py, made once for all tests.
const std::string& hostileFiles() {
    static const std::string dir = [] {
        const std::string d = test::scratchDir("hostile");
        const test::ProcessResult r =
            test::runProcess({TAMRILO_BENCH_DIR "/make-hostile.py", "--quick", d});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return d;
    }();
    return dir;
}

struct ConverterRun {
    int exitCode = -1;
    std::string err;
    long peakKiB = 0;
};

// The converter on `file` (or on standard input from it), standard output thrown away, with
// its peak memory. Outside AddressSanitizer, which reserves far more address space, the
// address space is capped as a guard: a regression fails instead of filling the machine.
ConverterRun convert(const std::string& file, bool fromStdin = false) {
    const std::string err = test::scratchDir("hostile-run") + "/err";
    const pid_t pid = ::fork();
    if (pid == 0) {
#ifndef TAMRILO_UNDER_ASAN
        const rlimit cap{1024L << 20, 1024L << 20};
        ::setrlimit(RLIMIT_AS, &cap);
#endif
        const int in = ::open(fromStdin ? file.c_str() : "/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(errFd, 2);
        ::setenv("LC_ALL", "C", 1);
        ::execl(TAMRILO_CONVERT, TAMRILO_CONVERT, fromStdin ? "-" : file.c_str(), nullptr);
        ::_exit(127);
    }
    ConverterRun run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKiB = usage.ru_maxrss;
    }
    run.err = test::readText(err);
    return run;
}

TEST(Hostile, EachFileConvertsOrIsRefusedWithItsMessageInBoundedMemory) {
    const struct {
        const char* name;
        int exitCode;
        const char* says;  // part of standard error
    } cases[] = {
        // Text and suggested palettes are skipped unread; a colour profile of 3 MiB fits.
        {"png-ztxt-40x4MiB.png", 0, "PNG 240×32 → 240×32"},
        {"png-itxt-40x4MiB.png", 0, "PNG 240×32 → 240×32"},
        {"png-splt-28x1MiB.png", 0, "PNG 240×32 → 240×32"},
        {"png-profile-3MiB.png", 0, "PNG 240×32 → 240×32"},
        {"png-20000sq.png", 1,
         "PNG-Bild wird nicht gelesen: 20000 × 20000 = 400.000.000 Punkte; erlaubt sind "
         "höchstens 50.331.648 Punkte"},
        {"jpeg-256sq-200scans.jpg", 1, "JPEG-Bild wird nicht gelesen: es hat mehr als 50 Scans"},
        {"jpeg-arith-64sq-150scans.jpg", 1, "es hat mehr als 50 Scans"},
        {"jpeg-arith-64sq-20scans.jpg", 0, "JPEG 64×64 → 97×32"},
        // Only the rows of a frame that lie on the screen are decoded.
        {"gif-screen1-frame65535x8192.gif", 0, "GIF 1×1 → 97×32"},
        {"gif-screen240x32-frame-cut.gif", 0, "GIF 240×32 → 240×32, Floyd-Steinberg gleichmäßig\n"},
        {"gif-frame-below-screen.gif", 0, "GIF 240×32 → 240×32, Floyd-Steinberg gleichmäßig\n"},
        {"gif-screen-interlaced-too-much.gif", 1,
         "GIF-Bild wird nicht gelesen: für den sichtbaren Teil des Bildes wären 8200 Zeilen zu "
         "65535 Punkten zu dekodieren, 537.387.000 Punkte"},
        {"bmp-rle8-1x1-1MiB-runs.bmp", 0, "BMP 1×1 → 97×32"},
        {"bmp-rle8-1x1-1MiB-jumps.bmp", 0, "BMP 1×1 → 97×32"},
        {"bmp-rle8-1000000x50-row-ends.bmp", 0, "BMP 1000000×50 → 97×32"},
        {"bmp-rle8-1000000x1000-dark.bmp", 1, "1000000 × 1000 = 1.000.000.000 Punkte"},
        {"pam-1MiB-word.pam", 1, "unbekannte Kopfzeile »WWWWWWWWWWWWWWWWWWWW…«"},
        {"pam-1MiB-tupltype.pam", 0, "PAM 1×1 → 97×32"},
        {"pgm-1MiB-comment.pgm", 0, "PGM 1×1 → 97×32"},
        {"pgm-1MiB-number.pgm", 1, "die Breite »9999999999999999999…« ist größer als 4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConverterRun run = convert(hostileFiles() + "/" + c.name);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Warnung"), std::string::npos) << run.err;
        if (kMeasurePeakMemory) {
            EXPECT_LE(run.peakKiB, kGoalKiB);
        }
    }
}

// The small variants of bench/make-hostile-extra.py: profiles, claimed chunks, empty deflate
// blocks, clear codes and arithmetic coding.
const std::string& hostileExtraFiles() {
    static const std::string dir = [] {
        const std::string d = test::scratchDir("hostile-extra");
        const test::ProcessResult r =
            test::runProcess({TAMRILO_BENCH_DIR "/make-hostile-extra.py", "--quick", d});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return d;
    }();
    return dir;
}

TEST(Hostile, CostlyProfilesChunksCodesAndBlocksAreBounded) {
    const struct {
        const char* name;
        int exitCode;
        const char* says;   // part of standard error
        const char* warns;  // the warning, or null for none
    } cases[] = {
        // Converted with tables of its own, not Little CMS's unoptimised pipeline.
        {"png-rgb16-1024sq-linear.png", 0, "PNG 1024×1024 → 97×32", nullptr},
        // Refused before Little CMS builds anything; the picture is converted without it.
        {"png-profile-2000-matrices.png", 0, "PNG 240×32 → 240×32",
         "Das eingebettete Farbprofil ist zu aufwendig (2000 Stufen) und wird nicht verwendet; "
         "das Bild gilt als sRGB."},
        {"png-200000-empty-blocks.png", 1,
         "PNG-Bild wird nicht gelesen: die komprimierten Bilddaten sind weit größer als die "
         "Zeilen, die sie ergeben (etwa leere Deflate-Blöcke)",
         nullptr},
        {"png-8-empty-blocks.png", 0, "PNG 1×1 → 97×32", nullptr},
        // Within the bytes the rows allow, but counted block by block.
        {"png-4096x2048-empty-blocks-between-rows.png", 1,
         "PNG-Bild wird nicht gelesen: die komprimierten Bilddaten bestehen aus mehr als 12.288 "
         "Deflate-Blöcken",
         nullptr},
        // As much data as that, packed by zlib, also with a flush after each row.
        {"png-noise-1800x1600.png", 0, "PNG 1800×1600 → 97×32", nullptr},
        {"png-noise-1800x1600-flushed.png", 0, "PNG 1800×1600 → 97×32", nullptr},
        {"gif-1x1-2MiB-clear-codes.gif", 1,
         "GIF-Bild wird nicht gelesen: die Bilddaten haben mehr als 1.310.719 LZW-Löschcodes",
         nullptr},
        {"gif-1x1-3KiB-clear-codes.gif", 0, "GIF 1×1 → 97×32", nullptr},
        {"gif-code-size-11.gif", 1,
         "GIF-Bild kann nicht dekodiert werden: die LZW-Codegröße 11 ist ungültig (höchstens 8)",
         nullptr},
        {"jpeg-arith-cmyk-32768sq-empty.jpg", 1,
         "JPEG-Bild wird nicht gelesen: 32768 × 32768 = 1.073.741.824 Punkte, arithmetisch "
         "kodiert; erlaubt sind davon höchstens 50.331.648 Punkte.",
         nullptr},
        {"jpeg-arith-grey-256sq-restarts.jpg", 0, "JPEG 256×256 → 97×32", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConverterRun run = convert(hostileExtraFiles() + "/" + c.name);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        if (c.warns != nullptr) {
            EXPECT_NE(run.err.find(std::string("Warnung: ") + hostileExtraFiles() + "/" + c.name +
                                   ": " + c.warns),
                      std::string::npos)
                << run.err;
        } else {
            EXPECT_EQ(run.err.find("Warnung"), std::string::npos) << run.err;
        }
#ifndef TAMRILO_UNDER_ASAN
        EXPECT_LE(run.peakKiB, kGoalKiB);
#endif
    }
}

// A profile's structure is judged from its bytes, each limit just within and just beyond.
TEST(Hostile, AProfileBeyondItsBudgetIsNamedBeforeUse) {
    const std::pair<const char*, const char*> cases[] = {
        {"icc-100-tags.icc", ""},
        {"icc-101-tags.icc", "101 Einträge"},
        {"icc-table-33-cubed.icc", ""},
        {"icc-table-255-cubed.icc", "mehr als 4.194.304 Tabellenwerte"},
        {"icc-64-segments.icc", ""},
        {"icc-65-segments.icc", "65 Abschnitte in einer Kurve"},
    };
    for (const auto& [name, says] : cases) {
        const std::string bytes = test::readText(hostileExtraFiles() + "/" + name);
        EXPECT_EQ(
            profileTooCostly({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
            says)
            << name;
    }
}

// A chunk of every kind libpng reads that claims 0x3FFFFFFF bytes in a file that ends after
// it: none may make libpng allocate what it claims before the bytes are there.
TEST(Hostile, NoChunkCostsMoreThanTheFileHolds) {
    for (const char* kind :
         {"bKGD", "cHRM", "eXIf", "gAMA", "hIST", "iCCP", "iTXt", "oFFs", "pCAL", "pHYs",
          "sBIT", "sCAL", "sPLT", "sRGB", "tEXt", "tIME", "tRNS", "zTXt", "PLTE", "IDAT"}) {
        SCOPED_TRACE(kind);
        const ConverterRun run =
            convert(hostileExtraFiles() + "/png-claims-" + std::string(kind) + ".png");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("PNG-Bild kann nicht dekodiert werden: die Datei endet vorzeitig"),
                  std::string::npos)
            << run.err;
#ifndef TAMRILO_UNDER_ASAN
        EXPECT_LE(run.peakKiB, kGoalKiB);
#endif
    }
}

TEST(Hostile, ControlBytesInTextFromAFileAreEscaped) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain Größe »x« ×", "plain Größe »x« ×"},
        {"\x1b]0;Titel\x07", "\\x1b]0;Titel\\x07"},
        {std::string("a\0b\n\t\x7f", 6), "a\\x00b\\x0a\\x09\\x7f"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},  // C1's CSI in UTF-8
        {"\x9b"
         "2J \xff \xc3",
         "\\x9b2J \\xff \\xc3"},                                  // bytes that are no UTF-8
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"},  // overlong, surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeControls(c.text), c.shown);
    }
    // A PAM's header word, as the window and the page show it too.
    const std::string pam = "P7\n\x1b[2J\n";
    const ScaledPicture picture =
        scalePictureBytes(test::Bytes(pam.begin(), pam.end()), Fit::Contain);
    EXPECT_EQ(picture.error,
              "PAM-Bild kann nicht dekodiert werden: unbekannte Kopfzeile »\\x1b[2J«");
}

TEST(Hostile, StandardInputAboveTheLimitIsRefusedWithinTheBound) {
    const std::string file = test::scratchDir("hostile-stdin") + "/gross.png";
    test::Bytes big(kMaxImportBytes + 4096, 0);
    const char png[] = "\x89PNG\r\n\x1a\n";
    std::copy(png, png + 8, big.begin());
    test::writeFile(file, big);
    const ConverterRun run = convert(file, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Standardeingabe: Datei kann nicht gelesen werden: " +
                           tooLargeReason(kMaxImportBytes)),
              std::string::npos)
        << run.err;
#ifndef TAMRILO_UNDER_ASAN
    // Standard input has no size to look at first: what it sends is held, within the rule.
    EXPECT_LE(run.peakKiB, memoryBudget(big.size()) / 1024);
#endif
}

// A large file whose header claims a picture beyond the limits is refused from that header,
// without being read.
TEST(Hostile, ALargeFileWithARefusedHeaderIsNotRead) {
    const std::string file = test::scratchDir("hostile-header") + "/gross.png";
    // Made and dropped before the run: a forked child would count its pages as its own.
    test::Bytes big(100u << 20, 0);
    const test::Bytes head =
        test::bytes({0x89, 'P', 'N', 'G',  '\r', '\n', 0x1A, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
                     'R',  0,   1,   0x86, 0xA0, 0,    1,    0x86, 0xA0, 8, 0, 0,  0,   0});
    std::copy(head.begin(), head.end(), big.begin());
    test::writeFile(file, big);
    big = test::Bytes();
    const ConverterRun run = convert(file);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("PNG-Bild wird nicht gelesen: 100000 × 100000"), std::string::npos)
        << run.err;
    if (kMeasurePeakMemory) {
        EXPECT_LE(run.peakKiB, kGoalKiB);
    }
}

// A camera's photo: 6000 x 4000 points, progressive, with the grain of a real one. It
// converts, within the memory its file size allows.
TEST(Hostile, AProgressivePhotoOfTwentyFourMegapixelsConverts) {
    const std::string file = test::scratchDir("hostile-photo") + "/foto.jpg";
    const test::ProcessResult made = test::runProcess(
        {"/usr/bin/python3", "-c",
         "import sys\n"
         "from PIL import Image\n"
         "w, h = 6000, 4000\n"
         "g = Image.linear_gradient('L').resize((w, h))\n"
         "n = Image.effect_noise((w, h), 40)\n"
         "Image.merge('RGB', (g, n, Image.blend(g, n, 0.5))).save(sys.argv[1], 'JPEG',"
         " quality=90, progressive=True)\n",
         file});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const ConverterRun run = convert(file);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("JPEG 6000×4000"), std::string::npos) << run.err;
    const std::uintmax_t size = std::filesystem::file_size(file);
    std::printf("[          ] %ju bytes, peak %ld KiB\n", size, run.peakKiB);
    RecordProperty("photo_peak_kib", static_cast<int>(run.peakKiB));
#ifndef TAMRILO_UNDER_ASAN
    EXPECT_LE(run.peakKiB, static_cast<long>(memoryBudget(size) / 1024));
#endif
}

// A small picture of every kind the core decodes itself or through a library.
std::vector<std::pair<std::string, test::Bytes>> smallPictures() {
    auto text = [](const std::string& t) { return test::Bytes(t.begin(), t.end()); };
    std::vector<std::pair<std::string, test::Bytes>> out = {
        {"PGM", text("P5\n2 2\n255\n") + test::Bytes(4, 0)},
        {"PCX", test::pcxHeader(5, 240, 8) + test::Bytes(240 * 32, 0)},
    };
    for (const char* name : {"exact-grey.png", "near-q100.jpg", "exact.gif", "exact-rle8.bmp"}) {
        const std::string data =
            test::readText(TAMRILO_FUZZ_DIR "/corpus-import/" + std::string(name));
        out.emplace_back(name, test::Bytes(data.begin(), data.end()));
    }
    return out;
}

TEST(Hostile, AStopSetBeforeCancelsEveryDecoder) {
    const std::atomic<bool> stop{true};
    for (const auto& [name, data] : smallPictures()) {
        SCOPED_TRACE(name);
        const ScaledPicture stopped = scalePictureBytes(data, Fit::Contain, &stop);
        EXPECT_TRUE(stopped.cancelled);
        EXPECT_EQ(stopped.error, "Abgebrochen.");
        EXPECT_TRUE(stopped.warnings.empty());
        const ScaledPicture whole = scalePictureBytes(data, Fit::Contain);
        EXPECT_FALSE(whole.cancelled);
        EXPECT_TRUE(whole.ok()) << whole.error;
    }
    const std::vector<std::uint8_t> rgba(4 * 8 * 8, 0);
    EXPECT_TRUE(scaleRgba(rgba, 8, 8, "PNG", Fit::Contain, &stop).cancelled);

    // A picture being imported keeps no cancelled result: the next call decodes.
    PictureImport picture("bild.pgm", smallPictures()[0].second);
    EXPECT_TRUE(picture.scaled(Fit::Cover, &stop).cancelled);
    EXPECT_TRUE(picture.scaled(Fit::Cover).ok());
}

TEST(Hostile, AStopFromAnotherThreadEndsALongDecoding) {
    // 49 million points, half a second or more to decode: the stop comes long before the end.
    const FileBytes file =
        readPictureFile(hostileFiles() + "/png-7000sq.png", needsImport, kMaxImportBytes);
    ASSERT_TRUE(file.ok()) << file.failure->text;
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
    });
    const ScaledPicture picture = scalePictureBytes(file.bytes, Fit::Contain, &stop);
    stopper.join();
    EXPECT_TRUE(picture.cancelled);
    EXPECT_EQ(picture.error, "Abgebrochen.");
    for (float v : picture.grey) {
        ASSERT_EQ(v, 255.0f);  // nothing half-scaled is handed out
    }
}

// The bytes of a literal, NULs included.
template <std::size_t N>
test::Bytes bytesOf(const char (&s)[N]) {
    return test::Bytes(s, s + N - 1);
}

TEST(Hostile, LibraryReasonsComeInGerman) {
    const struct {
        const char* name;
        test::Bytes data;
        const char* says;
    } cases[] = {
        {"GIF, a record of no known kind", bytesOf("GIF89a\x0a\0\x0a\0\0\0\0\x99"),
         "GIF-Bild kann nicht dekodiert werden: ein Abschnitt unbekannter Art"},
        {"lossless JPEG", bytesOf("\xff\xd8\xff\xc3\0\x0b\x08\0\x10\0\x10\x01\x01\x11\0"),
         "JPEG-Bild kann nicht dekodiert werden: diese Art JPEG (SOF 0xC3"},
        {"PNG with a critical chunk of no known kind",
         bytesOf("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\0\0\0\0"
                 "\x3a\x7e\x9b\x55\0\0\0\0"
                 "ABCD\xdb\x17\x20\xa5"),
         "PNG-Bild kann nicht dekodiert werden: der Block ABCD ist unbekannt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaledPicture picture = scalePictureBytes(c.data, Fit::Contain);
        EXPECT_NE(picture.error.find(c.says), std::string::npos) << picture.error;
    }
    // Reasons of no known kind keep the library's words.
    EXPECT_EQ(pngReason("IHDR: CRC error"),
              "die Prüfsumme von IHDR stimmt nicht; die Datei ist beschädigt");
    EXPECT_EQ(pngReason("something new"), "libpng meldet einen Fehler (something new)");
    EXPECT_EQ(jpegReason(-1, 0, "Bogus thing"), "libjpeg meldet einen Fehler (Bogus thing)");
    EXPECT_EQ(gifReason(999, "Odd"), "giflib meldet einen Fehler (Odd)");
}

}  // namespace
}  // namespace tamrilo
