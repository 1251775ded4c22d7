#include "shell/authoring/SymbolTable.h"

#include <QGridLayout>
#include <QToolButton>

#include <array>

namespace ardo {

namespace {

struct Sign {
    const char* text;
    const char* name;
};

constexpr int kColumns = 12;

// Written as characters, not entities: the editor keeps the test's text as Unicode and the
// save writes whatever the file's encoding lacks as a numeric reference.
constexpr std::array<Sign, 36> kSigns = {{
    {"√", "корень"},
    {"∛", "кубический корень"},
    {"≤", "меньше или равно"},
    {"≥", "больше или равно"},
    {"≠", "не равно"},
    {"≈", "приблизительно равно"},
    {"±", "плюс-минус"},
    {"×", "умножить"},
    {"÷", "разделить"},
    {"·", "точка умножения"},
    {"−", "минус"},
    {"°", "градус"},
    {"π", "пи"},
    {"∞", "бесконечность"},
    {"α", "альфа"},
    {"β", "бета"},
    {"γ", "гамма"},
    {"Δ", "дельта"},
    {"λ", "лямбда"},
    {"μ", "мю"},
    {"Ω", "омега"},
    {"φ", "фи"},
    {"²", "в квадрате"},
    {"³", "в кубе"},
    {"½", "одна вторая"},
    {"¼", "одна четвёртая"},
    {"¾", "три четвёртых"},
    {"→", "стрелка вправо"},
    {"←", "стрелка влево"},
    {"↔", "стрелка в обе стороны"},
    {"∠", "угол"},
    {"⊥", "перпендикулярно"},
    {"∥", "параллельно"},
    {"∈", "принадлежит"},
    {"∅", "пустое множество"},
    {"№", "номер"},
}};

}  // namespace

SymbolTable::SymbolTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("symbolTable"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    for (std::size_t i = 0; i < kSigns.size(); ++i) {
        const QString sign = QString::fromUtf8(kSigns[i].text);
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("symbol%1").arg(i));
        button->setText(sign);
        button->setToolTip(QString::fromUtf8(kSigns[i].name));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);  // the text being written keeps the focus
        connect(button, &QToolButton::clicked, this, [this, sign] { emit SymbolChosen(sign); });
        grid->addWidget(button, static_cast<int>(i) / kColumns, static_cast<int>(i) % kColumns);
    }
}

QStringList SymbolTable::Symbols() {
    QStringList symbols;
    for (const Sign& sign : kSigns) symbols.append(QString::fromUtf8(sign.text));
    return symbols;
}

}  // namespace ardo
