#include "PaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace glw::qt {

PaintPacer::PaintPacer(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

PaintPacer::~PaintPacer() {
    qApp->removeEventFilter(this);
}

PaintPacer::Painted& PaintPacer::paintedOf(QObject* target) {
    m_painted.erase(std::remove_if(m_painted.begin(), m_painted.end(), [](const Painted& p) { return !p.target; }),
                    m_painted.end());
    for (Painted& p : m_painted) {
        if (p.target == target) {
            return p;
        }
    }
    m_painted.push_back({target, {}, false});
    return m_painted.back();
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
    // A window of widgets repaints through an update request to its top-level widget. Other windows (the
    // web engine's own) are left alone.
    if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType() ||
        !static_cast<QWidget*>(watched)->isWindow()) {
        return false;
    }
    Painted& painted = paintedOf(watched);
    if (painted.waiting) {
        return true; // the repaint put off comes when its frame or the action is over
    }
    if (m_held > 0) {
        qint64 wait = painted.since.isValid() ? kFrameMs - painted.since.elapsed() : 0;
        if (m_actionStart.isValid()) {
            wait = std::max(wait, kActionGraceMs - m_actionStart.elapsed());
        }
        if (wait > 0) {
            repaintLater(painted, int(wait));
            return true;
        }
    }
    painted.since.start();
    return false;
}

void PaintPacer::repaintLater(Painted& painted, int delayMs) {
    painted.waiting = true;
    const int serial = ++painted.serial;
    QTimer::singleShot(std::max(1, delayMs), this, [this, target = painted.target, serial] {
        if (!target) {
            return;
        }
        Painted& now = paintedOf(target);
        if (now.waiting && now.serial == serial) {
            repaintNow(now);
        }
    });
}

void PaintPacer::repaintNow(Painted& painted) {
    painted.waiting = false;
    QCoreApplication::postEvent(painted.target, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void PaintPacer::actionEnded() {
    m_actionStart.invalidate();
    for (Painted& painted : m_painted) {
        if (painted.target && painted.waiting) {
            repaintNow(painted);
        }
    }
}

} // namespace glw::qt
