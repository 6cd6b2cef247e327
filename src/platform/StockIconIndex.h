#pragma once

namespace platform {

// Fixed indices of the stock icons in the process-wide icon list, numbered as the
// Windows shell's system image list, so model code can store and compare them without
// Qt Gui. Icons added later get indices from StockIconCount on.
enum StockIconIndex : int {
    IconFile = 0,
    IconDocument = 1,
    IconProgram = 2,
    IconFolder = 3,
    IconFolderOpen = 4,
    IconFloppy525 = 5,
    IconFloppy = 6,
    IconRemovableDrive = 7,
    IconFixedDrive = 8,
    IconNetworkDrive = 9,
    IconNetworkDriveOffline = 10,
    IconCdRom = 11,
    IconRamDisk = 12,
    IconNetworkNeighbourhood = 13,
    IconEntireNetwork = 14,
    IconComputer = 15,
    StockIconCount = 16,
};

} // namespace platform
