#pragma once

#include <QString>

namespace ardo {

// The pictures of a test live in the folder "images" beside it, where the test's own
// pages find them by a relative path.
class TestPictures {
public:
    struct Copied {
        QString relativePath;  // as an IMG's src writes it: "images/name.png"; empty on failure
        QString problem;       // what went wrong, in Russian, when the copy failed
    };

    // Copies the picture into the test's images folder under a safe name: the picture's own
    // base name in Latin letters, digits, "-" and "_" (Russian letters transliterated), its
    // extension in lower case,
    // and a number added while a different file already has that name. A file there with
    // the same bytes is used as it is. The test's folder must exist (the test is saved).
    static Copied CopyBesideTest(const QString& picturePath, const QString& testPath);

    // The safe file name for a picture's file name (without the number added for a clash).
    static QString SafeName(const QString& fileName);

    // The IMG markup that shows the copied picture.
    static QString ImageTag(const QString& relativePath);

    // The filter of the file dialog that picks a picture.
    static QString FileFilter();
};

}  // namespace ardo
