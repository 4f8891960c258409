// The import dialog: asks whether the current level gets a new picture,
// takes the name of a picture file (GIF, PCX, BMP, TGA, GPM, PUT, PNG, JPEG)
// and converts it into the level's picture "PICTURES\<level>.Z" (the folder
// is made when it is missing). A failed conversion leaves the level's
// earlier picture as it was. Stands on the conversion, the game's current
// level, the levels' picture names and the backdrop, the message box and the
// top strip's field, and the pointer.
#pragma once

constexpr int IMPORT_OK = 0;                  // declined, or converted
constexpr int IMPORT_CONVERSION_FAILED = -9;

// The name field: 38 characters, 18 of them visible.
constexpr int IMPORT_NAME_LENGTH = 38;
constexpr int IMPORT_NAME_VISIBLE = 18;

// Runs the dialog for gameState.level. Declining rebuilds the backdrop.
int importPicture();

// The typed name without the spaces that pad the field: `field` holds
// IMPORT_NAME_LENGTH characters; `name` receives IMPORT_NAME_LENGTH + 1.
void typedPictureName(const char* field, char* name);
