#pragma once

#include <QString>
#include <QWidget>

class QWebEngineView;

namespace ardo {

// The help: the program's bundled Russian help pages ("help/index.htm" in the program
// folder) in a window of their own.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The help's first page: "help/index.htm" of the current directory, else of the
    // program file's folder; empty when neither exists.
    static QString IndexPath();

    // Loads the first page and shows the window maximised; false when there is no help.
    bool ShowIndex();
    // The same for another page of the help ("editor.htm"); false when it is not there.
    bool ShowPage(const QString& name);

    QWebEngineView* View() const { return m_view; }

private:
    QWebEngineView* m_view = nullptr;
};

}  // namespace ardo
