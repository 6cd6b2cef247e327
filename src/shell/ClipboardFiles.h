#pragma once

// What the clipboard holds, read once per change of the clipboard: the update pass asks on every
// tick and after every selection change, a clipboard of 20,000 files would otherwise be parsed
// each time, and asking another program for its formats is a round trip to it.

// Whether the clipboard holds local files (as DroppedHostPaths reads them).
bool ClipboardHoldsFiles();
// Whether the clipboard holds text.
bool ClipboardHoldsText();
