// The animated cursor on any bytes: read or refused with its error; once read, every frame
// can be shown and the animation stays on the frames whatever the lists say.
#include "FuzzCheck.h"
#include "quickview/images/TOxAniCursor.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TOxAniCursor cursor;
    if (!cursor.Load(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        FUZZ_CHECK(cursor.Error() == QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)"));
        FUZZ_CHECK(cursor.Empty());
        return 0;
    }
    FUZZ_CHECK(cursor.TimerInterval() > 0 && cursor.TimerInterval() <= 120);
    for (int frame = 0; frame < qMin(cursor.FrameCount(), 8); ++frame)
        cursor.ShowFrame(frame);
    for (int tick = 0; tick < 64; ++tick) {
        cursor.Tick();
        FUZZ_CHECK(cursor.CurrentFrame() >= 0);
        FUZZ_CHECK(cursor.Empty() || cursor.CurrentFrame() < cursor.FrameCount());
        FUZZ_CHECK(cursor.CurrentStep() >= 0);
    }
    return 0;
}
