/*
 * Builds the read-only grid lists of the counterparties windows and the queries behind them.
 * AddAdminList joins grid, columns and data source and leaves a small keeper object that shows a
 * text while the list has no row. A keyword search goes through ReopenWithKeyword, which closes
 * the query, extends its SQL, binds the pattern and opens it again. The remaining helpers read the
 * focused row, check that a company exists and fit a window to the screen.
 */
#include "AdminListView.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QVariant>

namespace counterparties {

namespace {
// keeps the empty-list text over the whole grid while the list has no row
class TEmptyTextKeeper : public QObject {
public:
    // The label is the keeper's parent, so the two go together, and the connections end with the
    // keeper because it is their context object.
    TEmptyTextKeeper(QLabel* Label, grid::Grid* Grid, ado::DataSet* Data)
        : QObject(Label), m_label(Label), m_grid(Grid), m_data(Data)
    {
        Grid->installEventFilter(this);
        connect(Data, &ado::DataSet::opened, this, [this] { Update(); });
        connect(Data, &ado::DataSet::closed, this, [this] { Update(); });
        connect(Data, &ado::DataSet::rowsReset, this, [this] { Update(); });
        connect(Data, &ado::DataSet::rowChanged, this, [this] { Update(); });
        // The data set may be open already, in which case no signal would come to set the first
        // state.
        Update();
    }
    void Update()
    {
        const bool empty = !m_data->active() || m_data->isEmpty();
        // Leaves the top 24 pixels of the grid uncovered: in a 300 by 200 grid the label starts at
        // y 24 and is 176 high.
        m_label->setGeometry(m_grid->rect().adjusted(0, 24, 0, 0));
        m_label->setVisible(empty && !m_label->text().isEmpty());
        m_label->raise();
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize || Event->type() == QEvent::Show)
            Update();
        // The event is only observed; the base result lets the grid handle it as usual.
        return QObject::eventFilter(Watched, Event);
    }

private:
    QLabel* m_label;
    grid::Grid* m_grid;
    ado::DataSet* m_data;
};
} // namespace

grid::Column* TAdminList::Column(const char* Name) const { return View->columnByName(QLatin1String(Name)); }

TAdminList AddAdminList(QWidget* Host, const QString& GridName, const QString& ViewName, ado::DataSource* Source,
                        std::initializer_list<TAdminColumn> Columns, const QString& EmptyText)
{
    TAdminList list;
    list.Grid = new grid::Grid(Host);
    list.Grid->setObjectName(GridName);
    // Without a layout the grid is merely a child of Host, and its position and size are left to
    // the caller.
    if (Host->layout())
        Host->layout()->addWidget(list.Grid);
    list.View = list.Grid->addView<grid::TableView>(ViewName);
    // The footer bar is shown as soon as one column has a footer text, and not at all otherwise.
    bool footer = false;
    for (const TAdminColumn& c : Columns) {
        grid::Column* column = list.View->addColumn(QLatin1String(c.Name));
        column->setFieldName(QLatin1String(c.Field));
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
        column->setVisible(c.Visible);
        if (c.Footer) {
            column->setFooterSummary(grid::SummaryKind::Count);
            column->setFooterFormat(QString::fromUtf8(c.Footer));
            footer = true;
        }
    }
    list.View->setFooter(footer);
    list.View->setEditing(false);
    list.View->setDataSource(Source);
    list.EmptyLabel = new QLabel(EmptyText, list.Grid);
    list.EmptyLabel->setObjectName(ViewName + QStringLiteral("EmptyText"));
    list.EmptyLabel->setAlignment(Qt::AlignCenter);
    list.EmptyLabel->setTextFormat(Qt::PlainText);
    // Lets clicks on the text through to the grid beneath it.
    list.EmptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The keeper connects to the data set Source has at this moment, so it must be assigned before
    // the call; a later change is not followed.
    new TEmptyTextKeeper(list.EmptyLabel, list.Grid, Source->dataSet());
    return list;
}

// Reads a field of the focused row, through its column if the view has one and otherwise straight
// from the data set, so fields without a column can be read too. No focused row or an unknown
// field gives an invalid QVariant.
QVariant FocusedValue(const TAdminList& List, const QString& Field)
{
    const int record = List.View->focusedRecord();
    grid::Column* column = List.View->columnByFieldName(Field);
    if (record < 0)
        return {};
    if (column)
        return List.View->value(record, column);
    ado::DataSet* data = List.View->dataSet();
    const int f = data ? data->fieldIndex(Field) : -1;
    return f < 0 ? QVariant() : data->value(record, f);
}

} // namespace counterparties

#include "Querytools.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"

namespace counterparties {

grid::EditorProperties MailLinkEditor()
{
    grid::EditorProperties mail = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    mail.prefix = QStringLiteral("mailto:");
    mail.allowedSchemes = {QStringLiteral("mailto")};
    return mail;
}

// Adds the keyword condition with WHERE or AND: "SELECT * FROM T" gets " WHERE ", and a text that
// already contains " WHERE " gets " AND ". The word is searched for with a space on each side, so
// Sql must write it that way and must not yet have an ORDER BY. Column goes into the text as it
// is; only the keyword is a parameter.
QString WithNameKeyword(const QString& Sql, const QString& Keyword, const QString& Column)
{
    if (Keyword.isEmpty())
        return Sql;
    return Sql + (Sql.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive) ? QStringLiteral(" AND ")
                                                                              : QStringLiteral(" WHERE "))
           + Column + QStringLiteral(" LIKE :KEYWORD ESCAPE '\\'");
}

} // namespace counterparties

namespace counterparties {

bool CompanyExists(int CompanyId)
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral("SELECT count(*) AS N FROM COMPANY WHERE ID_COMPANY = :ID_COMPANY"));
    q.paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
    q.open();
    // count(*) without grouping returns one row even when nothing matches, so N can be read
    // without testing for an empty result.
    return q.fieldByName(QStringLiteral("N")).asInteger() > 0;
}

} // namespace counterparties

namespace counterparties {

void KeepInsideScreen(QWidget* Window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Shrunk before centring: a 1400 by 900 window on an area of 1280 by 1000 becomes 1280 by
        // 900, and the move then uses that size.
        Window->resize(Window->size().boundedTo(area.size()));
        Window->move(area.center() - Window->rect().center());
    }
}

void ReopenWithKeyword(ado::Query* List, const QString& Sql, const QString& Keyword, const QString& Column,
                       const QString& Order)
{
    List->close();
    // The sort order comes last because the keyword condition has to stand before it.
    List->setSql(WithNameKeyword(Sql, Keyword, Column) + QStringLiteral(" ORDER BY ") + Order);
    // The KEYWORD parameter is in the SQL only when a keyword was given, so it is set under the
    // same condition, and only after setSql.
    if (!Keyword.isEmpty())
        List->paramByName(QStringLiteral("KEYWORD")).setValue(LiteralLikePattern(Keyword));
    List->open();
}

} // namespace counterparties

namespace counterparties {

// Creates a named read-only query but does not open it. An empty Sql leaves the text to be set
// later, for instance by ReopenWithKeyword, and without a data module the query starts with no
// connection.
ado::Query* NewListQuery(QObject* Owner, const QString& Name, const QString& Sql)
{
    auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, Owner);
    q->setObjectName(Name);
    q->setReadOnly(true);
    if (!Sql.isEmpty())
        q->setSql(Sql);
    return q;
}

} // namespace counterparties
