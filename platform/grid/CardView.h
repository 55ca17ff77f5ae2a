#pragma once
// A card view: the fields of one record (the dataset's current row) as rows of a
// caption and a value editor.
#include "RecordView.h"

namespace grid {

namespace detail { class CardViewPrivate; }

class CardView;

class CardRow : public RecordRow {
    Q_OBJECT
public:
    CardView* view() const;
    using RecordRow::captionAlignment;
    using RecordRow::setCaptionAlignment;
private:
    friend class CardView;
    explicit CardRow(CardView* view);
};

class CardView : public RecordView {
    Q_OBJECT
public:
    explicit CardView(QWidget* parent = nullptr);

    CardRow* addRow(const QString& objectName = QString());
    QList<CardRow*> rows() const;
    CardRow* rowByName(const QString& objectName) const;
    CardRow* rowByFieldName(const QString& fieldName) const;
    void removeRow(CardRow* row);
    CardRow* focusedRow() const;
    void setFocusedRow(CardRow* row);

    static CardView* ownerOfEditor(QObject* editor);

Q_SIGNALS:
    void focusedRowChanged(grid::CardRow* row);

private:
    detail::CardViewPrivate* dd() const;
};

} // namespace grid
