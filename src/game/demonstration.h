// The demonstration shown once at start-up, between the title and the main
// menu: the play screen playing a few pairs by itself.
#pragma once

// Runs the demonstration until it ends or a key is pressed.
// NOT YET BUILT: for now it shows nothing and returns at once.
void runDemonstration();
