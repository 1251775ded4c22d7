#pragma once

#include <QAbstractItemModel>

#include <string>

#include "authoring/TestOutline.h"
#include "shell/authoring/OutlinePlace.h"

namespace ardo {

// The outline of a test as a tree: the test (its title, with its marks under it), then
// its divisions with their questions and each question's answers. The model never changes
// the outline itself: a drag that would move something is handed on as a request, and the
// tree changes when the text does and the new outline comes in.
class OutlineTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit OutlineTreeModel(QObject* parent = nullptr);

    void SetOutline(const TestOutline& outline, const std::string& utf8Text);
    const TestOutline& Outline() const { return m_outline; }

    OutlinePlace PlaceOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const OutlinePlace& place) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Where a dragged item would go when dropped at row of parent: the division, question or
    // answer place it would take, counted in the outline as it is before the move. None when
    // it cannot go there (a question onto the test, an answer into another question).
    OutlinePlace DropTarget(const OutlinePlace& dragged, int row, const QModelIndex& parent) const;

signals:
    // A drag asks to move the item at from so that it stands at to (as DropTarget gives it).
    void MoveRequested(const OutlinePlace& from, const OutlinePlace& to);

private:
    QString TestText() const;
    QString MarkText(int m) const;
    QString DivisionText(int d) const;
    QString QuestionText(int d, int q) const;
    QString AnswerText(const OutlineQuestion& question, int a) const;
    QString Html(TextSpan span) const;
    static OutlinePlace PlaceOfMime(const QMimeData* data);

    TestOutline m_outline;
    std::string m_text;
};

}  // namespace ardo
