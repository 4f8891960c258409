// The queue of typed keys and the moment each goes in.
#include "platform/typist.h"

#include <deque>
#include <limits>

#include "platform/keyboard.h"

namespace {

std::deque<uint16_t> queuedWords;

// The moment the next word may go in, as far as the game has let it.
double dueTime() {
    if (keysWaitingForGame()) return std::numeric_limits<double>::infinity();
    return lastKeyTakenTime() + TYPING_PAUSE;
}

}  // namespace

void typeKeyWord(uint16_t word) { queuedWords.push_back(word); }

bool typingPending() { return !queuedWords.empty(); }

void attendTyping(double now) {
    if (queuedWords.empty() || now < dueTime()) return;
    uint16_t word = queuedWords.front();
    queuedWords.pop_front();
    enterKey(static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF));
}

double nextTypingTime() {
    if (queuedWords.empty()) return std::numeric_limits<double>::infinity();
    return dueTime();
}

void clearTyping() { queuedWords.clear(); }
