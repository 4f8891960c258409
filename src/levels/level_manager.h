// The level manager: the screen between the main menu and the layout editor
// and the import dialog, where levels of "RESOURCE.LVL" are created,
// inserted, deleted and chosen for editing.
#pragma once

// Runs the level manager until the player leaves it for the main menu.
// NOT YET BUILT: for now it shows nothing and returns at once, so that the
// menu item already leads somewhere and comes back.
void runLevelManager();
