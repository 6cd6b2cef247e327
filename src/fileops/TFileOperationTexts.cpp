/*
 * Builds the German message texts, button sets, default answers and captions for the engine's
 * questions, errors and progress dialog, working only from the question and error data.
 * questionText picks a sentence by question kind and hands Error questions to errorText. errorText
 * joins the item path, a participle from verbOf and the reason from reasonText. Names inside
 * questions go through nameOf, so a question shows only the last path component while an error
 * line shows the full path.
 */
#include "fileops/TFileOperationTexts.h"

#include "platform/Win32Error.h"

namespace TFileOperationTexts {

namespace {

// The last component of a Windows path; a drive root stays whole ("C:\").
QString nameOf(const QString& path) {
    // Trailing backslashes are removed, but never below three characters: "C:\Daten\" becomes
    // "C:\Daten", while "C:\" stays as it is.
    QString trimmed = path;
    while (trimmed.endsWith(u'\\') && trimmed.size() > 3)
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'\\');
    // With no backslash, or with one only as the last character (after trimming only a drive root
    // such as "C:\"), the whole string is returned; "C:\Daten\Bild.png" gives "Bild.png".
    if (slash < 0 || slash == trimmed.size() - 1)
        return trimmed;
    return trimmed.mid(slash + 1);
}

QString deleteQuestion(const TFileQuestion& q) {
    // toRecycleBin changes only the verb phrase; the sentence around it is the same.
    const QString where = q.toRecycleBin ? QStringLiteral("in den Papierkorb verschieben")
                                         : QStringLiteral("löschen");
    // A count above one wins over isFolder, so a question about several items never names a path.
    if (q.count > 1)
        return QStringLiteral("Sind Sie sicher, dass Sie diese %1 Elemente %2 möchten?")
            .arg(q.count)
            .arg(where);
    if (q.isFolder)
        return QStringLiteral("Sind Sie sicher, dass Sie den Ordner \"%1\" und den gesamten Inhalt "
                              "%2 möchten?")
            .arg(nameOf(q.path), where);
    return QStringLiteral("Sind Sie sicher, dass Sie \"%1\" %2 möchten?")
        .arg(nameOf(q.path), where);
}

QString nukeQuestion(const TFileQuestion& q) {
    if (q.isFolder)
        return QStringLiteral("Der Ordner \"%1\" kann nicht in den Papierkorb verschoben werden. "
                              "Soll er endgültig gelöscht werden?")
            .arg(nameOf(q.path));
    return QStringLiteral("Die Datei \"%1\" kann nicht in den Papierkorb verschoben werden. "
                          "Soll sie endgültig gelöscht werden?")
        .arg(nameOf(q.path));
}

QString verbOf(TFileOperation operation) {
    switch (operation) {
    case foCopy:
        return QStringLiteral("kopiert");
    case foMove:
        return QStringLiteral("verschoben");
    case foDelete:
        return QStringLiteral("gelöscht");
    case foRename:
        return QStringLiteral("umbenannt");
    }
    // A value outside the enum gives an empty string, as in the other switches here.
    return {};
}

} // namespace

QString questionText(const TFileQuestion& q) {
    switch (q.kind) {
    case TFileQuestionKind::Overwrite:
        // The first name is the target folder's last component and the second is the item's:
        // target "D:\Ziel" with path "C:\a.txt" gives "Ziel" and "a.txt".
        return QStringLiteral("Das Verzeichnis \"%1\" enthält bereits die Datei \"%2\". Soll die "
                              "vorhandene Datei überschrieben werden?")
            .arg(nameOf(q.target), nameOf(q.path));
    case TFileQuestionKind::MergeFolder:
        return QStringLiteral(
                   "Dieser Ordner enthält bereits einen Ordner namens \"%1\".\n\nWenn die Dateien "
                   "im vorhandenen Ordner denselben Namen haben wie die Dateien im Ordner, den Sie "
                   "verschieben oder kopieren, werden sie ersetzt. Möchten Sie den Ordner trotzdem "
                   "verschieben oder kopieren?")
            .arg(nameOf(q.path));
    case TFileQuestionKind::ConfirmDelete:
        return deleteQuestion(q);
    case TFileQuestionKind::NukeWarning:
        return nukeQuestion(q);
    // Unlike the other kinds, the target appears as the full path and does not go through nameOf.
    case TFileQuestionKind::CreateFolder:
        return QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden. Soll er erstellt werden?")
            .arg(q.target);
    case TFileQuestionKind::Error:
        // An Error question shows the same line that the run's error list uses.
        return errorText(q.error, q.operation);
    }
    return {};
}

// The order of each list is the order the dialog's buttons appear in; Yes to all comes last.
QList<TFileAnswer> answersFor(const TFileQuestion& q) {
    using A = TFileAnswer;
    switch (q.kind) {
    case TFileQuestionKind::Overwrite:
    case TFileQuestionKind::MergeFolder:
    case TFileQuestionKind::NukeWarning:
        return {A::Yes, A::No, A::Cancel, A::YesToAll};
    case TFileQuestionKind::ConfirmDelete:
    case TFileQuestionKind::CreateFolder:
        return {A::Yes, A::No};
    case TFileQuestionKind::Error:
        // When canRetry is false, Retry is dropped and only Skip and Abort remain.
        return q.canRetry ? QList<A>{A::Retry, A::Skip, A::Abort} : QList<A>{A::Skip, A::Abort};
    }
    return {};
}

