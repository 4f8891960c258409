// The level solver: finds an order of matches that removes every ordinary
// tile from a board by the game's own connection rule (gates stay closed,
// walls stand), and measures how forgiving a board is by random play-outs.
// The search runs on a connection grid of its own; every order it reports
// has been replayed through the game's canConnect (on a copy put into the
// global `board` for the moment; the global board is restored afterwards).
#pragma once

#include <cstdint>
#include <vector>

#include "game/board.h"

// One match: the two cells (0..90) removed together.
struct SolverMove {
    int8_t first;
    int8_t second;
};

// Results of solveBoard.
constexpr int SOLVE_FOUND = 0;      // moves hold an order that clears the board
constexpr int SOLVE_NO_ORDER = -1;  // the whole search found none
constexpr int SOLVE_GAVE_UP = -2;   // the node limit was reached first
constexpr int SOLVE_ODD_KIND = -3;  // some ordinary kind appears an odd number of times
constexpr int SOLVE_RULE_MISMATCH = -4;  // the order found fails the game's canConnect

constexpr int DEFAULT_NODE_LIMIT = 20000;

// Searches for an order of matches clearing every ordinary tile. `moves`
// (optional) receives the order; `nodes` (optional) the search nodes used.
int solveBoard(const Board& start, int nodeLimit, std::vector<SolverMove>* moves, int* nodes);

// Replays moves on a copy of the board: 0 when every move joins two equal
// ordinary tiles that connect at that moment and the board ends cleared,
// -1 when a move is not allowed, -2 when tiles are left over.
int replayMoves(const Board& start, const std::vector<SolverMove>& moves);

// Plays `playouts` games from the board, each step matching a connectable
// pair chosen at random (every such pair equally likely), with a generator
// seeded by `seed`: the number of games that cleared the board.
int countRandomClears(const Board& start, int playouts, uint32_t seed);

// The pairs that could be matched now, in cell order.
std::vector<SolverMove> connectablePairs(const Board& position);

// The search's own connection test (1 or 0), to be held against canConnect.
int solverJoins(const Board& position, int firstCell, int secondCell);
