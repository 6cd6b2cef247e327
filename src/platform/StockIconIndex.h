#pragma once

namespace platform {

// Fixed indices of the stock icons in the process-wide icon list, numbered as the
// Windows shell numbers its own image list, so stored indices keep their meaning.
enum StockIconIndex : int {
    IconGenericFile = 0,
    IconDocument = 1,
    IconProgram = 2,
    IconFolder = 3,
    IconFolderOpen = 4,
    IconFloppy = 6,
    IconRemovableDrive = 7,
    IconFixedDrive = 8,
    IconNetworkDrive = 9,
    IconNetworkDriveOff = 10,
    IconCdRom = 11,
    IconRamDisk = 12,
    IconNetwork = 13,
    IconComputer = 15,
};

} // namespace platform
