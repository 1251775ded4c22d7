#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace ardo {

struct TestWindowState;

// Exam mode's record of a pupil leaving the test: while a test runs and the window records
// focus, each time its window loses the focus to a window not its own (another program,
// the desktop, a locked screen) or is minimised, the time until it is back is counted
// into the state's focusAbsences. A message box the window itself shows is no absence.
class FocusWatch : public QObject {
    Q_OBJECT

public:
    FocusWatch(QWidget& window, TestWindowState& state);

    // An absence still going on is counted up to now, for a result scored meanwhile (a
    // time limit that ran out while the pupil was away).
    void CountOngoingAbsence();

signals:
    // The window is back after an absence that was counted.
    void AbsenceCounted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CheckFocus();
    bool IsWatching() const;
    bool IsWindowAway() const;
    void CountAbsence();

    QWidget& m_window;
    TestWindowState& m_state;
    // The window had the focus during this test: leaving it from then on counts.
    bool m_seenActive = false;
    // Runs while the window is away.
    QElapsedTimer m_away;
};

}  // namespace ardo
