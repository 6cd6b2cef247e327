#pragma once

#include <QString>

namespace platform {

// Win32 error codes the program meets, with the numbers the program was designed
// against. The platform layer turns host errors into these at its boundary.
enum Win32ErrorCode : quint32 {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_BAD_FORMAT = 11,
    ERROR_INVALID_DATA = 13,
    ERROR_OUTOFMEMORY = 14,
    ERROR_INVALID_DRIVE = 15,
    ERROR_CURRENT_DIRECTORY = 16,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_NO_MORE_FILES = 18,
    ERROR_WRITE_PROTECT = 19,
    ERROR_BAD_UNIT = 20,
    ERROR_NOT_READY = 21,
    ERROR_CRC = 23,
    ERROR_SEEK = 25,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_GEN_FAILURE = 31,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_LOCK_VIOLATION = 33,
    ERROR_HANDLE_EOF = 38,
    ERROR_HANDLE_DISK_FULL = 39,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_BAD_NETPATH = 53,
    ERROR_UNEXP_NET_ERR = 59,
    ERROR_NETNAME_DELETED = 64,
    ERROR_BAD_NET_NAME = 67,
    ERROR_FILE_EXISTS = 80,
    ERROR_CANNOT_MAKE = 82,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_OPEN_FAILED = 110,
    ERROR_BUFFER_OVERFLOW = 111,
    ERROR_DISK_FULL = 112,
    ERROR_CALL_NOT_IMPLEMENTED = 120,
    ERROR_SEM_TIMEOUT = 121,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_NAME = 123,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_PATH_BUSY = 148,
    ERROR_BAD_PATHNAME = 161,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_BAD_EXE_FORMAT = 193,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_FILE_TOO_LARGE = 223,
    ERROR_DIRECTORY = 267,
    ERROR_OPERATION_ABORTED = 995,
    ERROR_IO_DEVICE = 1117,
    ERROR_TOO_MANY_LINKS = 1142,
    ERROR_NO_ASSOCIATION = 1155,
    ERROR_CANCELLED = 1223,
    ERROR_FILE_CORRUPT = 1392,
    ERROR_CANT_ACCESS_FILE = 1920,
    ERROR_CANT_RESOLVE_FILENAME = 1921,
};

// The Win32 code for a host errno value. 0 gives ERROR_SUCCESS; a value with no
// closer meaning gives ERROR_GEN_FAILURE. EIO reads as ERROR_IO_DEVICE because on
// Linux it means a failing or vanished device as often as an unreadable sector.
quint32 win32ErrorFromErrno(int err);

// The system's message for a code, worded as German Windows XP words it, without a
// trailing line break; an insert such as "%1" stays in the text, as Windows leaves it when
// inserts are ignored. A code the program never meets gives "Unbekannter Fehler
// (Code <n>)."
QString systemErrorText(quint32 code);

// The calling thread's last error, as Windows keeps it: every thread has its own,
// starting at ERROR_SUCCESS, and it stays until the next setLastError on that thread.
void setLastError(quint32 code);
quint32 lastError();

// Sets the calling thread's last error from an errno value and returns the code.
quint32 setLastErrorFromErrno(int err);

} // namespace platform
