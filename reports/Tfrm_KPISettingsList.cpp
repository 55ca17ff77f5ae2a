/*
 * Keeps the KPI profiles in one dataset shared by the grid, the commands and the card. The
 * constructor wires the dataset's notifications, the grid and the buttons; the first show applies
 * the user's right and opens the data. Adding and opening a profile both lead through OpenCard:
 * the card runs modally over the current row, then Reload drops what is still unposted and reads
 * the list again. The save button follows the dataset's notifications, and closing the dialog
 * settles a pending edit with a question.
 */
#include "Tfrm_KPISettingsList.h"
#include "ErrorText.h"
#include "KpiArithmetic.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_KPISettingsCard.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_KPISettingsList.h"
#include <QMenu>
#include <QTableView>

Tfrm_KPISettingsList* frm_KPISettingsList = nullptr;

namespace {

// The names come from subqueries, so a profile whose manager is not found is still listed, with an
// empty name. ID_KPI ends the ordering to keep profiles of equal name in the same order at each
// reading.
const QString ListSql = QStringLiteral(
    "SELECT LIST_SPR_KPI.*,\n"
    "       (SELECT MANAGERS.MANAGER_NAME FROM MANAGERS WHERE MANAGERS.ID_MANAGER = LIST_SPR_KPI.MANAGER_CREATE_ID)\n"
    "           AS MANAGER_CREATE_NAME,\n"
    "       (SELECT MANAGERS.MANAGER_NAME FROM MANAGERS WHERE MANAGERS.ID_MANAGER = LIST_SPR_KPI.MANAGER_UPDATE_ID)\n"
    "           AS MANAGER_UPDATE_NAME\n"
    "  FROM LIST_SPR_KPI\n"
    " ORDER BY LIST_SPR_KPI.NAME, LIST_SPR_KPI.ID_KPI");

const QString KeyField = QStringLiteral("ID_KPI");

// Gives 0 while there is no connection window, and the stamp of a post then carries 0.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

} // namespace

