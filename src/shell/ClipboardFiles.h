#pragma once

// Whether the clipboard holds local files (as DroppedHostPaths reads them). The answer is
// read once per change of the clipboard: the update pass asks on every tick and after every
// selection change, and a clipboard of 20,000 files would otherwise be parsed each time.
bool ClipboardHoldsFiles();
