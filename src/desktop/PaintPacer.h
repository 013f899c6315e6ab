// Paints at most once a display frame while the program's own code lets events run (DoEvents). A handler
// that sets twelve cells and pumps after each would otherwise repaint its window every pump; with a web
// view in the window each repaint composes the whole window (some milliseconds in software), so a page
// change spent most of its time painting pictures nobody could see. The frame counts from the window's
// last repaint and from the start of the user's action, so a handler done within a frame paints once, when
// it is over. A deferred repaint runs when the frame is over, inside a later DoEvents or back in the event
// loop: nothing is left unpainted.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <vector>

namespace glw::qt {

class PaintPacer : public QObject {
public:
    // The shortest time between two repaints of one window while held: one frame of a 60 Hz display.
    static constexpr int kFrameMs = 16;

    explicit PaintPacer(QObject* parent = nullptr);
    ~PaintPacer() override;
    PaintPacer(const PaintPacer&) = delete;
    PaintPacer& operator=(const PaintPacer&) = delete;

    // While held (nested holds count), a window that painted less than a frame ago paints again only when
    // that frame is over.
    class Hold {
    public:
        explicit Hold(PaintPacer& pacer) : m_pacer(pacer) { ++m_pacer.m_held; }
        ~Hold() { --m_pacer.m_held; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        PaintPacer& m_pacer;
    };

    // A user's action starts: what it changes in its first frame shows when that frame is over.
    void actionStarted() { m_actionStart.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Painted {
        QPointer<QObject> target;
        QElapsedTimer since;
        bool waiting = false; // a repaint is put off until the frame is over
    };

    Painted& paintedOf(QObject* target);
    void repaintLater(Painted& painted, int delayMs);

    std::vector<Painted> m_painted;
    QElapsedTimer m_actionStart;
    int m_held = 0;
};

} // namespace glw::qt
