/*
 * Answers the hex viewer's byte requests from one buffered window of the file, rereading the file
 * only when a request leaves that window.
 */
#include "quickview/THexFileWindow.h"

#include "platform/RandomAccessFile.h"

#include <algorithm>

THexFileWindow::THexFileWindow(const platform::RandomAccessFile* file) : FFile(file) {}

void THexFileWindow::SetFile(const platform::RandomAccessFile* file) {
    FFile = file;
    Invalidate();
}

void THexFileWindow::Invalidate() {
    FStart = -1;
    FValid = 0;
}

bool THexFileWindow::Covers(qint64 offset, int count) const {
    // Checks the window's full size, not FValid. A range beyond the readable end therefore counts
    // as covered, and Fetch shortens the answer instead of reading again.
    return FStart >= 0 && offset >= FStart && offset + count <= FStart + kWindowSize;
}

void THexFileWindow::Load(qint64 firstNeeded) {
    if (FBuffer.size() != kWindowSize)
        FBuffer.resize(kWindowSize);
    // Example: a request at 100000 loads from 67232, and one at 1000 loads from 0.
    FStart = std::max<qint64>(0, firstNeeded - kLeadBytes);
    const qint64 n = FFile ? FFile->read(FStart, FBuffer.data(), kWindowSize) : -1;
    // A failed read (negative result) leaves 0 valid bytes.
    FValid = std::max<qint64>(0, n);
    ++FReadCount;
}

int THexFileWindow::Fetch(qint64 offset, int count, const uchar** data) {
    // Because the window starts at most kLeadBytes before offset, capping count at kLeadBytes
    // keeps offset + count inside a freshly loaded window.
    count = int(std::clamp<qint64>(count, 0, kLeadBytes));
    if (offset < 0 || !FFile) {
        *data = nullptr;
        return 0;
    }
    if (!Covers(offset, count))
        Load(offset);
    *data = reinterpret_cast<const uchar*>(FBuffer.constData()) + (offset - FStart);
    // Example: FStart 0, FValid 100, offset 90, count 16 gives 10.
    return int(std::clamp<qint64>(FValid - (offset - FStart), 0, count));
}
