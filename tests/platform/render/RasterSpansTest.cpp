// SPDX-License-Identifier: MIT
#include "platform/render/RasterSpans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace platform::raster {
namespace {

// The vector forms of the inner loops against their scalar forms, which
// are the reference (and what a build without vector instructions runs):
// every form this build has and this CPU runs, each on its own.

// The runnable forms other than the scalar.
std::vector<const SpanForms*> VectorForms() {
    std::vector<const SpanForms*> all = RunnableSpanForms();
    all.erase(all.begin());
    return all;
}

TEST(RasterSpansTest, TheBuildHasVectorFormsWhereItsTargetHasVectorInstructions) {
    const std::vector<const SpanForms*> all = RunnableSpanForms();
    ASSERT_FALSE(all.empty());
    EXPECT_STREQ(all.front()->name, "scalar");
#if defined(__x86_64__) || defined(__wasm_simd128__)
    EXPECT_GE(all.size(), 2u);
#endif
    // With nothing asked for, the loops run the widest.
    EXPECT_EQ(&ActiveSpanForms(), all.back()) << "TILEBACK_SIMD is set in this test's environment";
}

TEST(RasterSpansTest, TheEnvironmentChoosesTheFormsByNameAndABadNameIsTold) {
    const std::vector<const SpanForms*> all = RunnableSpanForms();
    struct Case {
        const char* wanted;
        const SpanForms* chosen;
        bool told;
    };
    std::vector<Case> cases = {{nullptr, all.back(), false},   {"", all.back(), false},
                               {"scalar", all.front(), false}, {"avx1024", all.back(), true},
                               {"SCALAR", all.back(), true},   {"scalar ", all.back(), true}};
    for (const SpanForms* f : all) {
        cases.push_back({f->name, f, false});
    }
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(&ChooseSpanForms(c.wanted, problem), c.chosen) << (c.wanted ? c.wanted : "none");
        if (c.told) {
            EXPECT_NE(problem.find(std::string("TILEBACK_SIMD=") + c.wanted), std::string::npos)
                << problem;
            // It says what this machine runs and what it draws with instead.
            EXPECT_NE(problem.find("scalar"), std::string::npos) << problem;
            EXPECT_NE(problem.find(std::string("drawing with ") + all.back()->name),
                      std::string::npos)
                << problem;
        } else {
            EXPECT_EQ(problem, "") << (c.wanted ? c.wanted : "none");
        }
    }
}

TEST(RasterSpansTest, BlendingARunGivesTheScalarBitsForEveryAlphaAndChannel) {
    // Every alpha over every channel value, in runs whose lengths leave
    // every remainder of the four-pixel steps.
    std::vector<std::uint32_t> under(256 + 7);
    for (std::size_t i = 0; i < under.size(); ++i) {
        const auto v = static_cast<std::uint32_t>(i & 255u);
        under[i] = v | (255 - v) << 8 | (v * 7 & 255) << 16 | (v * 13 & 255) << 24;
    }
    const std::uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF336699u, 0xFFC0FFEEu};
    for (const SpanForms* form : VectorForms()) {
        for (std::uint32_t colour : colours) {
            for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
                // Every remainder of the four- and eight-pixel steps.
                for (int count : {256, 257, 258, 259, 260, 261, 262, 263}) {
                    std::vector<std::uint32_t> vector = under;
                    std::vector<std::uint32_t> scalar = under;
                    vector.resize(under.size() + 4, 0x5A5A5A5Au);
                    scalar.resize(under.size() + 4, 0x5A5A5A5Au);
                    form->blendSpan(vector.data(), count, colour, alpha);
                    BlendSpanScalar(scalar.data(), count, colour, alpha);
                    ASSERT_EQ(vector, scalar)
                        << form->name << ", alpha " << alpha << ", colour " << colour;
                }
            }
        }
    }
}

