// The picture viewer.
//
// NOT YET BUILT: viewPicture shows nothing and returns at once, as for a
// missing picture. The viewer itself replaces this body.
#include "resources/picture_viewer.h"

void viewPicture(char*) {}
