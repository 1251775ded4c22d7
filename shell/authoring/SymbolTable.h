#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace ardo {

// A grid of the signs teachers put in questions and answers and cannot find on a keyboard:
// roots and comparisons, the signs of arithmetic, degrees, Greek letters, powers, fractions
// and arrows. A click on a sign hands it on; the sign's name shows as its tool tip.
class SymbolTable : public QWidget {
    Q_OBJECT

public:
    explicit SymbolTable(QWidget* parent = nullptr);

    // The signs in the order of the grid.
    static QStringList Symbols();

signals:
    void SymbolChosen(const QString& symbol);
};

}  // namespace ardo
