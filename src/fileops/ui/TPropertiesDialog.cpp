/*
 * Builds a properties form for the given paths and fills every field except size and contents at
 * once. Only paths that map to a host path and can be stat'ed are kept. Size and contents come
 * from a worker thread that gets copies of the host paths and a shared cancel flag. Its result is
 * queued back, fills the Size and Contents labels found by object name, and then emits
 * SizeCounted. The destructor raises the flag and waits for the thread. On OK, each item's changed
 * attributes are written only after a fresh stat shows the item unchanged since it was read.
 */
#include "fileops/ui/TPropertiesDialog.h"

#include "platform/FileAttributes.h"
#include "platform/FindFile.h"
#include "platform/Locale.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// A trailing backslash is dropped except on a root of three characters or fewer, so
// "C:\Daten\Briefe\" gives "Briefe", while "C:\" keeps its backslash and gives an empty name.
QString LastComponent(const QString& path) {
    const QString trimmed = path.endsWith(u'\\') && path.size() > 3 ? path.chopped(1) : path;
    return trimmed.mid(trimmed.lastIndexOf(u'\\') + 1);
}

QString ParentOf(const QString& path) {
    // With a trailing backslash the search starts before it, so "C:\Daten\Briefe\" cuts at 8 and
    // gives "C:\Daten". A cut at index 2 keeps the drive root's backslash, so "C:\Daten" gives
    // "C:\". A path with no earlier backslash gives an empty text.
    const qsizetype cut = path.lastIndexOf(u'\\', path.endsWith(u'\\') ? -2 : -1);
    if (cut < 0)
        return {};
    return cut == 2 ? path.left(3) : path.left(cut);
}

// "1,50 KB (1.536 Bytes)": the size in the largest unit it fills, and exactly.
QString SizeText(quint64 bytes) {
    const QLocale locale = platform::formatLocale();
    const QString exact =
        QStringLiteral("%1 Bytes").arg(platform::groupDigits(qint64(bytes), locale));
    if (bytes < 1024)
        return exact;
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // Divides until the value is below 1024, stopping at PB: 5 368 709 120 bytes become 5 242 880
    // KB, then 5120 MB, then 5 GB.
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    // Keeps about three significant digits: 1.5 gets two decimals, 15.5 gets one and 512 gets
    // none.
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    return QStringLiteral("%1 %2 (%3)")
        .arg(locale.toString(value, 'f', decimals), QLatin1String(units[unit]), exact);
}

QString DateText(platform::FileTime time) {
    // A file time of 0 shows as "-" instead of a date.
    if (time == 0)
        return QStringLiteral("-");
    const QDateTime local = platform::dateTimeFromFileTime(time).toLocalTime();
    const QLocale locale = platform::formatLocale();
    return locale.toString(local.date(), platform::longDateFormat(locale)) + QStringLiteral(", ") +
           locale.toString(local.time(), platform::longTimeFormat(locale));
}

} // namespace

TPropertiesDialog::TPropertiesDialog(const QStringList& paths, QWidget* parent)
    : QDialog(parent), FCancel(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("PropertiesDialog"));
    // Paths with no host path, or whose entry cannot be stat'ed, are dropped without a message.
    // FItems may end up empty, and then the name reads "0 Dateien, 0 Ordner" and the place stays
    // empty.
    for (const QString& path : paths) {
        TItem item{path, platform::toHostPath(path).value_or(QByteArray()), {}, 0};
        if (item.Host.isEmpty() || platform::fsops::statEntry(item.Host, item.Stat) != 0)
            continue;
        item.Attributes = platform::fileAttributes(item.Host);
        FItems << item;
    }
    FForm = new QWidget(this);
    new QFormLayout(FForm);
    const bool single = FItems.size() == 1;
    int folders = 0;
    for (const TItem& item : FItems)
        folders += item.Stat.type == platform::fsops::EntryType::Directory;
    const QString name =
        single ? LastComponent(FItems.first().Path)
               : QStringLiteral("%1 Dateien, %2 Ordner").arg(FItems.size() - folders).arg(folders);
    setWindowTitle(single ? QStringLiteral("Eigenschaften von %1").arg(name)
                          : QStringLiteral("Eigenschaften"));
    AddField(QStringLiteral("Name"), QStringLiteral("Name:"), name);
    // Only a single item gets a type: a folder gets a fixed text, and a file gets the comment of
    // the MIME type Qt matches for its host path.
    QString type;
    if (single && folders == 1)
        type = QStringLiteral("Dateiordner");
    else if (single)
        type = QMimeDatabase().mimeTypeForFile(QFile::decodeName(FItems.first().Host)).comment();
    AddField(QStringLiteral("Type"), QStringLiteral("Typ:"), type);
    AddField(QStringLiteral("Place"), QStringLiteral("Ort:"),
             FItems.isEmpty() ? QString() : ParentOf(FItems.first().Path));
    AddField(QStringLiteral("Size"), QStringLiteral("Größe:"),
             QStringLiteral("wird ermittelt ..."));
    AddField(QStringLiteral("Contents"), QStringLiteral("Inhalt:"), QString());
    ShowDates();
    AddAttribute(QStringLiteral("ReadOnly"), QStringLiteral("&Schreibgeschützt"),
                 platform::FileAttributeReadOnly);
    AddAttribute(QStringLiteral("Hidden"), QStringLiteral("&Versteckt"),
                 platform::FileAttributeHidden);
    AddAttribute(QStringLiteral("Archive"), QStringLiteral("&Archiv"),
                 platform::FileAttributeArchive);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TPropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FForm);
    layout->addWidget(buttons);
    // Started last so every label already exists. The result reaches ShowCount only through the
    // event loop.
    StartCount();
}

