// The names of the levels' picture files: each level n has its picture
// "PICTURES\<n>.Z" (and its companion "PICTURES\<n>.ZDX") in the folder of
// the levels' pictures. Stands on nothing.
#pragma once

constexpr const char* LEVEL_PICTURE_FOLDER = "PICTURES\\";

// "PICTURES\<n><extension>" into name (at least 24 bytes); an extension
// that does not fit is cut.
constexpr int LEVEL_PICTURE_NAME_SIZE = 24;
void levelPictureName(int n, const char* extension, char* name);
