// Paints at most once a display frame while the program's own code lets events run (DoEvents). A handler
// that sets twelve cells and pumps after each would otherwise repaint its window every pump; with a web
// view in the window each repaint composes the whole window (some milliseconds in software), so a page
// change spent most of its time painting pictures nobody could see. A user's action paints what it
// changed when it is over, or, while it runs on, from a tenth of a second after its start (what a user
// takes as at once), then at most once a frame. A deferred repaint runs when the action is over or the
// frame is, inside a later DoEvents or back in the event loop: nothing is left unpainted.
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
    // How long a user's action runs before it shows what it has changed so far.
    static constexpr int kActionGraceMs = 100;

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

    // A user's action starts: what it changes shows when it is over, or, while it runs on, once its
    // grace is over.
    void actionStarted() { m_actionStart.start(); }
    // The action is over: the repaints it put off run now.
    void actionEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Painted {
        QPointer<QObject> target;
        QElapsedTimer since;
        bool waiting = false; // a repaint is put off until its frame or the action is over
        int serial = 0;       // which put-off repaint is the waiting one
    };

    Painted& paintedOf(QObject* target);
    void repaintLater(Painted& painted, int delayMs);
    void repaintNow(Painted& painted);

    std::vector<Painted> m_painted;
    QElapsedTimer m_actionStart;
    int m_held = 0;
};

} // namespace glw::qt
