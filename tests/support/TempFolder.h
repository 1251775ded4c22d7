#pragma once

#include <string>
#include <string_view>

namespace ardo::testing {

// A fresh folder under the system's temporary directory, removed with everything in it
// when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of a file name inside the folder.
    std::string File(std::string_view name) const;
    // Writes the bytes to a file of that name inside the folder, making the folders of a
    // relative path on the way, and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;

private:
    std::string m_path;
};

}  // namespace ardo::testing
