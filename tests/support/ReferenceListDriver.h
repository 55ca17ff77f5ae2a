#pragma once
// Drives the reference-list window (Tfrm_ShowSpr) of a test once it is up: the names it
// offers are read, the row named Choice is made current and chosen with "Выбрать".
// Scheduled before the call that shows the window; runs inside its modal loop.
#include "Tfrm_ShowSpr.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace testwin {

// the texts of one column in the rows a list's grid shows, top to bottom
inline QStringList shownTexts(grid::TableView* View, const QString& Field)
{
    QStringList out;
    grid::Column* c = View->columnByFieldName(Field);
    for (int r = 0; r < View->rowCount(); ++r)
        out << View->value(View->recordOfRow(r), c).toString();
    return out;
}

inline void chooseInReferenceListWhenShown(QObject* Context, QStringList& Offered, const QString& Choice)
{
    QTimer::singleShot(0, Context, [&Offered, Choice] {
        auto* w = qobject_cast<Tfrm_ShowSpr*>(QApplication::activeModalWidget());
        QVERIFY(w && w->isVisible());
        ado::Query* rows = w->ADOQuery_SELECT;
        const int name = rows->fieldIndex(QStringLiteral("NAME"));
        for (int r = 0; r < rows->recordCount(); ++r)
            Offered << rows->value(r, name).toString();
        QVERIFY(rows->locate(QStringLiteral("NAME"), Choice));
        w->findChild<QAbstractButton*>(QStringLiteral("ToolButton1"))->click();
    });
}

} // namespace testwin
