// The text of an empty list: drawn over the rows' area of a view that shows no row.
#include "TableView.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QTableView>

namespace grid {

QString TableView::emptyText() const { return m_emptyText; }

void TableView::setEmptyText(const QString& text)
{
    if (m_emptyText == text)
        return;
    m_emptyText = text;
    tableWidget()->viewport()->update();
}

void TableView::paintEmptyText(QWidget* viewport) const
{
    if (m_emptyText.isEmpty() || viewModel()->rowCount() > 0)
        return;
    QPainter p(viewport);
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport->rect().adjusted(4, 8, -4, 0);
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

} // namespace grid
