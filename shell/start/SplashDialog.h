#pragma once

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

    // The bar at done of total steps (it starts empty); a total of 0, or steps beyond the
    // total, fill it. A shown splash is drawn at once, so that the bar moves while the
    // catalogue is read; the caller says how often.
    void ShowProgress(int done, int total);
    int Position() const;
    // The catalogue is complete: the splash goes, its bar full.
    void Finish();

    // Shows the splash in the middle of the screen, in front of other windows.
    void ShowCentred();

    // The built-in splash picture, used when "logo/sub" is missing.
    static QPixmap DrawnBitmap();

private:
    QLabel* m_picture = nullptr;
    QProgressBar* m_progress = nullptr;
    int m_position = 0;  // 0 to 100, which the bar shows
};

}  // namespace ardo
