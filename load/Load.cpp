#include "load/Load.h"

#include <utility>

#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"

namespace tamrilo {

namespace {

// The report line with the forms' notes: a picture converted in full width says so (where the
// machine has a choice of width), one for another machine than the PC-E500 names it, and a file
// that gave no report line still gets one that says it.
std::optional<std::string> reportInForm(const std::optional<std::string>& findings,
                                        const OutputForm& form) {
    std::optional<std::string> report = findings;
    const auto add = [&report](std::string_view note) {
        report = report ? *report + ", " + std::string(note) : std::string(note);
    };
    const Machine& machine = machineOf(form.machine);
    for (const FormChoice& choice : kForms) {
        const bool noWidth = choice.on == &OutputForm::fullWidth && !machine.hasFullWidth();
        if (form.*choice.on && !choice.report.empty() && !noWidth) {
            add(choice.report);
        }
    }
    if (machine.id != kPcE500.id) {
        add(machine.name);
    }
    return report;
}

LoadResult finish(LoadResult result, OutputForm form) {
    // The lines are for the screen the picture was made for.
    form.machine = result.picture.machine;
    result.form = form;
    result.report = reportInForm(result.findings, form);
    result.lines = basicLines(result.picture, form);
    return result;
}

ImportOptions forMachine(ImportOptions options, const OutputForm& form) {
    options.machine = form.machine;
    return options;
}

LoadResult failed(Failure failure) {
    LoadResult result;
    result.failure = std::move(failure);
    return result;
}

LoadFile fromFileBytes(FileBytes file) {
    LoadFile out;
    if (!file.ok()) {
        out.failure = std::move(file.failure);
        return out;
    }
    out.needsImport = needsImport(file.bytes);
    out.bytes = std::move(file.bytes);
    return out;
}

}  // namespace

std::vector<std::string> LoadResult::text() const {
    std::vector<std::string> out;
    if (report) {
        out.push_back(*report);
    }
    out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

LoadFile readLoadFile(const std::string& path) {
    return fromFileBytes(readPictureFile(path, needsImport, kMaxImportBytes));
}

LoadFile readLoadStream(int fd) {
    return fromFileBytes(readPictureStream(fd, needsImport, kMaxImportBytes));
}

LoadFile takeLoadBytes(std::vector<std::uint8_t> bytes) {
    LoadFile out;
    out.needsImport = needsImport(bytes);
    if (out.needsImport && bytes.size() > kMaxImportBytes) {
        out.failure = Failure{FailureKind::Unreadable, tooLargeReason(kMaxImportBytes)};
        return out;
    }
    out.bytes = std::move(bytes);
    return out;
}

LoadResult loadOneBit(std::span<const std::uint8_t> bytes, const ImageStore& before,
                      const OutputForm& form) {
    LoadResult result;
    result.picture = before;
    result.picture.machine = form.machine;
    const PcxReport report = decodePcx(bytes, result.picture);
    result.findings = report.reportLine();
    result.warnings = report.warnings();
    return finish(std::move(result), form);
}

LoadResult loadScaled(const ScaledPicture& scaled, const ImportOptions& options,
                      const ImageStore& before, const OutputForm& form) {
    if (auto failure = scaled.failure()) {
        return failed(std::move(*failure));
    }
    LoadResult result;
    result.picture = before;
    renderOneBit(scaled, options, result.picture);
    result.findings = importReport(scaled, options);
    result.warnings = scaled.warnings;
    return finish(std::move(result), form);
}

LoadResult loadImported(PictureImport& picture, const ImportOptions& options,
                        const ImageStore& before, const OutputForm& form) {
    return loadScaled(picture.scaled(forMachine(options, form)), options, before, form);
}

LoadResult loadBytes(std::span<const std::uint8_t> bytes, const ImportOptions& options,
                     const ImageStore& before, const OutputForm& form) {
    if (!needsImport(bytes)) {
        return loadOneBit(bytes, before, form);
    }
    // Decoded for this one fit only: nobody will ask for another.
    return loadScaled(scalePictureBytes(bytes, forMachine(options, form)), options, before, form);
}

LoadResult inForm(const LoadResult& loaded, const OutputForm& form) {
    return finish(loaded, form);
}

}  // namespace tamrilo
