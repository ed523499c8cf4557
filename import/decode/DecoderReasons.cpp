// German words for what libpng, libjpeg and giflib report about a damaged file. Only the
// reasons a file can cause are listed; the library's misuse by a program never reaches a user.
#include "import/decode/DecoderReasons.h"

#include "image/ShownText.h"

#include <cstdio>
#if TAMRILO_HAVE_JPEG
// jpeglib.h first: its configuration decides which codes jerror.h lists.
#include <jpeglib.h>
// jerror.h after it.
#include <jerror.h>
#endif
#if TAMRILO_HAVE_GIF
#include <gif_lib.h>
#endif

namespace tamrilo {

namespace {

// The last resort of the three translators below. The library's own words pass through
// escapeControls because they can carry text taken from the file, and they end up in a message
// shown to the user.
std::string unknownReason(const char* library, std::string_view message) {
    return std::string(library) + " meldet einen Fehler (" + escapeControls(message) + ")";
}

// Gives the low byte as two upper-case digits: 195 becomes "0xC3", and the mask keeps a negative
// value to two digits as well, so 16 characters always suffice. The only calls are in the libjpeg
// cases, so a build without libjpeg leaves it unused.
[[maybe_unused]] std::string hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value) & 0xFFu);
    return text;
}

// Case-sensitive, for messages whose wording goes on after the known part.
bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

// Runs from exact causes to general ones, and the first match wins. The tests on memory, order and
// missing blocks must stay above the one that takes everything left over from IDAT.
std::string pngReason(std::string_view message) {
    // A chunk's error comes as "IDAT: reason".
    std::string chunk;
    std::string_view reason = message;
    // The size test comes first, so that the two index reads stay inside the message, and it also
    // demands at least one character of reason. "IDAT: CRC error" splits into "IDAT" and "CRC
    // error"; without a colon and space at that place, chunk stays empty and the whole message is
    // the reason.
    if (message.size() > 6 && message[4] == ':' && message[5] == ' ') {
        chunk = std::string(message.substr(0, 4));
        reason = message.substr(6);
    }
    // Worded as the subject of a sentence. The checksum text below needs another grammatical case
    // and therefore builds its own.
    const std::string block = chunk.empty() ? std::string("ein Block") : "der Block " + chunk;
    if (reason == "CRC error") {
        return "die Prüfsumme von " + (chunk.empty() ? std::string("einem Block") : chunk) +
               " stimmt nicht; die Datei ist beschädigt";
    }
    // Tested ahead of the IDAT catch-all, which would otherwise call a file that merely ends early
    // damaged.
    if (reason == "Not enough image data" || reason == "Not enough compressed data") {
        return "die Bilddaten enden zu früh";
    }
    // A bare "invalid" says nothing without its chunk, so it counts here only for IHDR and further
    // down only for PLTE. For another chunk, as in "cHRM: invalid", it falls through to
    // unknownReason.
    if (reason == "Invalid IHDR data" || reason == "Invalid IHDR length" ||
        (chunk == "IHDR" && reason == "invalid")) {
        return "der Kopf (IHDR) ist ungültig";
    }
    if (contains(reason, "Missing IHDR") || reason == "missing IHDR") {
        return "der Kopf (IHDR) fehlt";
    }
    // Matches a longer text such as "Missing PLTE before IDAT" too.
    if (contains(reason, "Missing PLTE")) {
        return "die Palette (PLTE) fehlt";
    }
    if (reason == "bad adaptive filter value") {
        return "eine Zeile nennt einen unbekannten Filter";
    }
    if (reason == "invalid chunk type") {
        return "ein Block hat einen ungültigen Namen";
    }
    if (reason == "chunk data is too large" || reason == "unknown chunk exceeds memory limits") {
        return block + " ist größer als erlaubt";
    }
    if (reason == "PNG unsigned integer out of range") {
        return "eine Längenangabe ist zu groß";
    }
    if (reason == "out of place") {
        return block + " steht an falscher Stelle";
    }
    if (contains(reason, "unhandled critical chunk") || contains(reason, "unknown critical")) {
        return block + " ist unbekannt, aber zum Lesen nötig";
    }
    if (reason == "Out of memory" || reason == "Out of Memory" ||
        contains(reason, "Insufficient memory")) {
        return "zu wenig Speicher";
    }
    // Whatever IDAT reason is still unmatched here is taken as damaged data, so zlib's many
    // wordings need no list: "IDAT: incorrect header check" ends here. The three full texts cover
    // the same damage reported without a chunk name.
    if (chunk == "IDAT" || reason == "Decompression error in IDAT" ||
        reason == "damaged LZ stream" || reason == "unexpected end of LZ stream") {
        // zlib's words: "invalid distance too far back", "incorrect header check", ...
        return "die komprimierten Bilddaten sind beschädigt";
    }
    if (chunk == "PLTE" && reason == "invalid") {
        return "die Palette (PLTE) ist ungültig";
    }
    // Passes the whole message, not the shortened reason, so that the chunk's name stays visible.
    return unknownReason("libpng", message);
}

