/*
 * Turns an errno value into the German text a user reads, by a linear search of a small fixed
 * table. systemFailure calls systemReason for the wording and packs it with the caller's kind and
 * the number into one Failure.
 */
#include "image/Failure.h"

#include <cerrno>

namespace tamrilo {

namespace {

// One errno value and its wording; text points to a string literal, so nothing has to be freed.
struct Reason {
    int number;
    const char* text;
};

// Worded as the German system messages word them, so that a user who knows those meets them.
constexpr Reason kReasons[] = {
    {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    {EACCES, "Keine Berechtigung"},
    {EPERM, "Die Operation ist nicht erlaubt"},
    {EISDIR, "Ist ein Verzeichnis"},
    {ENOTDIR, "Ist kein Verzeichnis"},
    {EROFS, "Dateisystem ist nur lesbar"},
    {ENOSPC, "Auf dem Gerät ist kein Speicherplatz mehr verfügbar"},
    {EDQUOT, "Der zugewiesene Plattenplatz (Quota) ist überschritten"},
    {EFBIG, "Die Datei ist zu groß"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang"},
    {ELOOP, "Zu viele Ebenen aus symbolischen Links"},
    {EMFILE, "Zu viele offene Dateien"},
    {ENFILE, "Zu viele offene Dateien im System"},
    {EIO, "Eingabe-/Ausgabefehler"},
    {EEXIST, "Die Datei existiert bereits"},
    {EXDEV, "Ungültiger Link über Gerätegrenzen hinweg"},
    {EBUSY, "Das Gerät oder die Ressource ist belegt"},
    {ETXTBSY, "Die Datei wird gerade als Programm ausgeführt"},
    {EINVAL, "Das Argument ist ungültig"},
    {ENXIO, "Kein solches Gerät oder keine solche Adresse"},
    {ENODEV, "Kein solches Gerät"},
    {EAGAIN, "Die Ressource ist zur Zeit nicht verfügbar"},
    {EPIPE, "Die Gegenseite hat die Verbindung geschlossen"},
    {EBADF, "Ungültiger Dateideskriptor"},
    {ENOMEM, "Nicht genügend Hauptspeicher verfügbar"},
};

}  // namespace

// The first match wins, so names that share one value, as EAGAIN and EWOULDBLOCK do on Linux, need
// a single row.
std::string systemReason(int errorNumber) {
    for (const Reason& r : kReasons) {
        if (r.number == errorNumber) {
            return r.text;
        }
    }
    // A number without a row still gives a non-empty text: 9999 becomes "Systemfehler 9999".
    return "Systemfehler " + std::to_string(errorNumber);
}

Failure systemFailure(FailureKind kind, int errorNumber) {
    // The braces fill Failure in the order its fields are declared.
    return Failure{kind, systemReason(errorNumber), errorNumber};
}

}  // namespace tamrilo
