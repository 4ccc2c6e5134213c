/*
 * Drives a die program's window from a test and predicts the faces it should show. A FaceSequence
 * repeats the program's draws from a known clock value, while DieDriver sends input and compares
 * the window's pips with that prediction. A test calls drive before anything else, since the other
 * methods work on the window and program it stores. With no sequence given, a roll is judged by
 * DieFace alone.
 */
#include "tests/e2e/DieDriver.h"

#include <algorithm>

namespace e2e {

FaceSequence::FaceSequence(std::uint32_t millisecondsOfDay)
    : source_([millisecondsOfDay] { return millisecondsOfDay; }) {
    source_.SeedFromClock();
    shown_ = int(source_.Draw(die::Faces)) + 1;
}

// Draws from a copy, so source_ keeps its place and the following advance arrives at this same
// face.
int FaceSequence::next() const {
    die::TRandomSource ahead = source_;
    return int(ahead.Draw(die::Faces)) + 1;
}

void FaceSequence::advance() {
    shown_ = int(source_.Draw(die::Faces)) + 1;
    ++rolls_;
}

// Faces count from 1 and rows from 0: face 6 reads row 5. A face below 1 would index outside the
// table.
DieFace::Pips facePips(int face) {
    DieFace::Pips pips{};
    const auto& row = die::FacePips[std::size_t(face - 1)];
    std::copy(row.begin(), row.end(), pips.begin());
    return pips;
}

std::string nameOf(const std::optional<DieFace::Pips>& pips) {
    if (!pips)
        return "no face";
    const auto row = std::find(die::FacePips.begin(), die::FacePips.end(), *pips);
    return "face " + std::to_string(row - die::FacePips.begin() + 1);
}

// A zero wait merely asks whether the program has already ended; one still running is asked to
// close and given the default deadline.
void DieDriver::TearDown() {
    if (window_ != 0 && program_ && program_->waitForExit(0) == std::nullopt) {
        desktop().requestClose(window_);
        program_->waitForExit();
    }
}

void DieDriver::drive(Desktop& desktop, std::unique_ptr<Program> program, unsigned long window,
                      std::optional<FaceSequence> faces) {
    desktop_ = &desktop;
    program_ = std::move(program);
    window_ = window;
    faces_ = std::move(faces);
    face_.emplace(desktop, window);
}

// The origin is read anew for each call, so points stay right after the window has moved.
std::array<int, 2> DieDriver::screenAt(diewindow::Point p) {
    const auto origin = desktop().position(window_);
    return {origin[0] + p.x, origin[1] + p.y};
}

void DieDriver::pointAt(diewindow::Point p) {
    const auto at = screenAt(p);
    desktop().movePointer(at[0], at[1]);
}

void DieDriver::clickAt(diewindow::Point p, int button) {
    pointAt(p);
    desktop().click(button);
}

void DieDriver::focusDie() {
    if (desktop().focus() == window_)
        return;
    desktop().activate(window_);
    // ASSERT_TRUE leaves only this function; the caller runs on after a failure.
    ASSERT_TRUE(waitUntil([&] { return desktop().focus() == window_; }))
        << "the die window never got the focus";
}

bool DieDriver::rolls(const std::function<void()>& input, double watch) {
    if (!faces_)
        return face_->rolls(input, watch);
    const DieFace::Pips shown = facePips(faces_->shown());
    std::optional<DieFace::Pips> seen;
    // The old face must be on screen before the input, or a late repaint could be mistaken for the
    // roll's result.
    EXPECT_TRUE(waitUntil([&] {
        seen = face_->face();
        return seen == shown;
    })) << "the die shows "
        << nameOf(seen) << ", not face " << faces_->shown() << " of the sequence after "
        << faces_->rolls() << " rolls, before the input";
    input();
    const int next = faces_->next();
    EXPECT_NE(next, faces_->shown()) << "face " << next << " follows itself after "
                                     << faces_->rolls() << " rolls: the clock hides a roll";
    const bool rolled = waitUntil(
        [&] {
            seen = face_->face();
            return seen == facePips(next);
        },
        watch);
    if (rolled) {
        // The sequence moves on only for a roll that was seen. With 3 shown and 5 next, seeing 5
        // advances and returns true; still seeing 3 returns false without a failure, and seeing 2
        // records one.
        faces_->advance();
        return true;
    }
    // A roll shows the next face and no other; a blank or a covered die
    // may still be on its way to one.
    if (seen && *seen != shown)
        ADD_FAILURE() << "after the input the die shows " << nameOf(seen) << ", neither face "
                      << faces_->shown() << " nor the next one, " << next;
    return false;
}

unsigned long DieDriver::aboutWindow() {
    unsigned long other = 0;
    for (unsigned long w : desktop().windowsOf(program_->pid())) {
        if (w == window_)
            continue;
        if (desktop().viewable(w))
            return w;
        // Remembers a window not yet viewable, returned only if no viewable one turns up; 0 means
        // the die window is alone.
        other = w;
    }
    return other;
}

unsigned long DieDriver::openAboutBesideTheDie() {
    clickAt(diewindow::InfoArea);
    unsigned long about = 0;
    EXPECT_TRUE(waitUntil([&] {
        about = aboutWindow();
        return about != 0 && desktop().viewable(about);
    })) << "no About dialog; the program's windows "
        << ::testing::PrintToString(desktop().windowsOf(program_->pid())) << ", the focus on "
        << desktop().focus() << ", the die window " << window_
        << ", stderr: " << program_->errors();
    // EXPECT_TRUE does not stop the function, so a missing dialog must be caught here before it is
    // moved.
    if (about == 0 || !desktop().viewable(about))
        return 0;
    // Asked again until done: a request that comes while the window
    // manager still places the dialog may be overruled.
    EXPECT_TRUE(waitUntil([&] {
        if (desktop().position(about)[0] >= AsideX)
            return true;
        desktop().moveWindow(about, AsideX, AsideY);
        return false;
    })) << "the dialog stays over the die";
    return about;
}

} // namespace e2e
