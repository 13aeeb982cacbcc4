// The diagnostic log: one process-wide function that every part of the
// program reports through. Debug level 0 writes nothing, 2 appends to
// Log.txt on the desktop, anything else writes to standard error with the
// "QX  " prefix. Callable from any thread and before InitLog (then it writes
// nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace nimbrel {

#define NIMBREL_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

using LogFunction = void (*)(const char* format, ...);

// The log call: printf-style format and arguments.
extern void (*const g_pfnLog)(const char* format, ...) NIMBREL_PRINTF(1, 2);

// Sets the level and forms the log path from the desktop folder. Level 2
// opens (or creates) the file, empties it when it is larger than 512000
// bytes, and from then on every entry is one open-append-close.
void InitLog(int nDebug, const std::filesystem::path& desktop_dir);

// The level in force (0 until InitLog).
int LogLevel();
std::filesystem::path LogPath();

void DebugPrint(const char* format, ...) NIMBREL_PRINTF(1, 2);
void LogFilePrint(const char* format, ...) NIMBREL_PRINTF(1, 2);

// Bytes as "%02x " each; a line per bytes_per_line bytes (0: one line,
// broken only where the 512-character buffer is full). A line starts with
// the prefix and a blank when a prefix is given.
void HexDump(const void* data, std::size_t length, int bytes_per_line, const char* prefix);
// The same with two blanks after the last byte of every group.
void HexDumpGroup(const char* prefix, const void* data, std::size_t length, int bytes_per_line,
                  int group_size);

// Appends formatted text at the terminating zero of buffer; does nothing when
// the buffer holds no zero or only one free character is left.
void StrAppendF(char* buffer, std::size_t capacity, const char* format, ...) NIMBREL_PRINTF(3, 4);

// Every text passed to the log, whatever the level, also goes to the
// observer while one is set (tests and the command line's --verbose use it).
using LogObserver = std::function<void(const std::string& text)>;
void SetLogObserver(LogObserver observer);

}  // namespace nimbrel
