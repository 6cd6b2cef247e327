#include "platform/DriveMap.h"
#include "tree/TDriveInfo.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>

// Until the main window exists, the program shows its drive table.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TDriveInfo& drives = TDriveInfo::Create(platform::DriveMap::instance());
    drives.Load();

    QTableWidget table;
    table.setWindowTitle(QStringLiteral("Norvane Pro/LX - Laufwerke"));
    table.setAccessibleName(QStringLiteral("Laufwerke"));
    table.setColumnCount(5);
    table.setHorizontalHeaderLabels({QStringLiteral("Laufwerk"), QStringLiteral("Typ"),
                                     QStringLiteral("Dateisystem"), QStringLiteral("Größe"),
                                     QStringLiteral("Frei")});
    const QLocale locale;
    for (char16_t c = u'A'; c <= u'\\'; ++c) {
        const QChar drive(c);
        if (!drives.IsValid(drive))
            continue;
        drives.ReadDriveStatus(drive, dsSize | dsDisplayName | dsImageIndex);
        const TDriveInfoRec rec = drives.Data(drive);
        const int row = table.rowCount();
        table.insertRow(row);
        const auto size = [&](qint64 v) { return v < 0 ? QString() : locale.toString(v); };
        const QStringList cells{rec.LongPrettyName, QString::number(rec.DriveType),
                                rec.FileSystemName, size(rec.Size), size(rec.Free)};
        for (int col = 0; col < cells.size(); ++col)
            table.setItem(row, col, new QTableWidgetItem(cells.at(col)));
    }
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.resize(640, 320);
    table.show();
    return app.exec();
}
