#pragma once

namespace platform {

// The program's name as captions show it. It is deliberately not Qt's application display
// name: the X11 platform plugin appends that to every window title, and the main window's
// caption must read exactly "Norvane Pro/LX - <folder>".
inline constexpr char kProgramTitle[] = "Norvane Pro/LX";

} // namespace platform
