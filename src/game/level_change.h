// Changes to several files of the level set (the level file and the
// levels' picture files) that take effect all together or not at all, also
// when the program is killed or the disk refuses a step halfway.
//
// A change is staged first: every file that is to get new bytes gets them
// as a complete new copy under its new-copy name ("RESOURCE.LVL" ->
// "RESOURCE.LV$", "PICTURES\7.Z" -> "PICTURES\7.Z$"), written by the caller
// or made here from another file. Nothing the game reads has changed yet.
// Then the intent file "RESOURCE.LVJ" lists every file of the change (its
// name, whether it is there now, whether it gets new bytes); once it is
// complete on the disk the files are switched:
//   1. each file that is there moves to its old-copy name ("7.Z" -> "7.Z~"),
//   2. each new copy moves to the file's name,
//   3. the intent file is deleted: this is the moment the change is made,
//   4. the old copies are deleted.
// While the intent file is there, the names alone tell how far steps 1 and
// 2 got for each file, so the change can always be undone: a file with new
// bytes whose new copy is gone holds the new bytes (back to its new-copy
// name), and then an old copy that is there takes the file's name back,
// over any file put there since (no old copy may be left from earlier when
// the intent is written, so every one is the file's own). Start-up
// does this for a change that was cut short (recoverLevelChange), then
// deletes every new or old copy left behind (removeStaleCopies).
//
// Stands on the DOS file layer and the names of the levels' pictures.
// Results: 0, or -1.
#pragma once

constexpr const char* LEVEL_CHANGE_INTENT_FILE = "RESOURCE.LVJ";
// The files a change may touch: the level file, and "<number>.Z" and
// "<number>.ZDX" in the folder of the levels' pictures.
constexpr const char* LEVEL_FILE_NAME = "RESOURCE.LVL";
constexpr int CHANGE_NAME_SIZE = 32;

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
int stageFileMove(const char* name, const char* source);
// Writes the intent and switches the files. On 0 the change is made. On -1
// nothing has changed: a failure is undone at once, or (when undoing fails
// too) at the next start before anything reads the files.
int commitLevelChange();
// Deletes the new copies staged so far (a change given up before commit).
void abandonLevelChange();

// Undoes a change that the intent file shows was cut short; 0 when there
// is none left (then every new and old copy is garbage), -1 when it could
// not be undone (the intent and the copies must stay for the next try).
int recoverLevelChange();
// Deletes what interrupted saves leave behind: "RESOURCE.LV$",
// "RESOURCE.LV~", "RESOURCE.HI$" and in "PICTURES" every new or old copy of
// a level picture and every "*.$$$" of a picture import.
void removeStaleCopies();
