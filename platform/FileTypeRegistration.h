#pragma once

#include <string>
#include <string_view>

namespace ardo {

// The desktop's file type of tests: "*.q" and "*.tst" open with the program. Written as the
// freedesktop.org files under the user's data folder: a shared-mime-info package, a desktop
// entry and the test file icon; the desktop's databases are then refreshed where their
// tools are installed.
class FileTypeRegistration {
public:
    static constexpr char kMimeType[] = "application/x-ardo-test";

    // dataHome: the folder the files go under; empty means $XDG_DATA_HOME, or
    // ~/.local/share when that is unset or not absolute.
    explicit FileTypeRegistration(std::string dataHome = {});

    // Writes the three files (the same content every time) and refreshes the databases.
    // modulePath is the program the desktop entry starts; iconSvg the icon's content.
    // False when a file could not be written.
    bool Register(const std::string& modulePath, std::string_view iconSvg) const;
    // Removes exactly the three files and refreshes the databases. False when a file that
    // exists could not be removed.
    bool Unregister() const;

    // The paths of the three files.
    std::string MimePackagePath() const;
    std::string DesktopEntryPath() const;
    std::string IconPath() const;

    // The files' content.
    static std::string MimePackage();
    static std::string DesktopEntry(const std::string& modulePath);
    // A program path quoted for the Exec key of a desktop entry.
    static std::string QuoteExecArgument(const std::string& argument);

    static std::string DefaultDataHome();

private:
    void RefreshDatabases() const;

    std::string m_dataHome;
};

}  // namespace ardo
