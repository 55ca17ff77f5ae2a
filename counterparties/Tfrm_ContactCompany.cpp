/*
 * Lists the tasks of the counterparty in CompanyId and offers commands to open a task card, start
 * a new task and export the grid. The constructor builds the query, toolbar, grid and task hooks
 * once; each show asked for by the program then runs FormShow, which composes the SQL, binds
 * CompanyId and reopens the query. CompanyId therefore has to be set before the window is shown.
 * ADOQuery1 is the shared piece: the grid draws from it, the task card receives it and the hooks
 * fire on it.
 */
#include "Tfrm_ContactCompany.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TaskCardRights.h"
#include "TReferenceListWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactCompany.h"
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>

Tfrm_ContactCompany* frm_ContactCompany = nullptr;

namespace {

// Starts with AND, so it can only follow a text that already holds a WHERE.
const QString CompanyCondition = QStringLiteral(" AND (LIST_CONTACT_COMPANY.ID_COMPANY = :ID_COMPANY) ");

// the open task card's "Сохранить и закрыть"; the list's reactions never fail for it
void setCardSaveEnabled(bool Enabled)
{
    // With no main window there is no button to switch, and the call does nothing.
    if (!frm_MainWindow)
        return;
    try {
        frm_MainWindow->SetTaskCardSaveEnabled(Enabled);
    } catch (const std::exception&) {
    }
}

} // namespace

QString Tfrm_ContactCompany::HistorySql(const QString& BaseSql, const QString& ReadFilter)
{
    // without a held filter (nobody logged in) the recycle bin is still left out
    const QString filter = ReadFilter.trimmed().isEmpty()
                               ? QStringLiteral(" WHERE (isnull(LIST_CONTACT_COMPANY.TRASH,0) = 0) ")
                               : ReadFilter;
    // A read filter that is not blank has to bring its own WHERE. With a blank one the text runs:
    // base SELECT, WHERE on TRASH, AND on ID_COMPANY. The line feeds keep the parts from running
    // together.
    return BaseSql + QLatin1Char('\n') + filter + QLatin1Char('\n') + CompanyCondition;
}

Tfrm_ContactCompany::Tfrm_ContactCompany(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ContactCompany>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);

    // The query can be built without a connection, but FormShow needs DataModule1, so that must
    // exist by the time the window is shown.
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // the task card posts the current row of this list
    ADOQuery1->setUpdateTable(QStringLiteral("LIST_CONTACT_COMPANY"));
    // The key by which a posted row is found in the update table.
    ADOQuery1->setKeyFields({QStringLiteral("ID_CONTACT")});
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    QToolBar* bar = ui->dxBarManager1Bar1;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto command = [this, bar](const char* Name, const QString& Text, void (Tfrm_ContactCompany::*Handler)()) {
        QAction* a = bar->addAction(Text);
        a->setObjectName(QLatin1String(Name));
        // The handler is kept as a member pointer, so one lambda body serves each command. Passing
        // this as the context ends the connection together with the dialog.
        connect(a, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
        return a;
    };
    dxBarButtonNewTask = command("dxBarButtonNewTask", QStringLiteral("Назначить новую задачу"),
                                 &Tfrm_ContactCompany::dxBarButtonNewTaskClick);
    dxBarButtonDetails = command("dxBarButtonDetails", QStringLiteral("Подробней"),
                                 &Tfrm_ContactCompany::dxBarButtonDetailsClick);
    dxBarButtonExport = command("dxBarButtonExport", QStringLiteral("Экспорт"),
                                &Tfrm_ContactCompany::dxBarButtonExportClick);
    connect(ui->Button_close, &QPushButton::clicked, this, &QDialog::close);

    BuildGrid();
    BindTaskRules();
    CentreInsideScreen(this);
}

Tfrm_ContactCompany::~Tfrm_ContactCompany()
{
    // Another instance may have taken the global meanwhile, so it is cleared only while it still
    // points here.
    if (frm_ContactCompany == this)
        frm_ContactCompany = nullptr;
}

