/*
 * Checks the die's random source, its seeding from the time of day, the pip table and the two
 * steps of a roll, without a window or a real timer. The random tests go through seededWith(),
 * which puts a source in a known state; stateBefore() runs one step of the generator backwards, so
 * that a test can choose the state a draw arrives at. The roll tests pass a RecordingView to
 * blank() and reveal() and compare its list of calls, order included.
 */
#include "die/Die.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A source whose state is `state` before its first draw.
die::TRandomSource seededWith(std::uint32_t state) {
    // The lambda holds its own copy of the value, so the returned source does not depend on this
    // function's parameter.
    die::TRandomSource source([state] { return state; });
    source.SeedFromClock();
    return source;
}

// Takes the source by value: the draws advance the copy, and the caller's source keeps its state.
std::vector<int> faces(die::TRandomSource source, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(int(source.Draw(6)) + 1);
    return out;
}

TEST(RandomSource, FaceSequencesFromTheClock) {
    using namespace std::chrono;
    // A time of day on any date, before 1970 as after it, seeds the same.
    const auto at = [](year_month_day date, hours h, minutes m, seconds s, microseconds us) {
        return time_point_cast<system_clock::duration>(sys_days(date) + h + m + s + us);
    };
    struct Case {
        const char* label;
        system_clock::time_point time;
        std::uint32_t millisecondsOfDay;
        std::vector<int> faces;
    };
    // From state 0 the next two states are 1 and 134775814; six times either is below 2^32, so the
    // first two faces are 1.
    const std::vector<int> midnight{1, 1, 6, 2, 2, 5, 2, 1, 3, 3};
    const std::vector<int> noon{3, 3, 5, 2, 3, 5, 4, 1, 1, 6};
    const std::vector<int> lastMillisecond{5, 6, 3, 2, 1, 1, 6, 6, 4, 6};
    // Times before 1970 count negative and must round down, not towards zero: 1969-12-31
    // 23:59:59.999500 is -500 us, which belongs to millisecond -1, that is 86'399'999 of its day.
    // Rounding towards zero would give 0, midnight's sequence.
    const Case cases[] = {
        {"1970-01-01 00:00:00.000000", at(1970y / 1 / 1, 0h, 0min, 0s, 0us), 0, midnight},
        {"2026-12-31 00:00:00.000000", at(2026y / 12 / 31, 0h, 0min, 0s, 0us), 0, midnight},
        {"2026-12-31 12:00:00.000000", at(2026y / 12 / 31, 12h, 0min, 0s, 0us), 43'200'000, noon},
        {"2026-12-31 23:59:59.999000", at(2026y / 12 / 31, 23h, 59min, 59s, 999'000us), 86'399'999,
         lastMillisecond},
        {"2026-12-31 23:59:59.999999", at(2026y / 12 / 31, 23h, 59min, 59s, 999'999us), 86'399'999,
         lastMillisecond},
        {"1969-12-31 23:59:59.999000", at(1969y / 12 / 31, 23h, 59min, 59s, 999'000us), 86'399'999,
         lastMillisecond},
        {"1969-12-31 23:59:59.999500", at(1969y / 12 / 31, 23h, 59min, 59s, 999'500us), 86'399'999,
         lastMillisecond},
        {"1969-12-31 12:00:00.000000", at(1969y / 12 / 31, 12h, 0min, 0s, 0us), 43'200'000, noon},
        {"1969-12-31 00:00:00.000000", at(1969y / 12 / 31, 0h, 0min, 0s, 0us), 0, midnight},
        {"1901-12-14 12:00:00.000000", at(1901y / 12 / 14, 12h, 0min, 0s, 0us), 43'200'000, noon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::uint32_t ms = die::millisecondsOfDay(c.time);
        EXPECT_EQ(ms, c.millisecondsOfDay);
        EXPECT_EQ(faces(seededWith(ms), 10), c.faces);
    }
}

TEST(RandomSource, UnseededStateIsZero) {
    die::TRandomSource source([] { return 12345u; });
    EXPECT_EQ(source.state(), 0u);
    EXPECT_EQ(faces(source, 3), (std::vector<int>{1, 1, 6}));
}

// The state that the next draw turns into `newState`.
std::uint32_t stateBefore(std::uint32_t newState) {
    // An odd number is its own inverse mod 8, so the start has 3 correct bits. Each round doubles
    // them: 6, 12, 24, 48, which covers all 32 by the fourth.
    std::uint32_t inverse = 134775813u; // Newton's iteration for the inverse mod 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 134775813u * inverse;
    // Undoes new = old * 134775813 + 1, wrapping mod 2^32: new state 1 comes from state 0.
    return (newState - 1u) * inverse;
}

TEST(RandomSource, FaceBoundariesAndShares) {
    // New states 0, 2^31 and 2^32 - 1 give faces 1, 4 and 6.
    EXPECT_EQ(seededWith(stateBefore(0)).Draw(6), 0u);
    // 2^31 * 6 is 3 * 2^32, so the draw, the product's upper 32 bits, is exactly 3.
    EXPECT_EQ(seededWith(stateBefore(2147483648u)).Draw(6), 3u);
    EXPECT_EQ(seededWith(stateBefore(4294967295u)).Draw(6), 5u);

    // Face f starts at the first new state s with s * 6 >= (f - 1) * 2^32;
    // the distance between starts is the face's share of the 2^32 states.
    const std::uint64_t shares[] = {715'827'883, 715'827'883, 715'827'882,
                                    715'827'883, 715'827'883, 715'827'882};
    // 64 bits wide, since after the last face it reaches 2^32 itself.
    std::uint64_t start = 0;
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        EXPECT_EQ(seededWith(stateBefore(std::uint32_t(start))).Draw(6), std::uint32_t(face - 1));
        // Face 1 starts at 0 and has no state before it; the subtraction would wrap to face 6's
        // last state.
        if (start > 0) {
            EXPECT_EQ(seededWith(stateBefore(std::uint32_t(start - 1))).Draw(6),
                      std::uint32_t(face - 2));
        }
        start += shares[face - 1];
    }
    EXPECT_EQ(start, 1ull << 32);
}

TEST(RandomSource, ClockIsTheUtcTimeOfDay) {
    using namespace std::chrono;
    // Read before the die's clock, so that the difference below counts forwards.
    const sys_seconds before = floor<seconds>(system_clock::now());
    const std::uint32_t ms = die::utcMillisecondsOfDay();
    // Whole seconds only, so up to 999 ms behind. Across midnight, 86'399'000 here and 5 from the
    // die differ by 1005 after the modulo.
    const std::uint32_t expected =
        std::uint32_t(duration_cast<milliseconds>(before - floor<days>(before)).count());
    // Taken within two seconds of each other, allowing for midnight.
    EXPECT_LT((ms + 86'400'000u - expected) % 86'400'000u, 2000u);
}

TEST(FacePips, FaceFShowsFPipsAndTheDiagonalsDiffer) {
    for (int face = 1; face <= 6; ++face) {
        int shown = 0;
        for (bool pip : die::FacePips[face - 1])
            shown += pip;
        EXPECT_EQ(shown, face) << "face " << face;
    }
    // Face 2 runs top left to bottom right, face 3 top right to bottom left.
    EXPECT_TRUE(die::FacePips[1][0] && die::FacePips[1][6]);
    // Indices are one less than slot numbers: these are slots 2 and 6.
    EXPECT_TRUE(die::FacePips[2][1] && die::FacePips[2][5]);
}

// Pips and timer go into one list, so their order relative to each other can be checked.
struct RecordingView : die::DieView {
    std::vector<std::string> calls;
    void setPipVisible(int slot, bool visible) override {
        calls.push_back("pip" + std::to_string(slot) + (visible ? "+" : "-"));
    }
    void setTimerEnabled(bool enabled) override {
        calls.push_back(enabled ? "timer on" : "timer off");
    }
};

TEST(Roll, BlankHidesAllPipsThenEnablesTheTimer) {
    RecordingView view;
    die::blank(view);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"pip1-", "pip2-", "pip3-", "pip4-", "pip5-",
                                                    "pip6-", "pip7-", "timer on"}));
}

TEST(Roll, RevealStopsTheTimerFirstAndShowsExactlyTheDrawnFace) {
    // From midnight the first two faces are 1 and 1, the third 6.
    die::TRandomSource source = seededWith(0);
    RecordingView view;
    // A braced list is evaluated left to right, so faces[2] is the third draw.
    const int faces[] = {die::reveal(view, source), die::reveal(view, source),
                         die::reveal(view, source)};
    EXPECT_EQ(faces[2], 6);
    // Each reveal makes eight calls, one for the timer and seven for the pips; the last eight are
    // the third reveal's.
    const std::vector<std::string> sixth(view.calls.end() - 8, view.calls.end());
    EXPECT_EQ(sixth, (std::vector<std::string>{"timer off", "pip1+", "pip2+", "pip3+", "pip4-",
                                               "pip5+", "pip6+", "pip7+"}));
    EXPECT_EQ(view.calls.front(), "timer off");
    EXPECT_EQ(view.calls.size(), 24u) << "one draw and seven pips per reveal";
}

} // namespace
