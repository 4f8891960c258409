// The demonstration shown once at start-up, between the title and the main
// menu: the play screen playing a fixed board by itself with the real path
// finder and effects: plain pairs, three gate pairs that open and let later
// paths through, a wall pair whose path is drawn but which stays, and the
// gates closing again so that a path must go around them. Any key ends it
// at once; the mouse does not. Stands on the play screen, the connection
// rule and the match effects, the pointer and the delays.
#pragma once

// The password the demonstration's play screen shows.
constexpr const char* DEMONSTRATION_PASSWORD = "DEMO";

// Fills the board with the demonstration's 34 tiles (every other cell
// EMPTY), sets the start values of the game record and the password.
void setUpDemonstrationBoard();

// Runs the demonstration until its script ends or a key is pressed. It
// leaves the board, the password and the countdown as they end.
void runDemonstration();

// One scripted move between two tiles (board column and row): the pointer
// goes to each, each hops, then the pair is matched as in play (path,
// removal or gate opening) without score or time. 1 when a key ended one of
// its waits (the match is then not made), else 0.
int playDemoMove(int column1, int row1, int column2, int row2);