TFileAnswer defaultAnswer(const TFileQuestion& q) {
    switch (q.kind) {
    case TFileQuestionKind::NukeWarning:
        return TFileAnswer::No;
    case TFileQuestionKind::Error:
        return TFileAnswer::Abort;
    // Every kind not listed, ConfirmDelete and CreateFolder included, falls to Yes.
    default:
        return TFileAnswer::Yes;
    }
}

QString messageKind(const TFileQuestion& q) {
    switch (q.kind) {
    case TFileQuestionKind::NukeWarning:
        return QStringLiteral("Warning");
    case TFileQuestionKind::Error:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Confirmation");
    }
}

QString buttonCaption(TFileAnswer answer) {
    switch (answer) {
    case TFileAnswer::Yes:
        return QStringLiteral("&Ja");
    case TFileAnswer::No:
        return QStringLiteral("&Nein");
    // Cancel and Abort share one caption; automationName still tells them apart.
    case TFileAnswer::Cancel:
    case TFileAnswer::Abort:
        return QStringLiteral("&Abbrechen");
    case TFileAnswer::YesToAll:
        return QStringLiteral("A&lle Ja");
    case TFileAnswer::Retry:
        return QStringLiteral("&Wiederholen");
    case TFileAnswer::Skip:
        return QStringLiteral("Ü&berspringen");
    }
    return {};
}

QString automationName(TFileAnswer answer) {
    switch (answer) {
    case TFileAnswer::Yes:
        return QStringLiteral("Yes");
    case TFileAnswer::No:
        return QStringLiteral("No");
    case TFileAnswer::Cancel:
        return QStringLiteral("Cancel");
    case TFileAnswer::YesToAll:
        return QStringLiteral("YesToAll");
    case TFileAnswer::Retry:
        return QStringLiteral("Retry");
    case TFileAnswer::Skip:
        // Skip is logged as "Ignore" rather than by its enum name, so an answer file has to use
        // that word.
        return QStringLiteral("Ignore");
    case TFileAnswer::Abort:
        return QStringLiteral("Abort");
    }
    return {};
}

QString reasonText(const TFileOperationError& error) {
    switch (error.code) {
    // Only System reads systemError; every other code ignores it.
    case TFileErrorCode::System:
        return platform::systemErrorText(error.systemError);
    case TFileErrorCode::SameFile:
        return QStringLiteral("Quell- und Zieldateiname sind identisch.");
    case TFileErrorCode::IntoItself:
        return QStringLiteral("Der Zielordner ist ein Unterordner des Quellordners.");
    case TFileErrorCode::TypeMismatch:
        return QStringLiteral("Am Ziel gibt es bereits ein Element dieses Namens, das kein "
                              "Element derselben Art (Datei oder Ordner) ist.");
    case TFileErrorCode::SpecialFile:
        return QStringLiteral("Gerätedateien und Sockets werden nicht kopiert.");
    case TFileErrorCode::NoRecycleBin:
        return QStringLiteral("Auf diesem Laufwerk gibt es keinen Papierkorb.");
    case TFileErrorCode::TargetExists:
        return QStringLiteral("Am ursprünglichen Ort gibt es bereits ein Element dieses Namens.");
    case TFileErrorCode::MountPoint:
        return QStringLiteral("Der Ordner gehört zu einem anderen Laufwerk und wurde übergangen.");
    case TFileErrorCode::TargetChanged:
        return QStringLiteral("Das Element wurde inzwischen geändert oder ersetzt und bleibt "
                              "erhalten.");
    case TFileErrorCode::SourceChanged:
        return QStringLiteral("Die Quelle wurde nach dem Kopieren geändert und bleibt erhalten; "
                              "das Ziel enthält den früheren Stand.");
    case TFileErrorCode::FolderNotEmpty:
        return QStringLiteral("Der Ordner enthält weitere Elemente und bleibt erhalten.");
    // InvalidPath and Cancelled carry no system code of their own, so they borrow the system texts
    // for path-not-found and for cancelled.
    case TFileErrorCode::InvalidPath:
        return platform::systemErrorText(platform::ERROR_PATH_NOT_FOUND);
    case TFileErrorCode::Cancelled:
        return platform::systemErrorText(platform::ERROR_CANCELLED);
    }
    return {};
}

QString errorText(const TFileOperationError& error, TFileOperation operation) {
    // error.path goes in whole rather than through nameOf, and error.target is not shown.
    return QStringLiteral("\"%1\" kann nicht %2 werden: %3")
        .arg(error.path, verbOf(operation), reasonText(error));
}

QString progressCaption(TFileOperation operation) {
    switch (operation) {
    case foCopy:
        return QStringLiteral("Kopieren...");
    case foMove:
        return QStringLiteral("Verschieben...");
    case foDelete:
        return QStringLiteral("Löschen...");
    case foRename:
        return QStringLiteral("Umbenennen...");
    }
    return {};
}

} // namespace TFileOperationTexts