void Tfrm_ContactCompany::BuildGrid()
{
    cxGrid1DBTableView1 = new grid::TableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    ui->verticalLayout->replaceWidget(ui->cxGrid1, cxGrid1DBTableView1);
    // replaceWidget takes the designed placeholder out of the layout but leaves it a child of the
    // dialog; without hide it would still be drawn on the form.
    ui->cxGrid1->hide();
    grid::TableView* v = cxGrid1DBTableView1;
    v->setDataSource(DataSource1);
    v->setEditing(false);
    v->setFooter(true);
    v->setColumnAutoWidth(true);
    // the goal and the result show three lines of text
    v->setDataRowHeight(3 * fontMetrics().lineSpacing() + 8);

    // The object name is the view's name plus the suffix, for example cxGrid1DBTableView1 and
    // ID_VID_CONTACT joined, and FormShow addresses its lookup columns by that full name. Name and
    // field are separate arguments because two columns may show the same field.
    auto column = [v](const char* Name, const char* Field, const QString& Caption, int Width) {
        grid::Column* c = v->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(Name));
        c->setFieldName(QLatin1String(Field));
        c->setCaption(Caption);
        c->setWidth(Width);
        c->setReadOnly(true);
        return c;
    };
    grid::Column* picture = column("IMAGE_VID_CONTCT", "IMAGE_VID_CONTCT", QString(), 40);
    picture->setAlternateCaption(QStringLiteral("Картинка"));
    grid::EditorProperties image = grid::EditorProperties::ofKind(grid::EditorKind::Image);
    image.readOnly = true;
    picture->setEditor(image);
    picture->setSizingAllowed(false);
    picture->setFilteringAllowed(false);

    grid::Column* type = column("ID_VID_CONTACT", "ID_VID_CONTACT", QStringLiteral("Тип контакта"), 130);
    type->setFooterSummary(grid::SummaryKind::Count);
    type->setFooterFormat(QStringLiteral("Всего: %1"));
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    // The date and time columns both read data_contact and are told apart by their suffix and
    // editor: a contact at 14:30 shows its day here and 14:30 in the next column.
    grid::Column* day = column("data_contact_date", "data_contact", QStringLiteral("Дата"), 80);
    day->setEditor(date);
    day->setSizingAllowed(false);
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("HH:mm");
    grid::Column* hour = column("data_contact_time", "data_contact", QStringLiteral("Время"), 50);
    hour->setEditor(time);
    hour->setSizingAllowed(false);
    column("CONTACT_MAN_NAME", "CONTACT_MAN_NAME", QStringLiteral("Контакт. лицо"), 140)
        ->setFooterSummary(grid::SummaryKind::Count);
    grid::EditorProperties memo = grid::EditorProperties::ofKind(grid::EditorKind::Memo);
    memo.readOnly = true;
    grid::Column* goal = column("PRIMECHANIE", "PRIMECHANIE", QStringLiteral("Цель"), 220);
    goal->setEditor(memo);
    goal->setFooterSummary(grid::SummaryKind::Count);
    column("REZULTAT_CONTACT", "REZULTAT_CONTACT", QStringLiteral("Результат"), 220)->setEditor(memo);
    column("MANAGER_NAME", "MANAGER_NAME", QStringLiteral("Исполнитель"), 140);
    // These columns stay hidden but have to exist: FormShow fills the ID_PRIZNAK_CONTACT one as a
    // lookup.
    for (auto [name, caption] : {std::pair{"ID_PRIZNAK_CONTACT", "Признак"}, std::pair{"ID_CONTACT", "ID_CONTACT"},
                                 std::pair{"ID_COMPANY", "ID_COMPANY"}})
        column(name, name, QString::fromUtf8(caption), 80)->setVisible(false);

    Label_empty = new QLabel(QStringLiteral("<Нет контактов>"), this);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignCenter);
    // Puts the label directly under the grid: with the grid at index 1 it goes in at 2.
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(cxGrid1DBTableView1) + 1, Label_empty);
    Label_empty->hide();

    v->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& Handled) {
        Handled = true;
        dxBarButtonDetailsClick();
    };
}

