#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace ardo {

// The picture with a progress bar that is shown while the start dialog reads the test
// catalogue. It has no caption, no border and no taskbar button, and does not react to
// clicks.
class SplashDialog : public QWidget {
    Q_OBJECT

public:
    explicit SplashDialog(QWidget* parent = nullptr);

    // A full bar is n steps; the bar starts empty.
    void SetTotal(int n);
    // One step further; a total of 0, or steps beyond the total, fill the bar. The window
    // is repainted at once now and then, so the bar moves while the catalogue is read.
    void StepProgress();
    int Position() const;

    // Shows the splash in the middle of the screen, in front of other windows.
    void ShowCentred();

    // The built-in splash picture, used when "logo/sub" is missing.
    static QPixmap DrawnBitmap();

private:
    QLabel* m_picture = nullptr;
    QProgressBar* m_progress = nullptr;
    int m_totalSteps = 0;
    int m_stepsDone = 0;
    int m_position = 0;          // 0 to 100, which the bar shows when it is next drawn
    QElapsedTimer m_sinceDrawn;  // since the bar last moved
};

}  // namespace ardo
