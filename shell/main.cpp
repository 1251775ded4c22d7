#include <QApplication>

#include "shell/TestingApp.h"

int main(int argc, char** argv) {
    ardo::TestingApp::PrepareProcess();
    const std::string commandLine = ardo::TestingApp::CommandLineOf(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ardo"));
    ardo::TestingApp::InstallTranslations();
    ardo::TestingApp app;
    return app.Run(commandLine);
}