void Tfrm_ContactCompany::BindTaskRules()
{
    // the list is the caller's list of the task card: the task rules run on its posts and
    // an open card follows its edits and its rows
    ado::Query* list = ADOQuery1;
    // The hooks capture the query that also stores them, so they do not depend on the dialog
    // pointer. ApplyTaskCompletion gets the list before the row is written.
    list->BeforePost = [list](ado::DataSet&) {
        if (frm_MainWindow)
            frm_MainWindow->ApplyTaskCompletion(list);
    };
    // The save button follows the edit state: on when a row enters edit, off again when the edit
    // is cancelled.
    list->AfterEdit = [](ado::DataSet&) { setCardSaveEnabled(true); };
    list->AfterCancel = [](ado::DataSet&) { setCardSaveEnabled(false); };
    list->AfterPost = [list](ado::DataSet&) {
        // Unlike a cancel, a post leaves the button on; the main window is told of the task's
        // state only once the row has been written.
        setCardSaveEnabled(true);
        if (frm_MainWindow)
            frm_MainWindow->ChangeTaskState(list, 0, 0);
    };
    list->AfterScroll = [list](ado::DataSet&) { ApplyRightsDisplay(list); };
}

void Tfrm_ContactCompany::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the list from being read again and the current row from being
    // lost.
    if (!event->spontaneous())
        FormShow();
}

void Tfrm_ContactCompany::FormShow()
{
    try {
        // The query is closed before its text changes, and the parameter is bound after setSql
        // because the new text is what brings :ID_COMPANY.
        ADOQuery1->close();
        ADOQuery1->setSql(HistorySql(frm_MainWindow ? frm_MainWindow->LoadModuleMainSql(2, ADOQuery1) : QString(),
                                     DataModule1->ReadFilterOf(2)));
        ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setDataType(QMetaType::Int);
        ADOQuery1->paramByName(QStringLiteral("ID_COMPANY")).setValue(CompanyId);
        ADOQuery1->open();
        // the type column's names, read again for this list
        ado::Query* types = DataModule1->ADOQuery_LIST_VID_CONTACT;
        // This query belongs to DataModule1, so anything else that uses it sees it reopened too.
        types->close();
        types->open();
        // The type names were reread just above, whereas the ID_PRIZNAK_CONTACT names are taken
        // from the query as DataModule1 holds it.
        if (frm_MainWindow)
            frm_MainWindow->FillLookupColumns(
                cxGrid1DBTableView1,
                {{"cxGrid1DBTableView1ID_VID_CONTACT", types, "ID_VID_CONTACT", "DISCRIPTION_VID_CONTCT"},
                 {"cxGrid1DBTableView1ID_PRIZNAK_CONTACT", DataModule1->ADOQuery_LIST_PRIZNAK_CONTAKT,
                  "ID_PRIZNAK_CONTACT", "DISCRIPTION_PRIZNAK_CONTACT"}});
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Stands outside the try, so the label also appears when opening failed and left the list
    // inactive, not only when the result is empty.
    Label_empty->setVisible(!ADOQuery1->active() || ADOQuery1->isEmpty());
}

void Tfrm_ContactCompany::dxBarButtonDetailsClick()
{
    // The card works on this window's own query, not a copy, so its edits and posts set off the
    // hooks from BindTaskRules.
    DataModule1->OpenTaskCard(DataSource1, ADOQuery1, 1, true, cxGrid1DBTableView1);
}

void Tfrm_ContactCompany::dxBarButtonNewTaskClick()
{
    // the counterparty of the current task; an empty list still names this window's one
    int companyId = CompanyId;
    // The current row's ID_COMPANY takes precedence over CompanyId. Reading the field needs an
    // open list with a row in it, hence both tests.
    if (ADOQuery1->active() && !ADOQuery1->isEmpty())
        companyId = ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger();
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        // The counterparty is bound before ShowModal, so the dialog has it from its first show. A
        // failure in creating, binding or showing ends in the message below.
        dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("ID_COMPANY"))
            .setValue(companyId);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

void Tfrm_ContactCompany::dxBarButtonExportClick()
{
    // Without a main window the command does nothing.
    if (frm_MainWindow)
        frm_MainWindow->ExportGridToExcel(cxGrid1DBTableView1, QStringLiteral("HistoryContact.xlsx"));
}
