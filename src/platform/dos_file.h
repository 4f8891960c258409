// DOS files (interrupt 21h) on the host's file system. Names are DOS names:
// a backslash (or slash) separates folders, an existing file or folder is
// found whatever the case of its name, a created file gets the name as
// written. Handles are small positive numbers; failures are -1.
#pragma once

#include <cstdint>

enum DosOpenMode { DOS_READ = 0, DOS_WRITE = 1, DOS_READ_WRITE = 2 };
enum DosSeekFrom { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };

int dosOpen(const char* name, int mode);
int dosCreate(const char* name);           // creates or truncates; read and write
// Creates a fresh file for a temporary copy: an entry already of that name (a
// stale copy, or a link planted there) is removed first, and the new file is
// created exclusively, never through a link. Read and write.
int dosCreateNew(const char* name);
// Puts what was written through the handle on the disk (before a rename
// publishes the file).
int dosFlush(int handle);
int32_t dosRead(int handle, void* buffer, int32_t count);          // bytes read or -1
int32_t dosWrite(int handle, const void* buffer, int32_t count);   // bytes written or -1
int32_t dosSeek(int handle, int32_t offset, int from);             // new position or -1
int dosClose(int handle);
int dosDelete(const char* name);
// DOS rename: fails when `to` exists.
int dosRename(const char* from, const char* to);
// Puts `from` in the place of `to` in one step, replacing it if it exists
// (for saving a new copy of a file beside the old one).
int dosReplace(const char* from, const char* to);
bool dosFileExists(const char* name);
// Makes the folder `name` (DOS MKDIR): 0, or -1 when it cannot be made (an
// entry of that name already exists, or its parent folder is missing).
int dosMakeFolder(const char* name);
// True when `name` is an existing folder.
bool dosFolderExists(const char* name);

// The host path a DOS name stands for (an existing entry found by case, else
// the name as written under the found folder).
const char* dosHostPath(const char* name);

// Closes every open handle (shutdown).
void dosCloseAll();

// Fault injection for tests, as a full disk does: after `bytes` more bytes
// have been written every write is cut short (0 fails the next write at
// once); -1 turns it off.
void dosSetWriteLimit(int64_t bytes);
