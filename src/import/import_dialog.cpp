// The import dialog: the question, the name field and the conversion into
// the level's picture.
#include "import/import_dialog.h"

#include <cstring>

#include "game/board.h"
#include "import/conversion.h"
#include "input/pointer.h"
#include "resources/backdrop.h"
#include "resources/level_pictures.h"
#include "ui/dialog.h"
#include "ui/screens.h"

namespace {

// The name field's label and its BIOS cells.
constexpr const char* NAME_LABEL = "FILENAME :                         ";
constexpr int NAME_FIELD_COLUMN = 15, NAME_FIELD_ROW = 1;
constexpr int NAME_BUFFER_SIZE = 40;
constexpr const char* PICTURE_EXTENSION = ".Z";

// Lets the player type the picture file's name into `name`.
void askForName(char* name) {
    char field[NAME_BUFFER_SIZE] = {};
    editTopStripField(NAME_LABEL, NAME_FIELD_COLUMN, NAME_FIELD_ROW, field, IMPORT_NAME_VISIBLE, IMPORT_NAME_LENGTH);
    typedPictureName(field, name);
}

}  // namespace

void typedPictureName(const char* field, char* name) {
    // Only spaces at the end go: "MY PIC  " becomes "MY PIC", and a field of nothing but spaces
    // gives an empty name.
    int length = 0;
    while (length < IMPORT_NAME_LENGTH && field[length] != '\0') length++;
    while (length > 0 && field[length - 1] == ' ') length--;
    std::memcpy(name, field, static_cast<size_t>(length));
    name[length] = '\0';
}

int importPicture() {
    int yes = showMessage(PLACE_NEW_PICTURE, TEXT_NEW_PICTURE);
    setPointerShape(POINTER_HAND);
    setPointerVisible(0);
    if (!yes) {
        prepareBackdrop(gameState.level);
        return IMPORT_OK;
    }
    char name[IMPORT_NAME_LENGTH + 1];
    askForName(name);
    char target[LEVEL_PICTURE_NAME_SIZE];
    levelPictureName(gameState.level, PICTURE_EXTENSION, target);
    showMessage(PLACE_PROCESSING, TEXT_PROCESSING);
    setPointerVisible(0);
    // The conversion makes the folder of a player's without pictures.
    int result = convertPicture(name, target);
    setPointerVisible(1);
    return result == 0 ? IMPORT_OK : IMPORT_CONVERSION_FAILED;
}
