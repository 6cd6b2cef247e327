/*
 * Converts host errno values into the Win32 codes of Win32Error.h, keeps a last error for each
 * thread, and gives the German message text for a code. win32ErrorFromErrno handles network errno
 * values first, through isNetworkErrno and networkErrorFromErrno, then maps the rest in one
 * switch. setLastErrorFromErrno passes that mapping into the thread_local slot that lastError
 * reads, so a code must be read on the thread that set it. systemErrorText looks the code up in
 * kErrorTexts and falls back to a numbered text for an unknown code.
 */
#include "platform/Win32Error.h"

#include <cerrno>

namespace platform {

namespace {

// Each thread has its own slot, so a failure recorded on one thread never overwrites the code
// another thread is about to read. Each new thread starts at ERROR_SUCCESS.
thread_local quint32 tLastError = ERROR_SUCCESS;

// One row of kErrorTexts: a Win32 code and its message as a UTF-8 string literal, which lives for
// the whole run.
struct ErrorText {
    quint32 code;
    const char* text;
};

// Worded exactly as German Windows XP's system messages, so the program's error boxes
// read as they always did. Ordered by code.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_SUCCESS, "Der Vorgang wurde erfolgreich beendet."},
    {ERROR_INVALID_FUNCTION, "Unzulässige Funktion."},
    {ERROR_FILE_NOT_FOUND, "Das System kann die angegebene Datei nicht finden."},
    {ERROR_PATH_NOT_FOUND, "Das System kann den angegebenen Pfad nicht finden."},
    {ERROR_TOO_MANY_OPEN_FILES, "Das System kann die Datei nicht öffnen."},
    {ERROR_ACCESS_DENIED, "Zugriff verweigert"},
    {ERROR_INVALID_HANDLE, "Das Handle ist ungültig."},
    {ERROR_NOT_ENOUGH_MEMORY,
     "Nicht genügend Speicher verfügbar, um diesen Befehl zu verarbeiten."},
    {ERROR_BAD_FORMAT, "Es wurde versucht, ein Programm mit einem falschen Format zu laden."},
    {ERROR_INVALID_DATA, "Die Daten sind unzulässig."},
    {ERROR_OUTOFMEMORY, "Nicht genügend Speicher, um diesen Vorgang auszuführen."},
    {ERROR_INVALID_DRIVE, "Das System kann das angegebene Laufwerk nicht finden."},
    {ERROR_CURRENT_DIRECTORY, "Das Verzeichnis kann nicht entfernt werden."},
    {ERROR_NOT_SAME_DEVICE,
     "Das System kann die Datei nicht auf ein anderes Laufwerk verschieben."},
    {ERROR_NO_MORE_FILES, "Es sind keine weiteren Dateien vorhanden."},
    {ERROR_WRITE_PROTECT, "Der Datenträger ist schreibgeschützt."},
    {ERROR_BAD_UNIT, "Das angegebene Gerät kann nicht gefunden werden."},
    {ERROR_NOT_READY, "Das Gerät ist nicht bereit."},
    {ERROR_CRC, "Datenfehler (CRC-Prüfung)."},
    {ERROR_SEEK, "Das Laufwerk kann einen bestimmten Bereich oder eine Spur auf dem Datenträger "
                 "nicht finden."},
    {ERROR_WRITE_FAULT, "Das System kann nicht auf das angegebene Gerät schreiben."},
    {ERROR_READ_FAULT, "Das System kann nicht von dem angegebenen Gerät lesen."},
    {ERROR_GEN_FAILURE, "Ein an das System angeschlossenes Gerät funktioniert nicht."},
    {ERROR_SHARING_VIOLATION, "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem "
                              "anderen Prozess verwendet wird."},
    {ERROR_LOCK_VIOLATION, "Der Prozess kann nicht auf die Datei zugreifen, da ein anderer "
                           "Prozess einen Teil der Datei gesperrt hat."},
    {ERROR_HANDLE_EOF, "Das Ende der Datei wurde erreicht."},
    {ERROR_HANDLE_DISK_FULL, "Der Datenträger ist voll."},
    {ERROR_NOT_SUPPORTED, "Die Anforderung wird nicht unterstützt."},
    {ERROR_BAD_NETPATH, "Der Netzwerkpfad wurde nicht gefunden."},
    {ERROR_UNEXP_NET_ERR, "Unerwarteter Netzwerkfehler."},
    {ERROR_NETNAME_DELETED, "Der angegebene Netzwerkname ist nicht mehr verfügbar."},
    {ERROR_BAD_NET_NAME, "Der Netzwerkname wurde nicht gefunden."},
    {ERROR_FILE_EXISTS, "Die Datei ist vorhanden."},
    {ERROR_CANNOT_MAKE, "Das Verzeichnis oder die Datei kann nicht erstellt werden."},
    {ERROR_INVALID_PARAMETER, "Falscher Parameter."},
    {ERROR_OPEN_FAILED,
     "Das System kann das angegebene Gerät bzw. die angegebene Datei nicht öffnen."},
    {ERROR_BUFFER_OVERFLOW, "Der Dateiname ist zu lang."},
    {ERROR_DISK_FULL, "Auf dem Datenträger ist nicht genug Speicherplatz vorhanden."},
    {ERROR_CALL_NOT_IMPLEMENTED, "Diese Funktion wird auf diesem System nicht unterstützt."},
    {ERROR_SEM_TIMEOUT, "Das Zeitlimit für die Semaphore wurde erreicht."},
    {ERROR_INSUFFICIENT_BUFFER, "Der an einen Systemaufruf übergebene Datenbereich ist zu klein."},
    {ERROR_INVALID_NAME, "Die Syntax für den Dateinamen, Verzeichnisnamen oder die "
                         "Datenträgerbezeichnung ist falsch."},
    {ERROR_DIR_NOT_EMPTY, "Das Verzeichnis ist nicht leer."},
    {ERROR_PATH_BUSY, "Der angegebene Pfad kann momentan nicht verwendet werden."},
    {ERROR_BAD_PATHNAME, "Der angegebene Pfad ist ungültig."},
    {ERROR_ALREADY_EXISTS,
     "Eine Datei kann nicht erstellt werden, wenn sie bereits vorhanden ist."},
    {ERROR_BAD_EXE_FORMAT, "%1 ist keine zulässige Win32-Anwendung."},
    {ERROR_FILENAME_EXCED_RANGE, "Der Dateiname oder die Erweiterung ist zu lang."},
    {ERROR_FILE_TOO_LARGE, "Die Dateigröße überschreitet den zulässigen Grenzwert und kann nicht "
                           "gespeichert werden."},
    {ERROR_DIRECTORY, "Der Verzeichnisname ist ungültig."},
    {ERROR_OPERATION_ABORTED, "Der E/A-Vorgang wurde wegen eines Threadendes oder einer "
                              "Anwendungsanforderung abgebrochen."},
    {ERROR_IO_DEVICE,
     "Die Anforderung konnte wegen eines E/A-Gerätefehlers nicht ausgeführt werden."},
    {ERROR_TOO_MANY_LINKS, "Es wurde versucht, mehr Verknüpfungen mit einer Datei zu erstellen, "
                           "als das Dateisystem unterstützt."},
    {ERROR_NO_ASSOCIATION, "Der angegebenen Datei ist keine Anwendung zugeordnet."},
    {ERROR_CANCELLED, "Der Vorgang wurde vom Benutzer abgebrochen."},
    {ERROR_FILE_CORRUPT, "Die Datei oder das Verzeichnis ist beschädigt und nicht lesbar."},
    {ERROR_CANT_ACCESS_FILE, "Das System kann nicht auf die Datei zugreifen."},
    {ERROR_CANT_RESOLVE_FILENAME, "Der Name der Datei kann vom System nicht aufgelöst werden."},
};

// Only reached for values that isNetworkErrno accepts. A stale handle on a share reads as a lost
// network name, and an unreachable host or network reads as a missing network path. Every other
// network value, such as ECONNRESET, falls to ERROR_UNEXP_NET_ERR.
quint32 networkErrorFromErrno(int err) {
    switch (err) {
    case ESTALE:
        return ERROR_NETNAME_DELETED;
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
        return ERROR_BAD_NETPATH;
    default:
        return ERROR_UNEXP_NET_ERR;
    }
}

// A value outside this set never reaches networkErrorFromErrno, so a case added there without
// adding it here has no effect.
bool isNetworkErrno(int err) {
    switch (err) {
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN:
    case EREMOTEIO:
        return true;
    default:
        return false;
    }
}

} // namespace

