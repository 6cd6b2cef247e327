#pragma once

// The rules for the divider between the two file windows, as pure functions of pixel
// positions. A position is LV1's width (side by side) or height (stacked) inside the
// right-hand panel of the given extent.

// The smallest pane either window keeps, and the smallest change of the panel's height that
// scales the stacked position.
inline constexpr int kMinDividerPane = 50;
inline constexpr int kMinHeightChange = 2;

// position when it is valid (above 0, at least 50, and at least 50 from the far edge),
// else half of extent.
int ValidDividerPosition(int position, int extent);

// position scaled from oldExtent to newExtent (truncating); position as it is when either
// extent is not positive. A stacked position (byHeight) keeps its value when the extent
// changed by less than kMinHeightChange.
int ScaledDividerPosition(int position, int oldExtent, int newExtent, bool byHeight);