Tfrm_KPISettingsList::Tfrm_KPISettingsList(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_KPISettingsList>())
{
    ui->setupUi(this);
    ADOQueryKPI = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQueryKPI->setObjectName(QStringLiteral("ADOQueryKPI"));
    ADOQueryKPI->setSql(ListSql);
    // The select mixes table columns with two looked-up names, so the table and the key that
    // changes go to are named here.
    ADOQueryKPI->setUpdateTable(QStringLiteral("LIST_SPR_KPI"));
    ADOQueryKPI->setKeyFields({KeyField});
    DataSourceKPI = new ado::DataSource(ADOQueryKPI, this);
    DataSourceKPI->setObjectName(QStringLiteral("DataSourceKPI"));
    // the stamp of every post, the card's included
    ADOQueryKPI->BeforePost = [](ado::DataSet& ds) {
        // A name of spaces alone is refused as well. The check stands before the stamp, so a
        // refused row does not get a new updater or date.
        if (ds.fieldByName(QStringLiteral("NAME")).asString().trimmed().isEmpty())
            throw ado::Error(QStringLiteral("Поле [Наименование] не может быть пустым."));
        ds.fieldByName(QStringLiteral("MANAGER_UPDATE_ID")).setValue(currentUserId());
        ds.fieldByName(QStringLiteral("DATE_UPDATE")).setValue(reports::kpi::Today());
    };
    ADOQueryKPI->AfterEdit = [this](ado::DataSet&) { ADOQueryKPIAfterEdit(); };
    ADOQueryKPI->AfterPost = [this](ado::DataSet&) { ADOQueryKPIAfterPost(); };
    // Opening shares the handler of posting: rows just read hold nothing to save, so the save
    // button goes off.
    ADOQueryKPI->AfterOpen = [this](ado::DataSet&) { ADOQueryKPIAfterPost(); };

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGridLayout->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    grid::TableView* view = cxGrid1DBTableView1;
    const std::tuple<const char*, const char*, const char*, int> columns[] = {
        {"cxGrid1DBTableView1ID_KPI", "ID_KPI", "Код", 60},
        {"cxGrid1DBTableView1NAME", "NAME", "Наименование", 260},
        {"cxGrid1DBTableView1MANAGER_CREATE_NAME", "MANAGER_CREATE_NAME", "Создал", 160},
        {"cxGrid1DBTableView1MANAGER_UPDATE_NAME", "MANAGER_UPDATE_NAME", "Изменил", 160},
        {"cxGrid1DBTableView1DATE_CREATE", "DATE_CREATE", "Дата создания", 100},
        {"cxGrid1DBTableView1DATE_UPDATE", "DATE_UPDATE", "Дата изменения", 100}};
    for (const auto& [name, field, caption, width] : columns) {
        grid::Column* c = view->addColumn(QLatin1String(name));
        c->setFieldName(QLatin1String(field));
        c->setCaption(QString::fromUtf8(caption));
        c->setWidth(width);
        // Only the name can be typed in the grid; the key, the managers and the dates are for
        // display.
        c->setReadOnly(QLatin1String(field) != QLatin1String("NAME"));
    }
    for (const char* date : {"cxGrid1DBTableView1DATE_CREATE", "cxGrid1DBTableView1DATE_UPDATE"}) {
        grid::EditorProperties p = grid::EditorProperties::ofKind(grid::EditorKind::Date);
        p.displayFormat = QStringLiteral("dd.MM.yyyy");
        view->columnByName(QLatin1String(date))->setEditor(p);
    }
    view->columnByName(QStringLiteral("cxGrid1DBTableView1ID_KPI"))->setVisible(false);
    grid::Column* name = view->columnByName(QStringLiteral("cxGrid1DBTableView1NAME"));
    name->setFooterSummary(grid::SummaryKind::Count);
    view->setFooter(true);
    view->setFilterBox(true);
    view->setColumnAutoWidth(true);
    view->setDataSource(DataSourceKPI);
    // Editing stays off until FormShow has looked at the user's right.
    view->setEditing(false);
    view->setOwnEditErrorHandler([](const QString& message) {
        if (DataModule1)
            DataModule1->ShowInfoMessage(message);
    });
    // a double click opens the profile, for a user who may edit profiles only
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        // Set before the right is checked, so the double click counts as dealt with even when the
        // card is not opened.
        handled = true;
        if (DataModule1 && DataModule1->GeneralRights.KpiEdit)
            dxBarButtonDetailsClick();
    };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu item clicks its button instead of calling the slot, so a disabled button silences
    // its item too. The action is kept in the button's "menuAction" property, where FormShow finds
    // it to switch both together.
    for (QToolButton* b : {ui->dxBarButtonAdd, ui->dxBarButtonDetails, ui->dxBarButtonDelete}) {
        QAction* a = PopupMenu1->addAction(b->text());
        a->setObjectName(b->objectName() + QStringLiteral("Menu"));
        connect(a, &QAction::triggered, b, &QAbstractButton::click);
        b->setProperty("menuAction", QVariant::fromValue<QObject*>(a));
    }
    view->tableWidget()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->tableWidget(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // For a scrolling view Qt gives the position in viewport coordinates, so it is the
        // viewport that maps it to the screen.
        PopupMenu1->popup(cxGrid1DBTableView1->tableWidget()->viewport()->mapToGlobal(p));
    });

    connect(ui->dxBarButtonAdd, &QAbstractButton::clicked, this, &Tfrm_KPISettingsList::dxBarButtonAddClick);
    connect(ui->dxBarButtonDetails, &QAbstractButton::clicked, this, &Tfrm_KPISettingsList::dxBarButtonDetailsClick);
    connect(ui->dxBarButtonRefresh, &QAbstractButton::clicked, this, &Tfrm_KPISettingsList::dxBarButtonRefreshClick);
    connect(ui->dxBarButtonSave, &QAbstractButton::clicked, this, &Tfrm_KPISettingsList::dxBarButtonSaveClick);
    connect(ui->dxBarButtonDelete, &QAbstractButton::clicked, this, &Tfrm_KPISettingsList::dxBarButtonDeleteClick);
    ui->dxBarButtonSave->setEnabled(false);
    ui->ToolButtonSelect->setEnabled(false);
}

Tfrm_KPISettingsList::~Tfrm_KPISettingsList()
{
    // Clears the shared pointer only if it still points at this dialog; another instance
    // registered there is left alone.
    if (frm_KPISettingsList == this)
        frm_KPISettingsList = nullptr;
}

void Tfrm_KPISettingsList::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A dialog may be hidden and shown again; only the first show sets the mode and loads the
    // data.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The right KPI_EDIT decides the mode: without it a banner, the commands that change
