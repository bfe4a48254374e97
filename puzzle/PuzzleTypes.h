#pragma once
// Shared small types of the puzzle: block types, directions, states, the items of one play and the
// board's fixed geometry.

#include <cstdint>

namespace tk::puzzle {

// Block types: 0..6 the normal colours, 7..9 the special blocks.
enum BlockType : int {
    Blue = 0,
    Brown = 1,
    Pink = 2,
    Yellow = 3,
    Green = 4,
    White = 5,
    Hotpink = 6,
    Roulette = 7,
    Rundog = 8,
    Splash = 9,
};
constexpr int kColorCount = 7;
constexpr bool isNormalType(int type) {
    return type >= 0 && type < kColorCount;
}
constexpr bool isSpecialType(int type) {
    return type >= Roulette && type <= Splash;
}

enum DIRECTION : int { UP = 0, DOWN = 1, RIGHT = 2, LEFT = 3, NONE = 4 };
constexpr DIRECTION getReverseDirec(DIRECTION direction) {
    switch (direction) {
    case UP:
        return DOWN;
    case DOWN:
        return UP;
    case RIGHT:
        return LEFT;
    case LEFT:
        return RIGHT;
    default:
        return NONE;
    }
}
constexpr int columnStep(DIRECTION direction) {
    return direction == RIGHT ? 1 : direction == LEFT ? -1 : 0;
}
constexpr int rowStep(DIRECTION direction) {
    return direction == UP ? 1 : direction == DOWN ? -1 : 0;
}
// +1 for up and right, -1 for down and left.
constexpr int directionSign(DIRECTION direction) {
    return direction == UP || direction == RIGHT ? 1 : -1;
}
constexpr bool isVertical(DIRECTION direction) {
    return direction == UP || direction == DOWN;
}

enum class BlockState : int { Idle = 0, Flicking = 1, Dropping = 2, Vanishing = 3 };
enum class BoardState : int {
    Main = 0,
    Respace = 1,
    Splash = 2,
    TheWorld = 3,
    Ends = 4,
    HappyBonus = 5,
    Finish = 6
};
enum class SpecialMode : int { None = 0, Dogs = 1, Paint = 2 };

const char* boardStateName(BoardState state);

// The items of one play: eight one-byte flags in this order, passed by value.
struct _UsedItem {
    std::uint8_t n2 = 0;
    std::uint8_t n1 = 0;
    std::uint8_t n3 = 0;
    std::uint8_t r2 = 0;
    std::uint8_t r1 = 0;
    std::uint8_t r3 = 0;
    std::uint8_t n4 = 0;
    std::uint8_t spare = 0;
};

constexpr int kBoardSize = 7;
constexpr float kCellSize = 86.0f;
constexpr float kHalfCell = 43.0f;
constexpr float kBoardPixels = 602.0f;

constexpr bool isOnBoard(int column, int row) {
    return column >= 0 && column < kBoardSize && row >= 0 && row < kBoardSize;
}
constexpr float cellCentre(int index) {
    return kCellSize * static_cast<float>(index) + kHalfCell;
}

} // namespace tk::puzzle