TPropertiesDialog::~TPropertiesDialog() {
    // The flag is set first so the worker can stop early. Waiting then keeps the thread, which
    // captures this, from outliving the dialog. A call already queued to this is discarded by Qt
    // when the dialog goes.
    FCancel->store(true);
    if (FCounter) {
        FCounter->wait();
        delete FCounter;
    }
}

QLabel* TPropertiesDialog::AddField(const QString& name, const QString& caption,
                                    const QString& text) {
    auto* label = new QLabel(text, FForm);
    // The object name lets FieldText and ShowCount find the label later.
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The caption without its trailing colon: "Größe:" becomes "Größe".
    label->setAccessibleName(caption.chopped(1));
    static_cast<QFormLayout*>(FForm->layout())->addRow(caption, label);
    return label;
}

QCheckBox* TPropertiesDialog::AddAttribute(const QString& name, const QString& caption,
                                           quint32 bit) {
    auto* box = new QCheckBox(caption, FForm);
    box->setObjectName(name);
    int set = 0;
    for (const TItem& item : FItems)
        set += (item.Attributes & bit) != 0;
    // Only a mix makes the box tristate. With three items of which one is read-only,
    // Schreibgeschützt starts partly checked. All items or none give an ordinary box, and no items
    // give an unchecked one.
    if (set > 0 && set < FItems.size()) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setChecked(set > 0);
    }
    static_cast<QFormLayout*>(FForm->layout())->addRow(QString(), box);
    FAttributeBoxes.append({box, bit});
    return box;
}

void TPropertiesDialog::ShowDates() {
    platform::FindRecord record;
    // Dates are shown only for a single item whose find record can be read; otherwise the three
    // fields stay empty.
    const bool single =
        FItems.size() == 1 && platform::statFindRecord(FItems.first().Host, record) == 0;
    AddField(QStringLiteral("Created"), QStringLiteral("Erstellt:"),
             single ? DateText(record.creationTime) : QString());
    AddField(QStringLiteral("Modified"), QStringLiteral("Geändert:"),
             single ? DateText(record.lastWriteTime) : QString());
    AddField(QStringLiteral("Accessed"), QStringLiteral("Letzter Zugriff:"),
             single ? DateText(record.lastAccessTime) : QString());
}

void TPropertiesDialog::StartCount() {
    QList<QByteArray> hosts;
    for (const TItem& item : FItems)
        hosts << item.Host;
    // The worker keeps its own reference to the flag and its own copy of the host paths, so it
    // never reads FItems.
    const std::shared_ptr<std::atomic<bool>> cancel = FCancel;
    FCounter = QThread::create([this, hosts, cancel] {
        const TSizeCount count = CountSize(hosts, *cancel);
        if (!count.Cancelled)
            QMetaObject::invokeMethod(
                this, [this, count] { ShowCount(count); }, Qt::QueuedConnection);
    });
    FCounter->start();
}

void TPropertiesDialog::ShowCount(const TSizeCount& count) {
    findChild<QLabel*>(QStringLiteral("Size"))->setText(SizeText(count.Bytes));
    findChild<QLabel*>(QStringLiteral("Contents"))
        ->setText(QStringLiteral("%1 Dateien, %2 Ordner").arg(count.Files).arg(count.Folders));
    FSizeDone = true;
    emit SizeCounted();
}

QString TPropertiesDialog::FieldText(const QString& field) const {
    const QLabel* label = findChild<QLabel*>(field);
    return label ? label->text() : QString();
}

bool TPropertiesDialog::ApplyAttributes(const TItem& item) {
    // Starts from the attributes read when the dialog opened, so bits without a box and bits of
    // partly checked boxes keep their value. Example: an item with Versteckt and Archiv, where
    // Schreibgeschützt is checked, Versteckt is partly checked and Archiv is unchecked, ends up
    // with Schreibgeschützt and Versteckt.
    quint32 wanted = item.Attributes;
    for (const auto& [box, bit] : FAttributeBoxes) {
        if (box->checkState() == Qt::Checked)
            wanted |= bit;
        else if (box->checkState() == Qt::Unchecked)
            wanted &= ~bit;
    }
    if (wanted == item.Attributes)
        return true;
    platform::fsops::EntryStat now;
    // A failed stat, or a snapshot that differs from the one taken in the constructor, leaves the
    // item alone.
    if (platform::fsops::statEntry(item.Host, now) != 0 ||
        !platform::fsops::isUnchanged(item.Stat.snapshot(), now.snapshot())) {
        platform::showMessageBox(
            QStringLiteral("\"%1\" wurde inzwischen verändert oder entfernt; die Attribute "
                           "bleiben, wie sie sind.")
                .arg(item.Path),
            platform::MessageError, 0, platform::ButtonOK, this);
        return false;
    }
    if (platform::setFileAttributes(item.Host, wanted) != 0) {
        platform::showMessageBox(
            QStringLiteral("Die Attribute von \"%1\" konnten nicht geändert werden.")
                .arg(item.Path),
            platform::MessageError, 0, platform::ButtonOK, this);
        return false;
    }
    return true;
}

void TPropertiesDialog::accept() {
    // Each item is tried even after an earlier one fails, and the dialog closes either way.
    for (const TItem& item : FItems)
        ApplyAttributes(item);
    QDialog::accept();
}
