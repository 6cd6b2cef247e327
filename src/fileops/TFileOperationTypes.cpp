/*
 * Converts between the engine's option bits and operations and the shell's flag word and function
 * numbers. Both flag directions read the one kShellFlags table, so a row added there serves both.
 */
#include "fileops/TFileOperationTypes.h"

#include <array>
#include <utility>

namespace {

// Each option and the shell flag it stands for.
constexpr std::array<std::pair<TFileOperationFlag, quint32>, 11> kShellFlags{{
    {foAllowUndo, 0x40},
    {foConfirmMouse, 0x2},
    {foFilesOnly, 0x80},
    {foMultiDestFiles, 0x1},
    {foNoConfirmation, 0x10},
    {foNoConfirmMkDir, 0x200},
    {foRenameOnCollision, 0x8},
    {foSilent, 0x4},
    {foSimpleProgress, 0x100},
    {foNoConnectedElements, 0x2000},
    {foWantNukeWarning, 0x4000},
}};

} // namespace

// Example: foAllowUndo | foSilent gives 0x40 | 0x4 = 0x44. Option bits without a row add nothing.
quint32 shellFlagsFromOptions(TFileOperationFlags flags) {
    quint32 word = 0;
    for (const auto& [option, shell] : kShellFlags) {
        if (flags & option)
            word |= shell;
    }
    return word;
}

TFileOperationFlags optionsFromShellFlags(quint32 shellFlags) {
    TFileOperationFlags flags;
    for (const auto& [option, shell] : kShellFlags) {
        // Shell bits without a row are dropped, so 0x44 | 0x8000 reads back as foAllowUndo |
        // foSilent.
        if (shellFlags & shell)
            flags |= option;
    }
    return flags;
}

quint32 shellFunctionFromOperation(TFileOperation operation) {
    switch (operation) {
    case foMove:
        return 1;
    case foCopy:
        return 2;
    case foDelete:
        return 3;
    case foRename:
        return 4;
    }
    // An operation outside the enum gives 2, which operationFromShellFunction reads back as
    // foCopy.
    return 2;
}

TFileOperation operationFromShellFunction(quint32 function) {
    switch (function) {
    case 1:
        return foMove;
    case 3:
        return foDelete;
    case 4:
        return foRename;
    default:
        return foCopy;
    }
}