// or open profiles off, the grid read-only and the dataset opened read-only.
void Tfrm_KPISettingsList::FormShow()
{
    // A missing data module counts as a missing right, which gives the read-only mode.
    const bool edit = DataModule1 && DataModule1->GeneralRights.KpiEdit;
    ui->LabelReadOnlyBanner->setVisible(!edit);
    for (QToolButton* b : {ui->dxBarButtonAdd, ui->dxBarButtonDelete, ui->dxBarButtonDetails}) {
        b->setEnabled(edit);
        if (auto* a = qobject_cast<QAction*>(b->property("menuAction").value<QObject*>()))
            a->setEnabled(edit);
    }
    cxGrid1DBTableView1->setEditing(edit);
    // The mode is set before the dataset is closed and opened, so that the opening already runs
    // under it.
    ADOQueryKPI->setReadOnly(!edit);
    try {
        ADOQueryKPI->close();
        ADOQueryKPI->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // Repeated here for the case of a failed opening, when AfterOpen cannot be relied on to switch
    // the button off.
    ui->dxBarButtonSave->setEnabled(false);
    ui->ToolButtonSelect->setEnabled(false);
}

void Tfrm_KPISettingsList::ADOQueryKPIAfterEdit() { ui->dxBarButtonSave->setEnabled(true); }

void Tfrm_KPISettingsList::ADOQueryKPIAfterPost() { ui->dxBarButtonSave->setEnabled(false); }

void Tfrm_KPISettingsList::OpenCard(const QString& Failure)
{
    int key = 0;
    try {
        // The card lives only inside this block, so it is destroyed, and the dataset's
        // notifications are the list's own again, before Reload runs.
        Tfrm_KPISettingsCard card(ADOQueryKPI, nullptr);
        card.exec();
        // Only a row at rest has a key worth returning to. After a new profile that was never
        // saved the state is still Insert, so key stays 0 and Reload looks for no row.
        if (ADOQueryKPI->active() && ADOQueryKPI->state() == ado::DataSetState::Browse && !ADOQueryKPI->isEmpty())
            key = ADOQueryKPI->fieldByName(KeyField).asInteger();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(Failure + ExceptionText(e));
    }
    Reload(key);
}

// KeepKey is the ID_KPI to stand on afterwards; 0 means none. If the profile is gone, locate fails
// and the focus is left where the opening put it.
void Tfrm_KPISettingsList::Reload(int KeepKey)
{
    try {
        // what the card left unposted (a new profile never saved included) is dropped
        if (ADOQueryKPI->state() == ado::DataSetState::Edit || ADOQueryKPI->state() == ado::DataSetState::Insert)
            ADOQueryKPI->cancel();
        ADOQueryKPI->close();
        ADOQueryKPI->open();
        // locate moves the dataset, and the grid's focus is then set to the same record.
        if (KeepKey > 0 && ADOQueryKPI->locate(KeyField, KeepKey))
            cxGrid1DBTableView1->setFocusedRecord(ADOQueryKPI->recNo());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_KPISettingsList::dxBarButtonAddClick()
{
    // The button's state stands for the right here, because the slot can also be called without a
    // click.
    if (!ui->dxBarButtonAdd->isEnabled())
        return;
    try {
        // The first opening may have failed, so it is tried again before a row is inserted.
        if (!ADOQueryKPI->active())
            ADOQueryKPI->open();
        // The empty row is inserted before the card opens, since the card works on the current
        // row. Left unsaved, it is cancelled in Reload.
        ADOQueryKPI->insert();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления позиции: ") + ExceptionText(e));
        return;
    }
    OpenCard(QStringLiteral("Ошибка добавления позиции: "));
}

void Tfrm_KPISettingsList::dxBarButtonDetailsClick()
{
    if (!ui->dxBarButtonDetails->isEnabled() || !ADOQueryKPI->active() || ADOQueryKPI->isEmpty())
        return;
    try {
        // an edit of the name typed in the grid goes with the card
        cxGrid1DBTableView1->postEditor();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка редактирования позиции: ") + ExceptionText(e));
        return;
    }
    OpenCard(QStringLiteral("Ошибка редактирования позиции: "));
}

// The key is read first because Reload closes the dataset. An edit not yet saved is cancelled
// there, so refreshing discards it.
void Tfrm_KPISettingsList::dxBarButtonRefreshClick()
{
    const int key = ADOQueryKPI->active() && !ADOQueryKPI->isEmpty()
                        ? ADOQueryKPI->fieldByName(KeyField).asInteger()
                        : 0;
    Reload(key);
}

void Tfrm_KPISettingsList::dxBarButtonSaveClick()
{
    try {
        // Text still in the open cell editor has to reach the dataset first, or PostIfModified
        // would not see it.
        cxGrid1DBTableView1->postEditor();
        PostIfModified(ADOQueryKPI);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

void Tfrm_KPISettingsList::dxBarButtonDeleteClick()
{
    if (!ui->dxBarButtonDelete->isEnabled() || !ADOQueryKPI->active() || ADOQueryKPI->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить настройку KPI?")))
        return;
    try {
        // Done only after the question, so that answering no leaves the edit as it was.
        if (ADOQueryKPI->state() == ado::DataSetState::Edit)
            ADOQueryKPI->cancel();
        ADOQueryKPI->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка удаления: ") + ExceptionText(e));
    }
}

// Closing with changes asks whether to keep them; a failed post is said, and the
// window closes all the same.
void Tfrm_KPISettingsList::done(int Result)
{
    // Guards against a second call while the question or a message is on screen; such a call goes
    // straight to the base class.
    if (!m_closing) {
        m_closing = true;
        if (IsDataSetModified(ADOQueryKPI)
            && DataModule1->AskYesNo(QStringLiteral(" Есть несохраненные данные. Сохранить? "))) {
            try {
                ADOQueryKPI->post();
            } catch (const std::exception& e) {
                DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
            }
        }
        // Reached with a pending row when the user declined or the post failed. After a successful
        // post the row is at rest and nothing is cancelled.
        if (ADOQueryKPI->state() == ado::DataSetState::Edit || ADOQueryKPI->state() == ado::DataSetState::Insert)
            ADOQueryKPI->cancel();
        m_closing = false;
    }
    QDialog::done(Result);
}
