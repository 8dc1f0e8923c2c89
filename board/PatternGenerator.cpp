// SPDX-License-Identifier: MIT
#include "board/PatternGenerator.h"

#include <algorithm>
#include <string>

namespace tileback {

namespace {

// Sorts `keys` ascending: small lists by insertion; larger ones are first
// spread into buckets by their top byte, which leaves uniform random keys
// almost in order, so the insertion pass that follows does little work and,
// unlike a comparison sort on random data, few mispredicted branches.
void SortKeys(std::uint64_t* keys, int count, std::uint64_t* scratch) {
    if (count > 32) {
        std::array<int, 257> starts{};
        for (int i = 0; i < count; ++i) {
            ++starts[(keys[i] >> 56) + 1];
        }
        for (std::size_t b = 1; b < starts.size(); ++b) {
            starts[b] += starts[b - 1];
        }
        for (int i = 0; i < count; ++i) {
            scratch[starts[keys[i] >> 56]++] = keys[i];
        }
        std::copy(scratch, scratch + count, keys);
    }
    for (int i = 1; i < count; ++i) {
        const std::uint64_t key = keys[i];
        int j = i;
        for (; j > 0 && keys[j - 1] > key; --j) {
            keys[j] = keys[j - 1];
        }
        keys[j] = key;
    }
}

// Puts the `count` values start, start + 1, ... into `out` in the order of
// fresh random keys. Each key's low bits are replaced by the value's offset,
// so one integer sort orders by key and, for keys equal in their high bits,
// by value, as a stable sort by key would. `keys` and `scratch` hold `count`.
void OrderByRandomKeys(platform::Random& random, int start, int count, std::uint64_t* keys,
                       std::uint64_t* scratch, int* out) {
    int shift = 0;
    while ((1 << shift) < count) {
        ++shift;
    }
    const std::uint64_t low = (std::uint64_t{1} << shift) - 1;
    for (int i = 0; i < count; ++i) {
        keys[i] = (random.Bits() & ~low) | static_cast<std::uint64_t>(i);
    }
    SortKeys(keys, count, scratch);
    for (int i = 0; i < count; ++i) {
        out[i] = start + static_cast<int>(keys[i] & low);
    }
}

} // namespace

PatternGenerator::PatternGenerator(int col, int row, platform::Random& random)
    : col_(col), row_(row), random_(random) {}

int PatternGenerator::CalcPatternIndex(int fieldPos) const {
    const int workX = col_ + 2;
    const int fx = fieldPos % workX;
    const int fy = fieldPos / workX;
    return col_ * (fy - 1) + (fx - 1);
}

int PatternGenerator::CirculatoryIndex(int next, int end) {
    while (next < 0) {
        next += end + 1;
    }
    while (next > end) {
        next -= end + 1;
    }
    return next;
}

bool PatternGenerator::IsWall(int i, int x, int y) const {
    const int fx = i % x;
    const int fy = i / x;
    return fx == 0 || fy == 0 || fy == y - 1 || fx == x - 1;
}

void PatternGenerator::InitField(int x, int y, const std::vector<int>& ignoreIndexes,
                                 Field& field) const {
    const int size = x * y;
    field.cells.assign(static_cast<std::size_t>(size), 0);
    for (int i = 0; i < size; ++i) {
        if (IsWall(i, x, y)) {
            field.cells[i] = 1;
        }
    }
    for (const int id : ignoreIndexes) {
        // Ids off the board name no tile, so there is nothing to block.
        if (id >= 0 && id < col_ * row_) {
            field.cells[(id / col_ + 1) * x + id % col_ + 1] = 1;
        }
    }
}

std::vector<int> PatternGenerator::GenerateShuffledIndexes(int start, int count) {
    std::vector<std::uint64_t> keys(2 * static_cast<std::size_t>(count));
    std::vector<int> order(static_cast<std::size_t>(count));
    OrderByRandomKeys(random_, start, count, keys.data(), keys.data() + count, order.data());
    return order;
}

std::array<int, 4> PatternGenerator::ShuffledDirections() {
    std::array<std::uint64_t, 4> keys{};
    std::array<int, 4> order{};
    OrderByRandomKeys(random_, 0, 4, keys.data(), nullptr, order.data());
    return order;
}

bool PatternGenerator::HasRoom(Field& field, int currentPos, int need) {
    if (need <= 1) {
        return true;
    }
    // Every step changes a cell's colour on the chequered board, so a path of
    // `need` cells holds (need + 1) / 2 cells of its first cell's colour
    // (colour 0 here) and need / 2 of the other.
    const std::array<int, 2> wanted{(need + 1) / 2, need / 2};
    // A region this much larger than the path needs is taken as roomy without
    // looking further; only tight regions get the closer count below, where it
    // turns down the branchy leftovers of a crowded board.
    const int plenty = need + need / 4 + 2;

    field.NextStamp();
    field.frontier.clear();
    field.frontier.push_back(currentPos << 1);
    field.seen[currentPos] = field.stamp;
    std::array<int, 2> cells{1, 0};
    std::array<int, 2> deadEnds{0, 0};
    // Visits the region breadth first; the frontier keeps each cell's colour
    // in its low bit and never holds a cell twice.
    for (std::size_t next = 0; next < field.frontier.size(); ++next) {
        const int pos = field.frontier[next] >> 1;
        const int colour = field.frontier[next] & 1;
        int freeSides = 0;
        for (const int offset : field.offsets) {
            const int side = pos + offset;
            if (field.cells[side] != 0) {
                continue;
            }
            ++freeSides;
            if (field.seen[side] != field.stamp) {
                field.seen[side] = field.stamp;
                field.frontier.push_back((side << 1) | (colour ^ 1));
                if (++cells[colour ^ 1] + cells[colour] >= plenty) {
                    return true;
                }
            }
        }
        // A cell with a single free side can only end the path.
        if (freeSides == 1 && pos != currentPos) {
            ++deadEnds[colour];
        }
    }
    // The whole region is known: the path may use every cell but all dead
    // ends save one, which may end it.
    const std::array<int, 2> usable{cells[0] - deadEnds[0], cells[1] - deadEnds[1]};
    const std::array<int, 2> missing{std::max(0, wanted[0] - usable[0]),
                                     std::max(0, wanted[1] - usable[1])};
    if (missing[0] + missing[1] == 0) {
        return true;
    }
    return missing[0] + missing[1] == 1 && deadEnds[missing[0] == 1 ? 0 : 1] > 0;
}

bool PatternGenerator::PatternDFS(Field& field, int currentPos, int dirIndex, Pattern& pattern) {
    const int placed = static_cast<int>(pattern.size());
    if (placed == field.target) {
        return true;
    }
    if (field.cells[currentPos] == 1) {
        return false;
    }
    // The search is exhaustive, so a branch whose free region cannot hold the
    // rest of the path fails whatever its random orders; turning it down
    // before drawing them keeps crowded boards fast and leaves the possible
    // results and their likelihoods as they were.
    if (field.target < 0 || !HasRoom(field, currentPos, field.target - placed)) {
        return false;
    }

    field.cells[currentPos] = 1;
    pattern.push_back(CalcPatternIndex(currentPos));
    for (const int k : ShuffledDirections()) {
        const int d = CirculatoryIndex(k + dirIndex, 3);
        if (PatternDFS(field, currentPos + field.offsets[d], d, pattern)) {
            return true;
        }
    }
    field.cells[currentPos] = 0;
    pattern.pop_back();
    return false;
}

Pattern PatternGenerator::Generate(std::vector<int>& ignoreIndexes) {
    Pattern pattern;
    if (chainLength_ == 0) {
        return pattern;
    }

    const int workX = col_ + 2;
    const int workY = row_ + 2;
    const int cellCount = workX * workY;

    Field field;
    field.offsets = {-workX, 1, workX, -1};
    field.seen.assign(static_cast<std::size_t>(cellCount), 0u);
    field.frontier.reserve(static_cast<std::size_t>(cellCount));
    // A negative length is never reached, so no search can succeed.
    field.target = chainLength_ < 0 ? -1 : chainLength_;
    InitField(workX, workY, ignoreIndexes, field);

    std::vector<int> starts = GenerateShuffledIndexes(0, cellCount);
    std::erase_if(starts, [&](int i) { return IsWall(i, workX, workY); });

    if (chainLength_ > 0) {
        pattern.reserve(static_cast<std::size_t>(chainLength_));
    }
    // A failed search is exhaustive and sees only the free cells joined to
    // its start, so it fails again until a given-up id frees a cell of that
    // region; such starts are not searched again (their directions are still
    // drawn, one per start and pass).
    std::vector<std::uint8_t> failed(static_cast<std::size_t>(cellCount), 0);
    for (;;) {
        for (const int start : starts) {
            const int dirIndex = random_.Range(0, 3);
            if (failed[start] != 0) {
                continue;
            }
            if (PatternDFS(field, start, dirIndex, pattern)) {
                return pattern;
            }
            failed[start] = 1;
        }
        if (ignoreIndexes.empty()) {
            throw PatternGenerationError("no pattern of " + std::to_string(chainLength_) +
                                         " tiles fits a " + std::to_string(col_) + " x " +
                                         std::to_string(row_) + " board");
        }
        // Give up the id that stands last; the ids at the end of the list
        // are the ones the caller minds least.
        const int last = ignoreIndexes.back();
        ignoreIndexes.erase(std::find(ignoreIndexes.begin(), ignoreIndexes.end(), last));
        InitField(workX, workY, ignoreIndexes, field);
        if (last >= 0 && last < col_ * row_) {
            const int cell = (last / col_ + 1) * workX + last % col_ + 1;
            if (field.cells[cell] == 0) {
                ForgetFailures(field, cell, failed);
            }
        }
    }
}

void PatternGenerator::ForgetFailures(Field& field, int cell, std::vector<std::uint8_t>& failed) {
    // Freeing `cell` joins the regions around it into one; every other
    // region, and so every other start's search, is unchanged.
    field.NextStamp();
    field.frontier.clear();
    field.frontier.push_back(cell);
    field.seen[cell] = field.stamp;
    while (!field.frontier.empty()) {
        const int pos = field.frontier.back();
        field.frontier.pop_back();
        failed[pos] = 0;
        for (const int offset : field.offsets) {
            const int next = pos + offset;
            if (field.cells[next] == 0 && field.seen[next] != field.stamp) {
                field.seen[next] = field.stamp;
                field.frontier.push_back(next);
            }
        }
    }
}

} // namespace tileback
