// The die window of a program a test started, driven as a user drives it:
// points and clicks given in the window's own pixels wherever it stands,
// the keyboard focus, the About dialog put aside, and whether an input
// rolled.  The fixture of the Linux program's tests and of the Windows
// program's under Wine alike.
//
// A roll shows as the die going blank for 100 ms and then showing a face.
// When the program's wall clock is frozen, the faces to come are known (the
// die's own source, seeded as the program seeds it): an input rolled when
// the die then shows the next face of the sequence, and a starved test
// cannot miss that face as it can miss the blank.  The clocks are chosen so
// that no face follows itself, or a roll could not show.  Without a known
// clock a roll is the blank caught by reading the die without pause
// (DieFace::rolls).  A test that expects no roll watches a while, and proves
// with a roll of its own afterwards that the watch would have seen one.
#pragma once

#include "die/Die.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieFace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace e2e {

// The faces a die draws once seeded at `millisecondsOfDay`, the one drawn
// at start-up first.
class FaceSequence {
public:
    explicit FaceSequence(std::uint32_t millisecondsOfDay);
    int shown() const { return shown_; } // the face drawn last
    int next() const;                    // the one the next roll draws
    int rolls() const { return rolls_; } // since the first face
    void advance();

private:
    die::TRandomSource source_;
    int shown_ = 0;
    int rolls_ = 0;
};

// The pips of face 1 to 6, as DieFace reads them, and the name of what a
// read saw ("face 3", "no face").
DieFace::Pips facePips(int face);
std::string nameOf(const std::optional<DieFace::Pips>& pips);

class DieDriver : public ::testing::Test {
protected:
    // Closes the program when the test left it running.
    void TearDown() override;

    // Drives `window`, the die window of `program` on `desktop`; `faces`
    // when the program's clock is frozen.
    void drive(Desktop& desktop, std::unique_ptr<Program> program, unsigned long window,
               std::optional<FaceSequence> faces = std::nullopt);

    Desktop& desktop() { return *desktop_; }

    // The screen point of a client point, wherever the window stands now.
    std::array<int, 2> screenAt(diewindow::Point p);
    void pointAt(diewindow::Point p);
    void clickAt(diewindow::Point p, int button = 1);

    // Makes the die window the one with the keyboard focus.
    void focusDie();

    bool waitForFace(double seconds = DefaultDeadline) { return face_->waitForFace(seconds); }
    bool sawBlank(double seconds) { return face_->sawBlank(seconds); }
    // Waits for the face the die shows now, does `input` and tells whether
    // the die rolled within `watch` seconds: with a known sequence, whether
    // it showed the next face (a test fails that sees another face instead);
    // otherwise whether it went blank, and then showed a face again.
    bool rolls(const std::function<void()>& input, double watch = 10);
    // The face the die is expected to show: the last drawn.  Only with a
    // known sequence.
    int expectedFace() const { return faces_->shown(); }

    // A window of the program other than the die window, a viewable one
    // first; 0 if there is none.
    unsigned long aboutWindow();
    // Opens the About dialog with its button and moves it off the die, as a
    // user would to watch the die meanwhile; 0 if it did not open.
    unsigned long openAboutBesideTheDie();
    static constexpr int AsideX = 800, AsideY = 600;

    Desktop* desktop_ = nullptr;
    std::unique_ptr<Program> program_;
    unsigned long window_ = 0;
    std::optional<DieFace> face_; // of window_
    std::optional<FaceSequence> faces_;
};

} // namespace e2e
