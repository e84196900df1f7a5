#pragma once
// The deferred drag of the wizard's plots. A pointer move during a drag does
// no drag work: it records the move as the newest one and arms a one-shot
// tick (10 ms on the interface thread); the tick runs the drag handler of the
// recorded kind once, with the newest move, however many moves came in
// between. A release clears the button flag, and a tick that comes after it
// finds the flag clear and runs nothing: the pending move is dropped.
//
// The mailbox is a LatestValueSender; the plot gives it a scheduler built on
// its one-shot timer (tests give one they fire by hand). Marker families
// register a handler per drag kind and keep their press origin in Origin().

#include "common/LatestValueSender.h"

#include <array>
#include <functional>
#include <optional>

namespace olvo::plot {

// Drag kinds of the calculation plot, by what recorded the move.
enum DragKind : int {
    kDragIrWindow = 0,
    kDragTargetPeq = 1,
    kDragArea = 2,        // the picture itself: area zoom or pan
    kDragPostPeq = 3,
    kDragSmoothMagn = 4,
    kDragSmoothPhase = 5,
    kDragCorrMagn = 6,
    kDragCorrPhase = 7,
    kDragCorrPoint = 8,
    kDragCorrPointPhase = 9,
    kDragSegment = 10,
};
constexpr int kDragKinds = 11;

// One recorded move, as its event gave it.
struct DragMove {
    int kind = 0;
    int index = 0;      // the marker's index in its family (unchanged by a move of the picture)
    int button = 0;
    int shift = 0;
    double x = 0.0;     // in the coordinates of what raised the move
    double y = 0.0;
};

// What a marker family keeps from its press for its drag steps.
struct DragOrigin {
    double downX = 0.0, downY = 0.0;     // pointer at the press
    double dragLeft = 0.0, dragTop = 0.0; // the marker's position as last placed
    double lastX = 0.0;                  // pointer X of the last step that moved a line marker
    double readoutValue1 = 0.0, readoutValue2 = 0.0;
};

class DeferredDrag {
public:
    using Handler = std::function<void(const DragMove&)>;
    using Scheduler = LatestValueSender<DragMove>::Scheduler;

    explicit DeferredDrag(Scheduler schedule);

    // The handler of a kind (0..10); other kinds are ignored.
    void SetHandler(int kind, Handler handler);

    // A press held the pointer: moves are recorded from now on.
    void Press() { mouseHeld_ = true; }
    // The release: no more moves are recorded and a pending one is dropped.
    void Release() { mouseHeld_ = false; }
    bool MouseHeld() const { return mouseHeld_; }

    // Records a move and arms the tick; false, recording nothing, while the
    // pointer is not held. A move of the picture passes no index.
    bool RecordMove(int kind, std::optional<int> index, int button, int shift, double x, double y);

    // The last recorded move (DragKind, DragIndex, ...).
    const DragMove& Last() const { return last_; }
    DragOrigin& Origin() { return origin_; }
    const DragOrigin& Origin() const { return origin_; }

    // For line markers: false when x repeats the last handled step's x,
    // else true with x kept as the last one.
    bool TakeNewX(double x);

private:
    void Run(const DragMove& move);

    std::array<Handler, kDragKinds> handlers_;
    LatestValueSender<DragMove> mailbox_;
    DragMove last_;
    DragOrigin origin_;
    bool mouseHeld_ = false;
};

} // namespace olvo::plot
