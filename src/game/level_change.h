// Changes to several files of the level set (the level file and the
// levels' picture files) that take effect all together or not at all, also
// when the program is killed or the disk refuses a step halfway.
//
// A change is staged first: every file that is to get new bytes gets them
// as a complete new copy under its new-copy name ("RESOURCE.LVL" ->
// "RESOURCE.LV$", "PICTURES\7.Z" -> "PICTURES\7.Z$"), written by the caller
// or made here from another file. Nothing the game reads has changed yet.
// Then the intent file "RESOURCE.LVJ" lists every file of the change: its
// name, whether it is there now and whether it gets new bytes, with the
// size and CRC-32 of its old bytes and of its new ones. It is written under
// a name of its own ("RESOURCE.LVT"), put on the disk and only then renamed,
// so an intent file is always whole. Then the files are switched:
//   1. each file that is there moves to its old-copy name ("7.Z" -> "7.Z~"),
//   2. each new copy moves to the file's name,
//   3. the intent file becomes the record of a made change "RESOURCE.LVD"
//      (one rename): this is the moment the change is made,
//   4. the old copies are deleted, then the record.
//
// Recovery proves before it moves. For each file it reads what each of the
// three names holds and tells the old bytes from the new ones by size and
// checksum. A cut change (an intent file) is undone where every file's old
// bytes are still there and nothing unknown stands in the way; else it is
// finished where every file's new bytes are there. A made change (the
// record) has its old copies deleted once the new files are proven in
// place. Nothing is moved over bytes the intent does not know, and only
// copies proven to be the same bytes as a file or as bytes no longer needed
// are deleted. An intent or record that cannot be read, does not parse or
// does not match the disk is set aside with every copy beside it into a
// folder of its own ("KEPT1", "KEPT2", ...): nothing is deleted, and the
// player is told. An intent of the first format (names and flags only, no
// checksums) is undone only while no name seems to hold new bytes (the
// names alone then prove where the old bytes are); else it is set aside too.
//
// Stands on the DOS file layer and the names of the levels' pictures.
// Results: 0, or -1 (and LEVEL_CHANGE_KEPT).
#pragma once

constexpr const char* LEVEL_CHANGE_INTENT_FILE = "RESOURCE.LVJ";
constexpr const char* LEVEL_CHANGE_DONE_FILE = "RESOURCE.LVD";
// The intent while it is written: never read, deleted as stale.
constexpr const char* LEVEL_CHANGE_DRAFT_FILE = "RESOURCE.LVT";
// The files a change may touch: the level file, and "<number>.Z" and
// "<number>.ZDX" in the folder of the levels' pictures.
constexpr const char* LEVEL_FILE_NAME = "RESOURCE.LVL";
constexpr int CHANGE_NAME_SIZE = 32;
// recoverLevelChange: the change was set aside (keptChangeFolder names where).
constexpr int LEVEL_CHANGE_KEPT = 1;

// The name a new copy of `name` is written under, and the name the old
// file waits under: a short extension gets "$" (or "~") added, a
// three-letter one has its last letter replaced. `out` holds
// CHANGE_NAME_SIZE bytes; a name that does not fit gives "".
void newCopyName(const char* name, char* out);
void oldCopyName(const char* name, char* out);

// Starts a change with no files.
void startLevelChange();
// The caller has written the complete new bytes of `name` under its
// new-copy name (created with dosCreateNew, flushed and closed).
int stageWrittenCopy(const char* name);
// `name` is to hold what the file `source` holds now (nullptr, or a source
// that is not there: `name` is to be gone). The new copy shares the
// source's bytes where the file system allows, else it is a flushed copy.
// A name or source that is there but no plain file (a link, a folder)
// cannot be proven and fails the change.
int stageFileMove(const char* name, const char* source);
// Writes the intent and switches the files. On 0 the change is made. On -1
// nothing has changed: a failure is undone at once, or (when undoing fails
// too) at the next start before anything reads the files.
int commitLevelChange();
// Deletes the new copies staged so far (a change given up before commit).
void abandonLevelChange();

// Brings an interrupted change to an end as above: 0 when none is left,
// LEVEL_CHANGE_KEPT when it was set aside into keptChangeFolder(), -1 when a
// step failed (the intent stays for the next try; then no copy is garbage).
int recoverLevelChange();
// The folder the last change set aside went to ("" when none).
const char* keptChangeFolder();
// Deletes what interrupted saves leave behind, only where it is no file's
// last copy: "RESOURCE.LV$" and "RESOURCE.LV~" when "RESOURCE.LVL" is whole,
// "RESOURCE.HI$" (the table's save is one rename: the table stays whole),
// the intent draft, and in
// "PICTURES" the new copies of level pictures (second names of pictures
// that are still there), each old copy whose picture is there, and every
// "*.$$$" of a picture import. Call it only when recoverLevelChange gave 0
// or LEVEL_CHANGE_KEPT.
void removeStaleCopies();
