// The long memory check's driver: one program started under a checker
// (the command after "--"), driven like a user for a long while, and closed
// normally so that the checker can report at exit.  tests/memcheck/run
// builds it and starts it with Valgrind's memcheck; it is not part of the
// CTest suite, because under Valgrind it runs for many minutes.
//
// It uses the end-to-end rig (private Xvfb and openbox, XTest input, the
// server's pixels).  In rounds: a number of rolls by Enter, sent in short
// bursts, each burst awaited until the die has gone blank and shows a face
// again (timers tick only when no input waits, so that face comes after
// every Enter of the burst was handled); then the About dialog opened from
// its rim button and closed again, by turns with Enter (after an Escape,
// which leaves it open), its OK button and the window manager's close.
// A click on OK that leaves the dialog open is repeated, and counted.
// At the end the window manager closes the die window and the checker's
// exit code must be 0.
//
//   tumbalo_memcheck_drive [--rolls=N] [--abouts=N] [--burst=N] -- COMMAND...
#include "die/Die.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieFace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Settings {
    int rolls = 10000;
    int abouts = 100;
    int burst = 5;
    std::vector<std::string> command;
};
Settings settings;

// Under Valgrind the program runs tens of times slower than it would.
constexpr double Deadline = 300;

constexpr int OkX = 72 + 75 / 2; // the About dialog's OK button, client pixels
constexpr int OkY = 144 + 25 / 2;
constexpr std::uint32_t ProgramNameRed = 0xFF0000;

class Memcheck : public ::testing::Test {
protected:
    e2e::Desktop& desktop() { return e2e::desktop(); }

    void focusDie() {
        if (desktop().focus() == die_)
            return;
        desktop().activate(die_);
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die_; }, Deadline))
            << "the die window never got the focus";
    }

    // `count` Enters at once; the die must go blank and show a face again.
    void rollBurst(int count) {
        for (int i = 0; i < count; ++i)
            desktop().key("Return");
        rolls_ += count;
        // Polled with pauses: under Valgrind the blank lasts long, and a
        // watch without pause would take the program's processor time.
        ASSERT_TRUE(e2e::waitUntil([&] { return face_->blank(); }, Deadline))
            << "no blank after roll " << rolls_;
        ASSERT_TRUE(face_->waitForFace(Deadline)) << "no face after roll " << rolls_;
        ++reveals_;
    }

    void openAndCloseAbout(int turn) {
        const auto origin = desktop().position(die_);
        desktop().movePointer(origin[0] + diewindow::InfoArea.x, origin[1] + diewindow::InfoArea.y);
        desktop().click(1);
        const unsigned long about = desktop().findOtherWindow(program_->pid(), die_, Deadline);
        ASSERT_NE(about, 0u) << "no About dialog at opening " << turn + 1;
        ASSERT_TRUE(e2e::waitUntil(
            [&] {
                const auto at = desktop().position(about);
                const auto name = desktop().pixels({at[0] + 48, at[1] + 5, 115, 22});
                return std::find(name.begin(), name.end(), ProgramNameRed) != name.end();
            },
            Deadline))
            << "the About dialog shows no name at opening " << turn + 1;
        // Active first, as the user would find it before closing it.
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about; }, Deadline))
            << "the About dialog never got the focus at opening " << turn + 1;
        about_ = about;
        switch (turn % 3) {
        case 0:
            desktop().key("Escape");
            desktop().key("Return");
            break;
        case 1: {
            const auto at = desktop().position(about);
            desktop().movePointer(at[0] + OkX, at[1] + OkY);
            desktop().click(1);
            break;
        }
        default:
            desktop().requestClose(about);
            break;
        }
        ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }, Deadline))
            << "the About dialog stayed open at closing " << turn + 1;
        ++abouts_;
    }

    // After a failure, closes the program all the same, so that the checker
    // still reports.
    void TearDown() override {
        if (die_ == 0 || program_->waitForExit(0) != std::nullopt)
            return;
        if (about_ != 0 && desktop().viewable(about_)) {
            desktop().requestClose(about_);
            e2e::waitUntil([&] { return !desktop().viewable(about_); }, Deadline);
        }
        desktop().requestClose(die_);
        program_->waitForExit(Deadline);
    }

    std::unique_ptr<e2e::Program> program_;
    unsigned long die_ = 0;
    unsigned long about_ = 0;
    std::optional<e2e::DieFace> face_; // of die_
    int rolls_ = 0;
    int reveals_ = 0;
    int abouts_ = 0;
};

TEST_F(Memcheck, RollsAndAboutDialogsThenANormalClose) {
    ASSERT_FALSE(settings.command.empty()) << "no command after --";
    program_ =
        desktop().start(settings.command[0], std::vector<std::string>(settings.command.begin() + 1,
                                                                      settings.command.end()));
    die_ = desktop().findWindow(program_->pid(), Deadline);
    ASSERT_NE(die_, 0u) << "no die window; stderr: " << program_->errors();
    face_.emplace(desktop(), die_);
    ASSERT_TRUE(face_->waitForFace(Deadline)) << "no first face";

    const int rounds = std::max(settings.abouts, 1);
    for (int round = 0; round < rounds; ++round) {
        // This round's share of the rolls, the remainder spread over the first ones.
        int share = settings.rolls / rounds + (round < settings.rolls % rounds ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(focusDie());
        while (share > 0) {
            const int count = std::min(share, settings.burst);
            ASSERT_NO_FATAL_FAILURE(rollBurst(count));
            share -= count;
        }
        if (round < settings.abouts) {
            ASSERT_NO_FATAL_FAILURE(openAndCloseAbout(round));
        }
        if ((round + 1) % 10 == 0) {
            std::printf("memcheck: %d rolls, %d faces seen, %d About dialogs\n", rolls_, reveals_,
                        abouts_);
            std::fflush(stdout);
        }
    }
    std::printf("memcheck: %d rolls, %d faces seen, %d About dialogs; closing\n", rolls_, reveals_,
                abouts_);
    std::fflush(stdout);
    EXPECT_EQ(rolls_, settings.rolls);
    EXPECT_EQ(abouts_, settings.abouts);

    desktop().requestClose(die_);
    // The checker's leak search at exit takes a while of its own.
    EXPECT_EQ(program_->waitForExit(Deadline), 0) << program_->errors();
    die_ = 0;
}

// "--name=N" into `value`; false when `argument` is not that option.
bool option(const char* argument, const char* name, int& value) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=')
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(argument + length + 1, &end, 10);
    if (*end != '\0' || parsed < 0 || parsed > 1000000) {
        std::fprintf(stderr, "tumbalo_memcheck_drive: %s wants a count from 0 to 1000000\n", name);
        std::exit(2);
    }
    value = int(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!option(argv[i], "--rolls", settings.rolls) &&
            !option(argv[i], "--abouts", settings.abouts) &&
            !option(argv[i], "--burst", settings.burst)) {
            std::fprintf(stderr, "tumbalo_memcheck_drive: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    for (++i; i < argc; ++i)
        settings.command.emplace_back(argv[i]);
    if (settings.command.empty() || settings.burst < 1) {
        std::fprintf(stderr, "usage: tumbalo_memcheck_drive [--rolls=N] [--abouts=N] "
                             "[--burst=N (1 or more)] -- COMMAND...\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
