// The table of the best twenty scores, kept in "RESOURCE.HI": twenty signed
// 32-bit scores, then twenty names of 15 bytes; 380 bytes in all.
#pragma once

#include <cstdint>

constexpr int HIGH_SCORE_COUNT = 20;
constexpr int HIGH_SCORE_NAME_SIZE = 15;
constexpr int HIGH_SCORE_FILE_SIZE = HIGH_SCORE_COUNT * (4 + HIGH_SCORE_NAME_SIZE);  // 380
constexpr const char* HIGH_SCORE_FILE = "RESOURCE.HI";

struct HighScoreTable {
    int32_t scores[HIGH_SCORE_COUNT];
    char names[HIGH_SCORE_COUNT][HIGH_SCORE_NAME_SIZE];
};
extern HighScoreTable highScores;

void loadHighScores(const char* fileName);
int saveHighScores(const char* fileName);  // 0, or -1 when the table could not be written
void drawHighScores();
void enterHighScore(int32_t finalScore);
void showTopTwenty(int32_t finalScore);
