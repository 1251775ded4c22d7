#include "shell/authoring/TestPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ardo {

namespace {

const QString kFolder = QStringLiteral("images");

bool IsSafeChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_';
}

// Russian letters in Latin ones, as names are commonly written in Latin letters.
QString Latin(QChar c) {
    static const QString kLetters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    static const char* const kLatin[] = {
        "a", "b", "v", "g", "d", "e",  "e",  "zh", "z",  "i",    "y", "k", "l", "m", "n",  "o", "p",
        "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya"};
    const qsizetype at = kLetters.indexOf(c.toLower());
    if (at < 0) return {};
    QString latin = QString::fromLatin1(kLatin[at]);
    if (c.isUpper() && !latin.isEmpty()) latin[0] = latin[0].toUpper();
    return latin;
}

// Russian letters become Latin ones; blanks and signs one "_" each run, so that
// "Рис 1 (а).png" still tells apart from "Рис 2.png".
QString SafeStem(const QString& stem) {
    QString safe;
    for (const QChar c : stem) {
        const QString latin = IsSafeChar(c) ? QString(c) : Latin(c);
        if (!latin.isEmpty()) {
            safe += latin;
        } else if (!safe.endsWith(u'_')) {
            safe += u'_';
        }
    }
    while (safe.startsWith(u'_') || safe.startsWith(u'-')) safe.remove(0, 1);
    while (safe.endsWith(u'_')) safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("picture") : safe;
}

QString SafeSuffix(const QString& suffix) {
    QString safe;
    for (const QChar c : suffix.toLower()) {
        if (IsSafeChar(c)) safe += c;
    }
    return safe;
}

bool SameBytes(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)) return false;
    if (first.size() != second.size()) return false;
    return first.readAll() == second.readAll();
}

}  // namespace

QString TestPictures::SafeName(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString suffix = SafeSuffix(info.suffix());
    const QString stem =
        SafeStem(info.suffix().isEmpty() ? info.fileName() : info.completeBaseName());
    return suffix.isEmpty() ? stem : stem + u'.' + suffix;
}

TestPictures::Copied TestPictures::CopyBesideTest(const QString& picturePath,
                                                  const QString& testPath) {
    const QFileInfo picture(picturePath);
    if (!picture.isFile()) {
        return {{}, QStringLiteral("Рисунок «%1» не найден.").arg(picturePath)};
    }
    const QDir testFolder = QFileInfo(testPath).absoluteDir();
    if (testPath.isEmpty() || !testFolder.exists()) {
        return {{},
                QStringLiteral("Сначала сохраните тест: рисунок копируется в папку рядом с ним.")};
    }
    if (!testFolder.mkpath(kFolder)) {
        return {{},
                QStringLiteral("Не удалось создать папку «%1» рядом с тестом.")
                    .arg(testFolder.filePath(kFolder))};
    }
    const QDir folder(testFolder.filePath(kFolder));
    const QString name = SafeName(picture.fileName());
    const QFileInfo nameInfo(name);
    const QString stem = nameInfo.completeBaseName();
    const QString suffix = nameInfo.suffix().isEmpty() ? QString() : u'.' + nameInfo.suffix();
    for (int number = 1;; ++number) {
        const QString candidate =
            number == 1 ? name : QStringLiteral("%1-%2%3").arg(stem).arg(number).arg(suffix);
        const QString target = folder.filePath(candidate);
        const QString relative = kFolder + u'/' + candidate;
        if (QFileInfo::exists(target)) {
            if (SameBytes(target, picture.absoluteFilePath())) return {relative, {}};
            continue;
        }
        if (!QFile::copy(picture.absoluteFilePath(), target)) {
            return {{}, QStringLiteral("Не удалось скопировать рисунок в «%1».").arg(target)};
        }
        return {relative, {}};
    }
}

QString TestPictures::ImageTag(const QString& relativePath) {
    return QStringLiteral("<img src=\"%1\" alt=\"\">").arg(relativePath);
}

QString TestPictures::FileFilter() {
    return QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.gif *.svg *.webp *.bmp)");
}

}  // namespace ardo