TEST(RasterSpansTest, BlendingByCoverageGivesTheScalarBits) {
    std::mt19937 random(11);
    std::vector<std::uint8_t> cover;
    // Runs of empty and of full coverage, as texts have, short and long
    // (past sixteen pixels), between single partly covered pixels.
    while (cover.size() < 1000) {
        const auto r = random() % 4;
        const std::size_t run = r < 2 ? 1 + random() % 40 : 1;
        const std::uint8_t c = r == 0 ? 0 : r == 1 ? 255 : static_cast<std::uint8_t>(random());
        cover.insert(cover.end(), std::min(run, 1000 - cover.size()), c);
    }
    std::vector<std::uint32_t> under(1000);
    for (auto& p : under) {
        p = static_cast<std::uint32_t>(random());
    }
    for (const SpanForms* form : VectorForms()) {
        for (std::uint32_t alpha : {0u, 1u, 127u, 128u, 200u, 254u, 255u}) {
            // Every remainder of the four-, eight- and sixteen-pixel steps.
            for (int count : {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 31, 33, 999, 1000}) {
                // From every start within an eight-pixel step.
                for (int from : {0, 1, 3, 5}) {
                    std::vector<std::uint32_t> vector = under;
                    std::vector<std::uint32_t> scalar = under;
                    const int n = std::min(count, 1000 - from);
                    form->coverSpan(vector.data() + from, n, cover.data() + from, 0xFF8040C0u,
                                    alpha);
                    CoverSpanScalar(scalar.data() + from, n, cover.data() + from, 0xFF8040C0u,
                                    alpha);
                    ASSERT_EQ(vector, scalar) << form->name << ", alpha " << alpha << ", " << n
                                              << " pixels from " << from;
                }
            }
        }
    }
}

TEST(RasterSpansTest, SettingUpRowsGivesTheScalarRows) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-300.0f, 1300.0f);
    std::uniform_real_distribution<float> texel(-0.5f, 1.5f);
    int made = 0;
    // Triangles of every shape, large and small, some far off the frame,
    // some with a flat top or bottom.
    for (int i = 0; i < 3000; ++i) {
        RasterVertex v[3];
        for (RasterVertex& c : v) {
            c = {coordinate(random), coordinate(random), texel(random), texel(random)};
        }
        if (i % 5 == 0) {
            v[1].y = v[0].y;
        }
        if (i % 7 == 0) {
            const float s = 1.0f / static_cast<float>(1 + i % 97);
            for (RasterVertex& c : v) {
                c.x = 500.0f + (c.x - 500.0f) * s;
                c.y = 400.0f + (c.y - 400.0f) * s;
            }
        }
        if (i % 11 == 0) {
            v[2].x = 1e12f;
        }
        RasterTriangle t;
        if (!RasterTriangle::Make(v[0], v[1], v[2], nullptr, t)) {
            continue;
        }
        t.tw = 512.0f;
        t.th = 256.0f;
        ++made;
        for (int y0 = t.rowBegin; y0 < t.rowEnd; y0 += 32) {
            const int n = std::min(32, t.rowEnd - y0);
            int scalarFirsts[32], scalarEnds[32];
            float scalarTus[32], scalarTvs[32];
            RowSpansScalar(t, y0, n, 17, 1003, scalarFirsts, scalarEnds);
            RowTexelsScalar(t, y0, n, scalarFirsts, scalarTus, scalarTvs);
            for (const SpanForms* form : VectorForms()) {
                int firsts[32], ends[32];
                float tus[32], tvs[32];
                form->rowSpans(t, y0, n, 17, 1003, firsts, ends);
                form->rowTexels(t, y0, n, firsts, tus, tvs);
                for (int r = 0; r < n; ++r) {
                    ASSERT_EQ(firsts[r], scalarFirsts[r])
                        << form->name << ", triangle " << i << ", row " << y0 + r;
                    ASSERT_EQ(ends[r], scalarEnds[r])
                        << form->name << ", triangle " << i << ", row " << y0 + r;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(tus[r]),
                              std::bit_cast<std::uint32_t>(scalarTus[r]))
                        << form->name << ", triangle " << i << ", row " << y0 + r;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(tvs[r]),
                              std::bit_cast<std::uint32_t>(scalarTvs[r]))
                        << form->name << ", triangle " << i << ", row " << y0 + r;
                }
            }
        }
    }
    EXPECT_GT(made, 2000);
}

