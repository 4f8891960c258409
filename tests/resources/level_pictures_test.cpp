// The file names of the levels' pictures.
#include "resources/level_pictures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LevelPictureNames, FolderNumberAndExtension) {
    struct Case {
        int level;
        const char* extension;
        const char* name;
    } cases[] = {
        {12, ".Z", "PICTURES\\12.Z"},
        {32767, ".ZDX", "PICTURES\\32767.ZDX"},
        // An extension too long for the name is cut at the name's end.
        {7, ".EXTENSIONTOOLONGBY", "PICTURES\\7.EXTENSIONTOO"},
    };
    for (const Case& c : cases) {
        char name[LEVEL_PICTURE_NAME_SIZE + 1];
        std::memset(name, '#', sizeof name);
        levelPictureName(c.level, c.extension, name);
        EXPECT_STREQ(name, c.name) << c.level;
        EXPECT_EQ(name[LEVEL_PICTURE_NAME_SIZE], '#') << "written past the name";
    }
}

}  // namespace
