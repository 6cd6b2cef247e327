#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Norvane Pro/LX"));
    label.show();
    return app.exec();
}
