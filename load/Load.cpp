#include "load/Load.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"
#include "import/render/FitArea.h"

namespace tamrilo {

namespace {

// Files above this size are refused from their header when that shows a refused picture.
constexpr std::uintmax_t kHeaderCheckBytes = 16u << 20;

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
    if (std::string why = unreadReason(file.bytes); !why.empty()) {
        out.failure = Failure{FailureKind::Undecodable, std::move(why)};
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
    // A large file whose header shows a picture refused for its size is refused from that
    // header, before it is read whole; a small one costs little to read, and is refused by
    // its decoder as it always was.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const FileBytes head = !ec && size > kHeaderCheckBytes ? readPictureFile(path) : FileBytes{};
    if (head.ok() && !head.bytes.empty() && needsImport(head.bytes)) {
        FileParts parts(path);
        const auto more = [&parts](std::uint64_t offset, std::size_t length) {
            return parts.read(offset, length);
        };
        if (std::string why = headerRefusal(head.bytes, more); !why.empty()) {
            LoadFile out;
            out.failure = Failure{FailureKind::Undecodable, std::move(why)};
            return out;
        }
    }
    return fromFileBytes(readPictureFile(path, needsImport, kMaxImportBytes));
}

LoadFile readLoadStream(int fd) {
    return fromFileBytes(readPictureStream(fd, needsImport, kMaxImportBytes));
}

LoadFile takeLoadBytes(std::vector<std::uint8_t> bytes) {
    LoadFile out;
    if (std::string why = unreadReason(bytes); !why.empty()) {
        out.failure = Failure{FailureKind::Undecodable, std::move(why)};
        return out;
    }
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

ImportOptions fittedToForm(ImportOptions options, const OutputForm& form) {
    const Machine& machine = machineOf(form.machine);
    options.machine = form.machine;
    options.areaWidth = form.fullWidth ? machine.width : machine.defaultColumns();
    return options;
}

LoadResult loadScaled(const ScaledPicture& scaled, const ImportOptions& options,
                      const ImageStore& before, const OutputForm& form,
                      std::shared_ptr<PictureImport> source) {
    if (auto failure = scaled.failure()) {
        return failed(std::move(*failure));
    }
    LoadResult result;
    result.source = std::move(source);
    result.choices = options;
    result.picture = before;
    renderOneBit(scaled, options, result.picture);
    result.findings = importReport(scaled, options);
    result.warnings = scaled.warnings;
    return finish(std::move(result), form);
}

LoadResult loadImported(PictureImport& picture, const ImportOptions& options,
                        const ImageStore& before, const OutputForm& form) {
    const ImportOptions fitted = fittedToForm(options, form);
    return loadScaled(picture.scaled(fitted), fitted, before, form);
}

LoadResult loadImported(std::shared_ptr<PictureImport> picture, const ImportOptions& options,
                        const ImageStore& before, const OutputForm& form) {
    const ImportOptions fitted = fittedToForm(options, form);
    const ScaledPicture& scaled = picture->scaled(fitted);
    return loadScaled(scaled, fitted, before, form, std::move(picture));
}

LoadResult loadBytes(std::span<const std::uint8_t> bytes, const ImportOptions& options,
                     const ImageStore& before, const OutputForm& form) {
    if (std::string why = unreadReason(bytes); !why.empty()) {
        return failed(Failure{FailureKind::Undecodable, std::move(why)});
    }
    if (!needsImport(bytes)) {
        return loadOneBit(bytes, before, form);
    }
    // Decoded for this one fit only: nobody will ask for another.
    const ImportOptions fitted = fittedToForm(options, form);
    return loadScaled(scalePictureBytes(bytes, fitted), fitted, before, form);
}

LoadResult inForm(const LoadResult& loaded, const OutputForm& form) {
    const ImportOptions fitted = fittedToForm(loaded.choices, form);
    if (loaded.source != nullptr && (fitted.areaWidth != loaded.choices.areaWidth ||
                                     fitted.machine != loaded.choices.machine)) {
        // The same picture and store, fitted into the columns this form converts.
        LoadResult again = loadImported(loaded.source, loaded.choices, loaded.picture, form);
        if (again.ok()) {
            return again;
        }
    }
    return finish(loaded, form);
}

}  // namespace tamrilo
