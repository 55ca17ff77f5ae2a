#pragma once
// A card view: the fields of one record (the dataset's current row) as rows of a
// caption and a value editor.
#include "GridTypes.h"
#include "RecordView.h"
#include <QObject>
#include <QVariant>

namespace grid {

namespace detail { class CardViewPrivate; }

class CardView;

class CardRow : public QObject {
    Q_OBJECT
public:
    CardView* view() const { return m_view; }
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    Qt::Alignment captionAlignment() const { return m_captionAlignment; }
    void setCaptionAlignment(Qt::Alignment a);
    const EditorProperties& editor() const { return m_editor; }
    void setEditor(const EditorProperties& editor);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    QVariant value() const;                   // of the current record
private:
    friend class CardView;
    explicit CardRow(CardView* view);
    void notify();
    CardView* m_view;
    QString m_fieldName;
    QString m_caption;
    Qt::Alignment m_captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    EditorProperties m_editor;
    bool m_visible = true;
    bool m_readOnly = false;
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
    friend class CardRow;
    detail::CardViewPrivate* dd() const;
};

} // namespace grid
