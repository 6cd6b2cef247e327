/*
 * Checks and rescales the divider position by plain integer arithmetic.
 */
#include "shell/DividerRules.h"

#include <QtGlobal>

int ValidDividerPosition(int position, int extent) {
    if (position > 0 && position >= kMinDividerPane && extent - position >= kMinDividerPane)
        return position;
    return extent / 2;
}

int ScaledDividerPosition(int position, int oldExtent, int newExtent, bool byHeight) {
    if (oldExtent <= 0 || newExtent <= 0 || position < 0)
        return position;
    if (byHeight && qAbs(newExtent - oldExtent) < kMinHeightChange)
        return position;
    // Widened to 64 bits so the product cannot overflow int; 300 scaled from 600 to 901 gives 450.
    return int(qint64(position) * newExtent / oldExtent);
}
