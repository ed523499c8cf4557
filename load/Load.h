// One load, as the window, the converter and the web page all do it: a file's bytes (or a
// browser's decoded points) and the user's choices in, and out the report line, the warnings,
// the lines and the one-bit picture for the store, or one failure with its German text. The
// front ends only read, ask and show what this returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codegen/OutputForm.h"
#include "image/Failure.h"
#include "image/ImageStore.h"
#include "import/Import.h"

namespace tamrilo {

struct LoadResult {
    // Empty when the load failed; nothing has changed then.
    std::optional<Failure> failure;
    // The report line without the form's note (for a one-bit PCX too short for a version
    // line, none), as the decoder found it; kept so that the load can be shown in another
    // form later.
    std::optional<std::string> findings;
    // The report line as the load appends it, with the form's note; none when the file gave
    // none and the form adds nothing.
    std::optional<std::string> report;
    std::vector<std::string> warnings;  // German, for a picture kept though not whole
    std::vector<std::string> lines;     // the BASIC lines in the chosen form
    ImageStore picture;                 // B and DPunkt as the store gets them; FileName as given
    OutputForm form;
    // An imported picture and the choices it was loaded with, so that another form can fit it
    // into its own columns; null for a one-bit PCX and for a picture that cannot be fitted anew.
    std::shared_ptr<PictureImport> source;
    ImportOptions choices;

    bool ok() const { return !failure.has_value(); }
    // What the load appends to a text: the report line (if any), then the lines.
    std::vector<std::string> text() const;
};

// A file read for a load: as much of it as the decoder needs, and which path it takes.
struct LoadFile {
    std::optional<Failure> failure;  // it could not be read
    std::vector<std::uint8_t> bytes;
    bool needsImport = false;  // a picture of another kind, made one-bit with the import's choices

    bool ok() const { return !failure.has_value(); }
};

// Reads a file (or standard input, an open descriptor) for a load: a one-bit PCX only as far
// as its decoder looks, any other picture whole up to the import's limit.
LoadFile readLoadFile(const std::string& path);
LoadFile readLoadStream(int fd);
// Bytes that reached the program some other way (the web page): told apart the same way, and
// refused when larger than the import reads.
LoadFile takeLoadBytes(std::vector<std::uint8_t> bytes);

// The choices with the area an imported picture is fitted into: the columns the form converts,
// on the form's machine.
ImportOptions fittedToForm(ImportOptions options, const OutputForm& form);

// A one-bit PCX (or a file of no known kind, which the PCX decoder reads with its warning)
// into a copy of `before`: points a short file does not supply stay as they were there.
LoadResult loadOneBit(std::span<const std::uint8_t> bytes, const ImageStore& before,
                      const OutputForm& form);

// A picture being imported, with the choices the user made, fitted into the columns the form
// converts on the form's machine; fails when it cannot be decoded at the choices' fit. Another
// form or machine fits it anew (inForm).
LoadResult loadImported(std::shared_ptr<PictureImport> picture, const ImportOptions& options,
                        const ImageStore& before, const OutputForm& form);
// The same for a picture the caller keeps: the load cannot fit it anew in another form.
LoadResult loadImported(PictureImport& picture, const ImportOptions& options,
                        const ImageStore& before, const OutputForm& form);

// A picture scaled elsewhere (another thread, or the dialog's cache), with those choices; fails
// when it could not be decoded; the lines are for the machine it was scaled for. With its
// source, another form fits it anew.
LoadResult loadScaled(const ScaledPicture& scaled, const ImportOptions& options,
                      const ImageStore& before, const OutputForm& form,
                      std::shared_ptr<PictureImport> source = nullptr);

// Either path, told from the bytes, with the choices given up front (the converter).
LoadResult loadBytes(std::span<const std::uint8_t> bytes, const ImportOptions& options,
                     const ImageStore& before, const OutputForm& form);

// The same picture shown in another form: its lines and its report line with that form's
// note, as a fresh load of it would give them; an imported picture is fitted into the new
// form's columns and machine, a one-bit picture for another machine needs loading again.
LoadResult inForm(const LoadResult& loaded, const OutputForm& form);

}  // namespace tamrilo