quint32 win32ErrorFromErrno(int err) {
    // This check runs before the switch, so a switch case for any value in the network set would
    // never be reached. For example, ECONNREFUSED gives ERROR_UNEXP_NET_ERR, not
    // ERROR_GEN_FAILURE.
    if (isNetworkErrno(err))
        return networkErrorFromErrno(err);
    switch (err) {
    // 0 is no failure, so a caller may pass errno without checking it first and get ERROR_SUCCESS
    // back.
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case EAGAIN: // a held lock (flock, F_SETLK)
        return ERROR_LOCK_VIOLATION;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EIO:
        return ERROR_IO_DEVICE;
    case EINVAL:
    case EFAULT:
    case EOVERFLOW:
        return ERROR_INVALID_PARAMETER;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    // ETIMEDOUT is not in the network set, so a timeout reads as ERROR_SEM_TIMEOUT even on a
    // remote drive.
    case ETIMEDOUT:
        return ERROR_SEM_TIMEOUT;
    // A path with no device or no medium behind it reads as a drive that is not ready.
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return ERROR_NOT_READY;
    case ECANCELED:
        return ERROR_CANCELLED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case EMLINK:
        return ERROR_TOO_MANY_LINKS;
    case EILSEQ: // a name the file system cannot store
        return ERROR_INVALID_NAME;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    case ENOSYS:
        return ERROR_CALL_NOT_IMPLEMENTED;
    case EUCLEAN:
        return ERROR_FILE_CORRUPT;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// A linear scan that returns the first row with the code. The text is decoded as UTF-8 because the
// literals hold non-ASCII letters.
QString systemErrorText(quint32 code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    }
    // The code is written in decimal, so 9999 gives "Unbekannter Fehler (Code 9999).".
    return QStringLiteral("Unbekannter Fehler (Code %1).").arg(code);
}

void setLastError(quint32 code) {
    tLastError = code;
}

quint32 lastError() {
    return tLastError;
}

// Stores the code and also returns it, so a failing call can record the error and return it in one
// step. For example, ENOENT stores and returns 2.
quint32 setLastErrorFromErrno(int err) {
    const quint32 code = win32ErrorFromErrno(err);
    setLastError(code);
    return code;
}

} // namespace platform