TEST(RasterSpansTest, RowsStartAndEndWhereTheirPixelCentresLie) {
    // A right triangle: rows 0..9, each from x = 0 to the slanted edge,
    // which passes through the centre of pixel r of row r: a centre on the
    // right edge is left out.
    RasterTriangle t;
    ASSERT_TRUE(RasterTriangle::Make({0, 0}, {10, 10}, {0, 10}, nullptr, t));
    for (const SpanForms* form : RunnableSpanForms()) {
        SCOPED_TRACE(form->name);
        int firsts[12], ends[12];
        form->rowSpans(t, 0, 10, 0, 100, firsts, ends);
        for (int r = 0; r < 10; ++r) {
            EXPECT_EQ(firsts[r], 0) << r;
            EXPECT_EQ(ends[r], r) << r;
        }
        form->rowSpans(t, 0, 10, 3, 5, firsts, ends);
        EXPECT_EQ(firsts[0], 3);
        EXPECT_EQ(ends[9], 5);
    }
}

TEST(RasterSpansTest, FillingAndCopyingGiveTheScalarPixelsAndWriteNothingElse) {
    // From every start within a 32-byte step, every remainder after it, with
    // and without writing past the caches, and runs long enough for a whole
    // band's clearing; a copy with and without the change of red and blue.
    // The pixels either side must stay as they were.
    std::vector<std::uint32_t> from(5200);
    for (std::size_t i = 0; i < from.size(); ++i) {
        from[i] = static_cast<std::uint32_t>(i * 2654435761u);
    }
    for (const SpanForms* form : RunnableSpanForms()) {
        for (int start = 0; start < 9; ++start) {
            for (int count : {0,  1,  2,  3,  4,  5,  7,    8,    9,    15,   16,  17,
                              31, 32, 33, 63, 64, 65, 1000, 4095, 4096, 4097, 5003}) {
                const std::size_t room = static_cast<std::size_t>(count) + 100;
                for (bool stream : {false, true}) {
                    std::vector<std::uint32_t> got(room, 0xA5A5A5A5u);
                    std::vector<std::uint32_t> want = got;
                    form->fillSpan(got.data() + start, count, 0xFF123456u, stream);
                    form->endStreaming();
                    FillSpanScalar(want.data() + start, count, 0xFF123456u, false);
                    ASSERT_EQ(got, want) << form->name << " fill, " << count << " from " << start
                                         << (stream ? ", streamed" : "");
                    for (bool swap : {false, true}) {
                        std::vector<std::uint32_t> copied(room, 0xA5A5A5A5u);
                        std::vector<std::uint32_t> reference = copied;
                        form->copyRow(copied.data() + start, from.data() + 9 - start, count, swap,
                                      stream);
                        form->endStreaming();
                        CopyRowScalar(reference.data() + start, from.data() + 9 - start, count,
                                      swap, false);
                        ASSERT_EQ(copied, reference)
                            << form->name << " copy, " << count << " from " << start
                            << (stream ? ", streamed" : "") << (swap ? ", swapped" : "");
                    }
                }
            }
        }
    }
    // The change of red and blue itself: RGBA 01 02 03 04 in memory is BGRA
    // 03 02 01 04.
    std::uint32_t one = 0x04030201u;
    std::uint32_t swapped = 0;
    CopyRowScalar(&swapped, &one, 1, true, false);
    EXPECT_EQ(swapped, 0x04010203u);
}

} // namespace
} // namespace platform::raster
