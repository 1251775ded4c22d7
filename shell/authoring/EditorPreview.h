#pragma once

#include <QPointF>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <string>

namespace ardo {

class CWebBrowser2;

// The editor's preview: the test page as a pupil will see it, in the program's own browser
// control, for the division or the question being edited (every question shown, none
// drawn), redrawn a moment after the text changes. The page cannot be answered or left:
// every navigation but the preview's own page is refused. Its file is private to the
// account and goes with the preview.
class EditorPreview : public QWidget {
    Q_OBJECT

public:
    // How long the preview waits after a change before it writes the page, so that typing
    // does not redraw it at every key.
    static constexpr int kPauseMs = 250;

    explicit EditorPreview(QWidget* parent = nullptr);
    ~EditorPreview() override;

    // The text (the editor's UTF-8), the test file's path (its folder holds the pictures;
    // may be empty) and the part to show: division and question from 0, -1 for all. Drawn
    // after the pause, the last call's text counting.
    void Show(std::string text, std::string testPath, int division, int question);
    // Whether the preview is drawn at all; a hidden tab need not be. A change that came
    // while it was off is drawn when it comes on.
    void SetActive(bool active);
    // Writes the page and loads it now.
    void Redraw();

    CWebBrowser2& View() const { return *m_view; }
    QString PagePath() const;
    // How many times the page has been written.
    int Redraws() const { return m_redraws; }

signals:
    // The page written last has loaded.
    void Redrawn();

private:
    void OnLoaded(bool ok);

    CWebBrowser2* m_view = nullptr;
    QTemporaryDir m_folder;
    QTimer m_pause;
    std::string m_text;
    std::string m_testPath;
    int m_division = -1;
    int m_question = -1;
    // The part shown last, to keep the place scrolled to when it is drawn again.
    int m_shownDivision = -2;
    int m_shownQuestion = -2;
    QPointF m_keepScroll;
    bool m_active = true;
    bool m_pending = false;
    int m_redraws = 0;
};

}  // namespace ardo
