// DOS file handle services on mapped names. Handles are host file descriptors. Every call
// reports failure to its caller (false, -1 or an empty optional; errno says why); none aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace dos {

enum class Access { read, write, readWrite };  // write creates or empties the file

// Whether a name that is a symbolic link reaches the file it names, or is refused (-1, errno
// ELOOP). Files in a directory that other users share are opened with `refuse`, so that no one
// can point them at a file of this user's.
enum class Links { follow, refuse };

// -1 on failure (also for a directory).
int openFile(std::string_view dosName, Access access, Links links = Links::follow);
// The same for what reads and writes at once: a regular file or a character device (the null
// device, a terminal). A named pipe, a socket or a directory is refused at once (-1, errno
// EINVAL, EISDIR or ENXIO) instead of waiting for a partner that may never come.
int openWithoutWaiting(std::string_view dosName, Access access, Links links = Links::follow);
int createFile(std::string_view dosName);  // create or empty, for writing
// For writing, never through a link: a name not there yet is created exclusively (so nothing
// planted meanwhile is opened instead), an existing regular file of this user's is emptied, a
// character device (the null device) is opened as it is; a link, another user's file, a
// directory, pipe or socket is refused (-1).
int createWithoutLinks(std::string_view dosName);
// Whether this user can take the name as a file of its own: nothing is there, or a regular file
// (not a link) that this user owns.
bool absentOrOwnFile(std::string_view dosName);
// Whether `status` (of fstat or lstat) is of a regular file that this user owns: the one kind of
// file this user takes as its own in a directory that others share.
bool ownRegularFile(const struct stat& status);
bool directoryExists(std::string_view dosName);  // a directory, or a link to one
bool closeFile(int handle);
// Reads and writes retry on interruption and partial transfers; they return the byte count
// (short only at end of file for reads) or -1.
long readFile(int handle, void* buffer, std::size_t count);
long writeFile(int handle, const void* buffer, std::size_t count);
// One read of at most `count` bytes (retried only on interruption), for buffered readers of
// terminals and pipes: the count read (0 at end of file) or -1.
long readSome(int handle, void* buffer, std::size_t count);
enum class SeekFrom { start, current, end };
long long seekFile(int handle, long long offset, SeekFrom from);  // new position or -1

bool deleteFile(std::string_view dosName);
bool renameFile(std::string_view from, std::string_view to);  // an existing `to` is replaced
bool fileExists(std::string_view dosName);                    // a file or directory of that name
// How sameFile takes the names it compares.
enum class SameFileRule {
    // The same name is one file, whatever it reaches; two other names are one file when they
    // reach one existing file (device and inode). For the file being edited.
    nameOrFile,
    // Names are compared by the file they reach, never by spelling: "a.hv", "./a.hv" and a hard
    // link to it are one file. A name that reaches no file yet is identified by its directory
    // and its last component, so two outputs still to be created under one name are one file
    // too. Devices (the null device among them), directories and names that cannot be looked up
    // are one file with nothing. For outputs that must not destroy each other or their input.
    outputs,
};
bool sameFile(std::string_view first, std::string_view second,
              SameFileRule rule = SameFileRule::nameOrFile);
bool makeDirectory(std::string_view dosName);  // fails when the name exists

// Modification time in nanoseconds since the epoch; empty when the file does not exist.
std::optional<std::int64_t> modificationTime(std::string_view dosName);

}  // namespace dos
