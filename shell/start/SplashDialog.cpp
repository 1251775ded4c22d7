#include "shell/start/SplashDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

#include "shell/common/ProgramVersion.h"
#include "shell/start/ProgramPicture.h"

namespace ardo {

namespace {

// The window's size and the bar's place, from the dialog units of the classic layout
// (a unit is 1.5 pixels across and 1.625 down in an 8-point font).
constexpr QSize kSize(300, 200);
constexpr QRect kProgressRect(8, 179, 285, 13);

}  // namespace

SplashDialog::SplashDialog(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("splash"));
    setFixedSize(kSize);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("splashPicture"));
    m_picture->setGeometry(QRect(QPoint(0, 0), kSize));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QPixmap bitmap = ProgramPicture("logo/sub");
    m_picture->setPixmap(bitmap.isNull() ? DrawnBitmap() : bitmap);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("splashProgress"));
    m_progress->setGeometry(kProgressRect);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
}

void SplashDialog::ShowProgress(int done, int total) {
    const int position =
        (total > 0 && done <= total)
            ? static_cast<int>(static_cast<long long>(std::max(done, 0)) * 100 / total)
            : 100;
    if (position == m_position) return;
    m_position = position;
    m_progress->setValue(position);
    if (isVisible()) {
        m_progress->repaint();
        // Let the window system show the new bar; clicks and keys wait until the start
        // dialog is up.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

int SplashDialog::Position() const {
    return m_position;
}

void SplashDialog::Finish() {
    hide();
    m_position = 100;
    m_progress->setValue(m_position);
}

void SplashDialog::ShowCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), kSize);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QPixmap SplashDialog::DrawnBitmap() {
    QPixmap pixmap(kSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kSize.height());
    sky.setColorAt(0.0, QColor(0x1f, 0x4e, 0x8c));
    sky.setColorAt(1.0, QColor(0x0b, 0x1e, 0x3a));
    painter.fillRect(pixmap.rect(), sky);

    painter.setPen(QColor(0xff, 0xd8, 0x4a));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(10.5, 10.5, kSize.width() - 21, 150), 8, 8);

    QFont title = painter.font();
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 24, kSize.width() - 20, 60), Qt::AlignCenter,
                     QStringLiteral("Тарволин"));

    QFont subtitle = painter.font();
    subtitle.setPixelSize(15);
    subtitle.setBold(false);
    painter.setFont(subtitle);
    painter.setPen(QColor(0xdd, 0xe6, 0xf3));
    painter.drawText(QRect(10, 88, kSize.width() - 20, 24), Qt::AlignCenter,
                     QStringLiteral("Программа тестирования знаний"));
    painter.drawText(QRect(10, 116, kSize.width() - 20, 24), Qt::AlignCenter,
                     QStringLiteral("версия ") + ProgramVersion());

    subtitle.setPixelSize(12);
    painter.setFont(subtitle);
    painter.drawText(QRect(10, 160, kSize.width() - 20, 16), Qt::AlignCenter,
                     QStringLiteral("Загрузка тестов..."));
    return pixmap;
}

}  // namespace ardo
