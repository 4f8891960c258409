// DOS files (interrupt 21h) on the host's file system. Names are DOS names:
// a backslash (or slash) separates folders, an existing file or folder is
// found whatever the case of its name, a created file gets the name as
// written. Handles are small positive numbers; failures are -1. Nothing is
// created, written, renamed, linked or removed in a folder reached through a
// symbolic link on the way of a relative name (a "PICTURES" linked
// elsewhere is read, never changed). Stands on POSIX files and the host's
// folder lookup by name whatever its case.
#pragma once

#include <cstdint>
#include <vector>

enum DosOpenMode { DOS_READ = 0, DOS_WRITE = 1, DOS_READ_WRITE = 2 };
enum DosSeekFrom { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };

int dosOpen(const char* name, int mode);
// Opens for reading only a regular file that is itself no symbolic link (a
// copy's name, where a link planted is never followed).
int dosOpenUnlinked(const char* name);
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
// Reads the whole file open on `handle`, from its start, into `bytes` when
// it holds at most `limit` bytes: 0, or -1 with `bytes` left empty.
int dosReadWhole(int handle, int64_t limit, std::vector<uint8_t>* bytes);
int dosDelete(const char* name);
// DOS make directory: fails when any entry of that name is there.
int dosMakeFolder(const char* name);
// DOS rename: fails when `to` exists.
int dosRename(const char* from, const char* to);
// Puts `from` in the place of `to` in one step, replacing it if it exists
// (for saving a new copy of a file beside the old one).
int dosReplace(const char* from, const char* to);
// Swaps two entries (files or folders) in one step, so that each name
// holds what the other did: -1, and nothing changed, where the file system
// or the host cannot (dosExchangeSupported tells which).
int dosExchange(const char* first, const char* second);
bool dosExchangeSupported();
// DOS remove directory: the folder must be empty (a link is not followed).
int dosRemoveFolder(const char* name);
bool dosFileExists(const char* name);
// Whether any entry of that name is there (a file, a folder, a link, even a
// dangling one): a name that is really free.
bool dosNameExists(const char* name);
// Gives the existing file `from` a second name `to` that shares its bytes
// (no copy); fails when `to` exists or the file system has no such names.
int dosLink(const char* from, const char* to);
// Calls `visit` with the name of every entry in `folder` ("" or "." for the
// current one; files, folders, links, but not "." and ".."), in no
// particular order: the number of entries, or -1 when the folder cannot be
// read.
int dosListFolder(const char* folder, void (*visit)(const char* name, void* context), void* context);

// The host path a DOS name stands for (an existing entry found by case, else
// the name as written under the found folder).
const char* dosHostPath(const char* name);

// Closes every open handle (shutdown).
void dosCloseAll();

// Fault injection for tests, as a full disk does: after `bytes` more bytes
// have been written every write is cut short (0 fails the next write at
// once); -1 turns it off.
void dosSetWriteLimit(int64_t bytes);

// Fault injection for tests: every call that changes a file or a folder
// (create, write, flush, rename, replace, exchange, which counts as a
// rename, delete, removing a folder, which counts as a delete, link, making
// a folder, which counts as a create; dosCreateNew asks
// for the delete of an entry in its way, then for the create) first asks
// `hook`, which fails it by returning false (or ends the process there);
// nullptr turns it off.
enum DosChange { DOS_CHANGE_CREATE, DOS_CHANGE_WRITE, DOS_CHANGE_FLUSH, DOS_CHANGE_RENAME,
                 DOS_CHANGE_DELETE, DOS_CHANGE_LINK };
void dosSetChangeHook(bool (*hook)(DosChange change));

// For tests: true makes dosExchangeSupported false, as on a host without
// the swap, so that the way without it is taken.
void dosRefuseExchange(bool refuse);
// For the fuzz targets, whose folder is scratch: a flush still counts as a
// change (the hook is asked) but no longer waits for the disk. On by default.
void dosSetFlushToDisk(bool onDisk);
// Told after a change has reached the folder: a file renamed, replaced or
// deleted, a folder made, or a file written to flushed or closed (a host
// that keeps the folder elsewhere as well copies it out then); nullptr
// turns it off.
void dosSetSavedHook(void (*hook)());
