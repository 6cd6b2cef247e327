#pragma once

#include <QImage>
#include <QString>

// What one decoder returns: the picture, or the German text of why there is none. Decoders
// never throw: the C libraries they call unwind by longjmp, which must not cross C++ frames
// that own objects.
struct TDecodeResult {
    QImage Image;
    QString Error; // empty exactly when Image holds the decoded picture

    bool Ok() const { return Error.isEmpty(); }
    static TDecodeResult Failure(const QString& error) { return {QImage(), error}; }
    static TDecodeResult Success(QImage image) { return {std::move(image), QString()}; }
};