// Chooses by code, so the wording of libjpeg's text doesn't matter; message is used only for codes
// not listed. Without libjpeg's headers the codes have no names here, and every call ends in that
// fallback.
std::string jpegReason(int code, int parameter, std::string_view message) {
#if TAMRILO_HAVE_JPEG
    // Made before the switch because several cases use it. Only the cases that print it or
    // hex(parameter) rely on the parameter; for the others it may hold anything.
    const std::string n = std::to_string(parameter);
    switch (code) {
        case JERR_NO_SOI:
            return "keine JPEG-Datei";
        case JERR_SOF_UNSUPPORTED:
            return "diese Art JPEG (SOF " + hex(parameter) +
                   ", etwa verlustfrei oder hierarchisch) wird nicht unterstützt";
        case JERR_BAD_PRECISION:
            return "eine Genauigkeit von " + n + " Bit je Wert wird nicht unterstützt";
        // The parameter is the largest side libjpeg accepts, not the size of this picture, and the
        // sentence is worded to fit that.
        case JERR_IMAGE_TOO_BIG:
            return "das Bild ist größer als " + n + " Punkte je Seite";
        case JERR_EMPTY_IMAGE:
            return "das Bild hat keine Höhe (DNL wird nicht unterstützt)";
        case JERR_WIDTH_OVERFLOW:
            return "das Bild ist zu breit";
        case JERR_BAD_LENGTH:
            return "eine Längenangabe ist ungültig";
        case JERR_UNKNOWN_MARKER:
            return "unbekannte Marke " + hex(parameter);
        // Each of these means a marker that is repeated, missing or out of turn, so one sentence
        // serves them all.
        case JERR_SOI_DUPLICATE:
        case JERR_SOF_DUPLICATE:
        case JERR_SOS_NO_SOF:
        case JERR_SOF_NO_SOS:
        case JERR_EOI_EXPECTED:
            return "die Abschnitte der Datei stehen nicht in gültiger Folge";
        case JERR_NO_IMAGE:
            return "die Datei enthält kein Bild";
        case JERR_BAD_HUFF_TABLE:
        case JERR_DHT_INDEX:
        case JERR_HUFF_CLEN_OVERFLOW:
        case JERR_HUFF_MISSING_CODE:
            return "eine Huffman-Tabelle ist ungültig";
        case JERR_NO_HUFF_TABLE:
            return "eine Huffman-Tabelle fehlt";
        case JERR_DQT_INDEX:
        case JERR_MISMATCHED_QUANT_TABLE:
            return "eine Quantisierungstabelle ist ungültig";
        case JERR_NO_QUANT_TABLE:
            return "eine Quantisierungstabelle fehlt";
        case JERR_DAC_INDEX:
        case JERR_DAC_VALUE:
            return "eine Tabelle der arithmetischen Kodierung ist ungültig";
        case JERR_NO_ARITH_TABLE:
            return "eine Tabelle der arithmetischen Kodierung fehlt";
        case JERR_BAD_COMPONENT_ID:
            return "ein Scan nennt eine Farbkomponente, die das Bild nicht hat";
        case JERR_COMPONENT_COUNT:
            return "zu viele Farbkomponenten (" + n + ")";
        case JERR_BAD_SAMPLING:
        case JERR_BAD_MCU_SIZE:
        case JERR_CCIR601_NOTIMPL:
        case JERR_FRACT_SAMPLE_NOTIMPL:
            return "die Unterabtastung der Farben wird nicht unterstützt";
        case JERR_BAD_PROGRESSION:
            return "die Scans eines progressiven JPEG sind ungültig";
        case JERR_BAD_J_COLORSPACE:
        case JERR_CONVERSION_NOTIMPL:
            return "der Farbraum wird nicht unterstützt";
        case JERR_ARITH_NOTIMPL:
        case JERR_NOT_COMPILED:
            return "arithmetische Kodierung wird von dieser libjpeg nicht unterstützt";
        case JERR_BAD_DCT_COEF:
            return "die Bilddaten sind beschädigt";
        case JERR_INPUT_EMPTY:
        case JERR_INPUT_EOF:
            return "die Datei endet vorzeitig";
        // libjpeg raises the second code when its buffers exceed the memory it may use and it has
        // no temporary storage to move them to, so both mean the same to the user.
        case JERR_OUT_OF_MEMORY:
        case JERR_NO_BACKING_STORE:
            return "das Dekodieren bräuchte mehr Speicher als erlaubt";
        // Leaves the switch for the return after the #endif, which both kinds of build share.
        default:
            break;
    }
#else
    (void)code;
    (void)parameter;
#endif
    return unknownReason("libjpeg", message);
}

// Works like jpegReason: the code decides, and the text serves only codes without a case, or all
// codes in a build without giflib.
std::string gifReason(int code, std::string_view message) {
#if TAMRILO_HAVE_GIF
    switch (code) {
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON:
            return "die Datei endet vorzeitig";
        case D_GIF_ERR_NOT_GIF_FILE:
            return "keine GIF-Datei";
        case D_GIF_ERR_NO_SCRN_DSCR:
            return "die Beschreibung des Bildschirms fehlt";
        case D_GIF_ERR_NO_IMAG_DSCR:
            return "die Beschreibung des Bildes fehlt";
        case D_GIF_ERR_NO_COLOR_MAP:
            return "die Farbtabelle fehlt";
        case D_GIF_ERR_WRONG_RECORD:
            return "ein Abschnitt unbekannter Art";
        case D_GIF_ERR_DATA_TOO_BIG:
            return "das Bild hat mehr Daten als Punkte";
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            return "zu wenig Speicher";
        case D_GIF_ERR_IMAGE_DEFECT:
            return "die Bilddaten sind beschädigt";
        default:
            break;
    }
#else
    (void)code;
#endif
    // An empty message would leave empty parentheses, so the number stands in: code 999 gives
    // "Fehler 999". The temporary string lives until the call returns, which is long enough for
    // the view unknownReason takes.
    return unknownReason("giflib",
                         message.empty() ? "Fehler " + std::to_string(code) : std::string(message));
}

}  // namespace tamrilo
