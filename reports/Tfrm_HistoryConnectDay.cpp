/*
 * Shows connection rows in a read-only grid over a data source that the opener supplies. The
 * constructor builds the grid without a source; SetConnectionSource, or the QObject property that
 * leads to it, attaches one afterwards.
 */
#include "Tfrm_HistoryConnectDay.h"
#include "TPeriodReportFrame.h"
#include "ado/DataSource.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_HistoryConnectDay.h"
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

Tfrm_HistoryConnectDay* frm_HistoryConnectDay = nullptr;

Tfrm_HistoryConnectDay::Tfrm_HistoryConnectDay(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_HistoryConnectDay>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::Tool, true);
    // The source is null here and comes later through SetConnectionSource.
    auto* view = reports::NewReportGrid(this, ui->mainLayout, cxGrid1, QStringLiteral("cxGrid1"),
                                        QStringLiteral("cxGrid1DBTableView1"), nullptr, 1);
    cxGrid1DBTableView1 = view;
    // NewReportGrid turns on the group-by box and the empty text; this list shows neither.
    view->setGroupByBox(false);
    view->setEmptyText(QString());
    view->setFooter(true);
    reports::AddColumns(view, {{"cxGrid1DBTableView1DATE_IN", "DATE_IN", "Вход", 200},
                               {"cxGrid1DBTableView1DATE_OUT", "DATE_OUT", "Выход", 200},
                               {"cxGrid1DBTableView1ALL_TIME", "ALL_TIME", "Время в базе", 100}});
    grid::EditorProperties stamp = grid::EditorProperties::ofKind(grid::EditorKind::DateTime);
    stamp.displayFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    // These names must match the ones given to AddColumns above, because the pointers are used
    // unchecked.
    grid::Column* in = view->columnByName(QStringLiteral("cxGrid1DBTableView1DATE_IN"));
    grid::Column* out = view->columnByName(QStringLiteral("cxGrid1DBTableView1DATE_OUT"));
    grid::Column* duration = view->columnByName(QStringLiteral("cxGrid1DBTableView1ALL_TIME"));
    for (grid::Column* c : {in, out, duration})
        c->setReadOnly(true);
    in->setEditor(stamp);
    out->setEditor(stamp);
    duration->setVisible(false);
    // the count of the rows under the log-in column
    in->setFooterSummary(grid::SummaryKind::Count);
    in->setFooterFormat(QStringLiteral("Всего подключений: %1"));
}

Tfrm_HistoryConnectDay::~Tfrm_HistoryConnectDay() = default;

void Tfrm_HistoryConnectDay::SetConnectionSource(ado::DataSource* Source)
{
    cxGrid1DBTableView1->setDataSource(Source);
}

void Tfrm_HistoryConnectDay::SetConnectionSourceObject(QObject* Source)
{
    // The cast gives null for an object of another class, so the view then gets a null source.
    SetConnectionSource(qobject_cast<ado::DataSource*>(Source));
}

QObject* Tfrm_HistoryConnectDay::ConnectionSourceObject() const { return cxGrid1DBTableView1->dataSource(); }

void Tfrm_HistoryConnectDay::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Centres the window on each show. For a 1920 x 1040 work area at 0,0 and a 600 x 400 window,
    // (959,519) minus (299,199) puts the corner at (660,320).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
