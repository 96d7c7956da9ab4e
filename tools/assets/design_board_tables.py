#!/usr/bin/python3
"""Writes board/BoardTables.h: the snake and ladder tables with their ride paths.

Run by hand when the board layout changes; the header is then the one source that both the game
code and the board painter read, so the picture and the rides cannot drift apart. Two rows are
fixed by the game's design (ladder 0 and snake 0) and are kept verbatim.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_geometry import board_bounds, cell_position  # noqa: E402

SNAKE_FROM = [22, 28, 30, 44, 58, 66, 68, 72, 84, 94, 96, 98]
SNAKE_TO = [2, 6, 10, 26, 42, 14, 52, 50, 62, 64, 82, 78]
SNAKE_POINTS = [7, 9, 6, 8, 4, 14, 3, 7, 6, 10, 7, 6]
LADDER_FROM = [4, 8, 18, 20, 24, 32, 34, 40, 48, 70, 76, 80, 90]
LADDER_TO = [16, 12, 38, 74, 36, 56, 46, 60, 54, 88, 86, 100, 92]
LADDER_POINTS = [3, 3, 4, 13, 3, 7, 3, 4, 3, 5, 3, 4, 3]
LADDER_MAX, SNAKE_MAX = 13, 14

FIXED_LADDER0 = ["181.61478f, 148.43272f", "195.03958f, 163.46175f", "211.51863f, 181.3861f"]
FIXED_SNAKE0 = ["76.0488f, 225.52983f", "84.99571f, 205.35707f", "91.74811f, 191.09265f",
                "79.00297f, 179.8668f", "59.525066f, 164.22163f", "70.754616f, 148.43272f",
                "78.26913f, 139.48285f"]


def ladder_path(a, b, count):
    (x0, y0), (x1, y1) = cell_position(a), cell_position(b)
    # Evenly spaced rungs for the piece to step on, the last one just short of the top cell.
    return [(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)
            for t in (0.95 * (i + 1) / count for i in range(count))]


def snake_path(a, b, count, index):
    (x0, y0), (x1, y1) = cell_position(a), cell_position(b)
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length, dx / length
    waves = max(1.0, round(length / 150.0))
    amp = min(22.0, 0.12 * length + 6.0) * (1 if index % 2 else -1)
    left, bottom, right, top = board_bounds()
    pts = []
    for i in range(count):
        t = 0.12 + 0.74 * i / max(1, count - 1)
        s = math.sin(2 * math.pi * waves * t) * amp
        x = min(max(x0 + dx * t + nx * s, left + 10), right - 10)
        y = min(max(y0 + dy * t + ny * s, bottom + 10), top - 10)
        pts.append((x, y))
    return pts


def fmt_rows(rows, width):
    lines = []
    for row in rows:
        cells = row + ["0.0f, 0.0f"] * (width - len(row))
        lines.append("    {" + ", ".join("{" + c + "}" for c in cells) + "}")
    return ",\n".join(lines)


def fmt_point(p):
    return "%.2ff, %.2ff" % p


def main():
    ladders = [FIXED_LADDER0] + [
        [fmt_point(p) for p in ladder_path(LADDER_FROM[i], LADDER_TO[i], LADDER_POINTS[i])]
        for i in range(1, len(LADDER_FROM))]
    snakes = [FIXED_SNAKE0] + [
        [fmt_point(p) for p in snake_path(SNAKE_FROM[i], SNAKE_TO[i], SNAKE_POINTS[i], i)]
        for i in range(1, len(SNAKE_FROM))]
    for rows, counts in ((ladders, LADDER_POINTS), (snakes, SNAKE_POINTS)):
        assert [len(r) for r in rows] == counts

    def ints(v):
        return "{" + ", ".join(str(x) for x in v) + "}"

    text = f"""#pragma once
// The snakes and ladders of the board. The board picture is painted from this very file by the
// asset generator (tools/assets), so a ride always follows what the player sees; change the
// layout with tools/assets/design_board_tables.py and regenerate the assets.
//
// Paths are in design units (origin bottom left). A ride visits a path's points in order and then
// the destination cell's own position, which is not stored here. Unused entries are {{0, 0}}: a
// reader stops at the first point whose x is below 1.
//
// The tables are kept one row a line, as the generator writes them.
// clang-format off

inline constexpr int kSnakeCount = {len(SNAKE_FROM)};
inline constexpr int kLadderCount = {len(LADDER_FROM)};
inline constexpr int kLadderPathMax = {LADDER_MAX};
inline constexpr int kSnakePathMax = {SNAKE_MAX};

// A piece that ends its move on a snake's head (an even cell) slides down to its tail.
inline constexpr int snakeFrom[kSnakeCount] = {ints(SNAKE_FROM)};
inline constexpr int snakeTo[kSnakeCount] = {ints(SNAKE_TO)};
// A piece that ends its move on a ladder's foot (an even cell) climbs to its top.
inline constexpr int ladderFrom[kLadderCount] = {ints(LADDER_FROM)};
inline constexpr int ladderTo[kLadderCount] = {ints(LADDER_TO)};

inline constexpr float ladderPath[kLadderCount][kLadderPathMax][2] = {{
{fmt_rows(ladders, LADDER_MAX)}
}};

inline constexpr float snakePath[kSnakeCount][kSnakePathMax][2] = {{
{fmt_rows(snakes, SNAKE_MAX)}
}};

// clang-format on
"""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(root, "board", "BoardTables.h"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
