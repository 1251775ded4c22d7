#include "shell/testwindow/FocusWatch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "assessment/TestWindowState.h"

namespace ardo {

FocusWatch::FocusWatch(QWidget& window, TestWindowState& state)
    : QObject(&window), m_window(window), m_state(state) {
    window.installEventFilter(this);
}

bool FocusWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            // The window system tells the new active window only after this event: look
            // once it has settled.
            QTimer::singleShot(0, this, &FocusWatch::CheckFocus);
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool FocusWatch::IsWatching() const {
    return m_state.recordFocus && m_state.testRunning;
}

bool FocusWatch::IsWindowAway() const {
    if (m_window.isHidden() || m_window.isMinimized()) return true;
    const QWidget* active = QApplication::activeWindow();
    for (const QWidget* w = active; w; w = w->parentWidget()) {
        if (w == &m_window) return false;
    }
    return true;
}

void FocusWatch::CheckFocus() {
    if (!IsWatching()) {
        // A test that ended (or has not begun) leaves nothing to count.
        m_seenActive = false;
        m_away.invalidate();
        return;
    }
    const bool away = IsWindowAway();
    if (!away) m_seenActive = true;
    if (away && m_seenActive && !m_away.isValid()) {
        m_away.start();
    } else if (!away && m_away.isValid()) {
        CountAbsence();
        m_away.invalidate();
        emit AbsenceCounted();
    }
}

void FocusWatch::CountOngoingAbsence() {
    if (!IsWatching() || !m_away.isValid()) return;
    CountAbsence();
    m_away.invalidate();
}

void FocusWatch::CountAbsence() {
    ++m_state.focusAbsences.count;
    m_state.focusAbsences.seconds += static_cast<int>((m_away.elapsed() + 500) / 1000);
}

}  // namespace ardo
