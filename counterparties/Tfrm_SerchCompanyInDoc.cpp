/*
 * Shows the counterparties of a chosen scope, searches them and applies the one selected as
 * PickMode demands. ReloadList builds the query: the main window supplies the SQL for a scope and
 * a search appends its condition. m_listScope keeps the scope to which the list returns when a
 * search ends. A choice runs from cxButtonSelectClick, which stores SelectedCompanyId, into
 * ApplyChoice, which updates the caller's controls, queries or a database record; the window
 * closes only if that returns true.
 */
#include "Tfrm_SerchCompanyInDoc.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "MainWindowLink.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SerchCompanyInDoc.h"
#include "views/TileControl.h"
#include "views/menu/MenuBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

Tfrm_SerchCompanyInDoc* frm_SerchCompanyInDoc = nullptr;

namespace {

// Serves both as the column name and as the parameter name of the same spelling, so queries that
// take KeyField as a parameter must contain :ID_COMPANY.
const QString KeyField = QStringLiteral("ID_COMPANY");
const QString NoRightText = QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.");
const QString DuplicateSupplierText = QStringLiteral(" Такой поставщик уже задан для данного товара. ");

// the writes of modes 1 and 2 may wait for the server this long
constexpr int CommandTimeoutMs = 100000;

// the caption of the filter box after a tile
QString ScopeCaption(int Scope)
{
    // Scope 3, the third tile, takes the default branch along with any other value.
    switch (Scope) {
    case 1: return QStringLiteral("Сегодня");
    case 2: return QStringLiteral("Избранные");
    default: return QStringLiteral("Все");
    }
}

// Without a login window both ids are 0.
int CurrentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int CurrentGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }

} // namespace

// The order is part of the contract with BuildCompanyKeywordFilter: cxButtonSearchClick passes the
// position plus one. "Телефон" stands at index 3 and is sent as field 4, so an entry inserted
// before it would make that search use another condition.
QStringList Tfrm_SerchCompanyInDoc::SearchFields()
{
    return {QStringLiteral("Наименование"),
            QStringLiteral("Адрес"),
            QStringLiteral("Контактные лица"),
            QStringLiteral("Телефон"),
            QStringLiteral("E-mail"),
            QStringLiteral("Фамилия физ.лица"),
            QStringLiteral("Имя физ.лица"),
            QStringLiteral("Вид деятельности"),
            QStringLiteral("Результат задачи"),
            QStringLiteral("Цель задачи"),
            QStringLiteral("Примечание"),
            QStringLiteral("Город"),
            QStringLiteral("Источник информации"),
            QStringLiteral("Имя физ.лица лат."),
            QStringLiteral("Фамилия физ.лица лат."),
            QStringLiteral("Инн"),
            QStringLiteral("Кпп"),
            QStringLiteral("Реквизиты РС"),
            QStringLiteral("Реквизиты КС"),
            QStringLiteral("Реквизиты Юр.наименование/Ф.И.О."),
            QStringLiteral("Реквизиты Юр.адрес/Регистрация"),
            QStringLiteral("Реквизиты Факт. адрес"),
            QStringLiteral("Реквизиты Юр.Директор"),
            QStringLiteral("WEB адрес")};
}

Tfrm_SerchCompanyInDoc::Tfrm_SerchCompanyInDoc(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SerchCompanyInDoc>())
{
    ui->setupUi(this);
    // The window can be built without DataModule1; its query and command then have no connection.
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery1 = new ado::Query(connection, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // The list is only read. Choices are written through the caller's data sets or through
    // ADOCommand_ALL.
    ADOQuery1->setReadOnly(true);
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    ADOCommand_ALL = std::make_unique<ado::Command>(connection);

    // the list: one band whose caption row is not shown
    dxDBGrid1 = new grid::Grid(ui->PanelGrid);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    ui->PanelGrid->layout()->addWidget(dxDBGrid1);
    dxDBGrid1DBBandedTableView1 = dxDBGrid1->addView<grid::BandedTableView>(QStringLiteral("dxDBGrid1DBBandedTableView1"));
    grid::BandedTableView* view = dxDBGrid1DBBandedTableView1;
    const int band = view->addBand(QStringLiteral("Список клиентов "));
    view->setBandHeadersVisible(false);
    view->setEditing(false);
    view->setFooter(true);
    view->setColumnAutoWidth(true);
    struct ColumnDef {
        const char* name;
        const char* field;
        QString caption;
        int width;
        bool visible;
    };
    // The names must be kept as they are, since the code column is looked up by its name below.
    // ADRES is created but starts hidden.
    const ColumnDef columns[] = {
        {"dxDBGrid1DBBandedTableView1ID_COMPANY", "ID_COMPANY", QStringLiteral("Код"), 70, true},
        {"dxDBGrid1DBBandedTableView1COMPANY_NAME", "COMPANY_NAME", QStringLiteral("Наименование"), 300, true},
        {"dxDBGrid1DBBandedTableView1MANAGER_NAME", "MANAGER_NAME", QStringLiteral("Ответственный"), 160, true},
        {"dxDBGrid1DBBandedTableView1DISCRIPTION", "DISCRIPTION", QStringLiteral("Тип"), 120, true},
        {"dxDBGrid1DBBandedTableView1CITY", "CITY", QStringLiteral("Город"), 120, true},
        {"dxDBGrid1DBBandedTableView1ADRES", "ADRES", QStringLiteral("Адрес факт."), 200, false},
    };
    for (const ColumnDef& def : columns) {
        grid::Column* column = view->addColumn(QLatin1String(def.name));
        column->setFieldName(QLatin1String(def.field));
        column->setCaption(def.caption);
        column->setWidth(def.width);
        column->setBand(band);
        column->setReadOnly(true);
        column->setVisible(def.visible);
    }
    grid::Column* code = view->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1ID_COMPANY"));
    // The footer of the code column counts the rows.
    code->setFooterSummary(grid::SummaryKind::Count);
    view->sortBy(code, grid::SortOrder::Ascending);
    view->setDataSource(DataSource1);

    // the text of an empty list, over the rows' area
    QWidget* viewport = view->tableWidget()->viewport();
    Label_empty = new QLabel(QStringLiteral("<Нет данных>"), viewport);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Mouse events pass through the label to the grid beneath it.
    Label_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is in no layout, so this geometry holds only until the viewport changes size;
    // eventFilter then sets it again with the same gap of 8 pixels at the top.
    Label_empty->setGeometry(viewport->rect().adjusted(0, 8, 0, 0));
    viewport->installEventFilter(this);
    // Opening, closing and replacing the rows can each change whether the list is empty, so all
    // three signals refresh the label.
    connect(ADOQuery1, &ado::DataSet::opened, this, [this] { UpdateEmptyText(); });
    connect(ADOQuery1, &ado::DataSet::closed, this, [this] { UpdateEmptyText(); });
    connect(ADOQuery1, &ado::DataSet::rowsReset, this, [this] { UpdateEmptyText(); });

    // the choice: the button, a double click on a cell, Enter in the grid
    connect(ui->cxButtonSelect, &QPushButton::clicked, this, [this] { cxButtonSelectClick(); });
    connect(view, &grid::TableView::cellDoubleClicked, this, [this] { cxButtonSelectClick(); });
    connect(view, &grid::TableView::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            cxButtonSelectClick();
    });

    // the search
    ui->suiComboBox1->addItems(SearchFields());
    ui->suiComboBox1->setCurrentIndex(0);
    ui->suiComboBox1->installEventFilter(this);
    // activated is sent only when the user picks an entry, so setCurrentIndex above does not move
    // the focus.
    connect(ui->suiComboBox1, &QComboBox::activated, this, [this] { suiComboBox1Change(); });
    connect(ui->suiEdit1, &QLineEdit::returnPressed, this, [this] { cxButtonSearchClick(); });
    // textChanged also fires when code changes the text; cxButtonClearClick blocks it for that
    // reason.
    connect(ui->suiEdit1, &QLineEdit::textChanged, this, [this] { suiEdit1Change(); });
    connect(ui->cxButtonSearch, &QPushButton::clicked, this, [this] { cxButtonSearchClick(); });
    connect(ui->cxButtonClear, &QPushButton::clicked, this, [this] { cxButtonClearClick(); });
    // clicked, unlike toggled, is not sent by setChecked(), so the search code can tick or untick
    // the box without causing another reload.
    connect(ui->CheckBox_filtr, &QCheckBox::clicked, this, [this] { CheckBox_filtrClick(); });

    // the bar and the filter menu
    connect(ui->dxBarButtonRefresh, &QToolButton::clicked, this, [this] { dxBarButtonRefreshClick(); });
    connect(ui->dxBarButtonTable, &QToolButton::clicked, this, [this] { dxBarButtonTableClick(); });
    connect(ui->box_menu_filter, &QAbstractButton::clicked, this, [this] { box_menu_filterClick(); });
    connect(ui->TileControlItemCompanysToDay, &QAbstractButton::clicked, this, [this] { ApplyListScope(1); });
    connect(ui->TileControlItemCompanysFavorit, &QAbstractButton::clicked, this, [this] { ApplyListScope(2); });
    connect(ui->TileControlItemCompanysAll, &QAbstractButton::clicked, this, [this] { ApplyListScope(3); });
    // hovering over the filter box lights it like the main window's menu boxes
    QList<QWidget*> hoverControls{ui->box_menu_filter};
    // Enter and Leave go to the child under the mouse as well, so the children of the box need the
    // filter too.
    hoverControls << ui->box_menu_filter->findChildren<QWidget*>();
    for (QWidget* control : hoverControls)
        control->installEventFilter(this);
    // The query is not open yet, so the label starts visible.
    UpdateEmptyText();
}

Tfrm_SerchCompanyInDoc::~Tfrm_SerchCompanyInDoc()
{
    // the global names only a window that exists
    if (frm_SerchCompanyInDoc == this)
        frm_SerchCompanyInDoc = nullptr;
}

// --- the public fields as properties ---

QObject* Tfrm_SerchCompanyInDoc::callerCompanyQuery() const { return CallerCompanyQuery; }
// An object of another type is stored as null, as in the setters below, and ApplyChoice then
// passes over that target.
void Tfrm_SerchCompanyInDoc::setCallerCompanyQuery(QObject* Value) { CallerCompanyQuery = qobject_cast<ado::DataSet*>(Value); }
QObject* Tfrm_SerchCompanyInDoc::agentIdEdit() const { return AgentIdEdit; }
void Tfrm_SerchCompanyInDoc::setAgentIdEdit(QObject* Value) { AgentIdEdit = qobject_cast<QLineEdit*>(Value); }
QObject* Tfrm_SerchCompanyInDoc::agentNameEdit() const { return AgentNameEdit; }
void Tfrm_SerchCompanyInDoc::setAgentNameEdit(QObject* Value) { AgentNameEdit = qobject_cast<QLineEdit*>(Value); }
QObject* Tfrm_SerchCompanyInDoc::cardCompanyQuery() const { return CardCompanyQuery; }
void Tfrm_SerchCompanyInDoc::setCardCompanyQuery(QObject* Value) { CardCompanyQuery = qobject_cast<ado::DataSet*>(Value); }
QObject* Tfrm_SerchCompanyInDoc::targetQuery() const { return TargetQuery; }
void Tfrm_SerchCompanyInDoc::setTargetQuery(QObject* Value) { TargetQuery = qobject_cast<ado::DataSet*>(Value); }

// --- showing ---

void Tfrm_SerchCompanyInDoc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. It must not move the window or load the list again.
    if (event->spontaneous())
        return;
    // inside the screen's available area
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The size is only ever reduced: a window 1000 high on an available height of 728 becomes
        // 728, a smaller one keeps its size.
        resize(std::min(width(), area.width()), std::min(height(), area.height()));
        // rect() already has the new size here, so the resize must come before the move for the
        // window to be centred.
        move(area.center() - rect().center());
    }
    FormShow();
}

void Tfrm_SerchCompanyInDoc::FormShow()
{
    // Scope 3 stands in when there is no main window to ask.
    m_listScope = MainWindowLink ? MainWindowLink->CurrentCompanyDataScope() : 3;
    ui->LabelNameOfFilter->setText(QStringLiteral("Сегодня"));
    ReloadList(m_listScope);
    // With the focus in the grid, Enter chooses the current row straight away.
    dxDBGrid1DBBandedTableView1->tableWidget()->setFocus();
}

// Sets the SQL for Scope, appends Condition when there is one, opens the query and returns to the
// row that was current. Text is used only together with a condition. An error while opening is
// shown here and not passed on, so callers carry on as after a successful load.
void Tfrm_SerchCompanyInDoc::ReloadList(int Scope, const QString& Condition, const QString& Text)
{
    // Read first, while the old rows are still there to give the key.
    const int key = CurrentCompanyId();
    if (MainWindowLink)
        MainWindowLink->ReloadCompanyList(ADOQuery1, Scope);
    if (!Condition.isEmpty()) {
        // The condition is joined with AND, so the text set by ReloadCompanyList has to end where
        // a further condition can follow.
        ADOQuery1->SQL() << QStringLiteral(" AND ") << Condition;
        // The search values can be filled in only after the condition is part of the SQL, because
        // its parameters come from that text.
        if (MainWindowLink)
            MainWindowLink->SetCompanyKeywordParameters(ADOQuery1->parameters(), Text);
    }
    BeginKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, KeyField);
    try {
        ADOQuery1->open();
    } catch (const std::exception& e) {
        // BeginKeepPosition needs its counterpart on the failing path too; key 0 is passed because
        // there is no row to return to.
        EndKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, KeyField, 0);
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка загрузки списка контрагентов. ") + ExceptionText(e));
        return;
    }
    EndKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, KeyField, key);
}

int Tfrm_SerchCompanyInDoc::CurrentCompanyId() const
{
    // 0 stands for "no counterparty" when the list is closed or empty or has no current row.
    // ApplyChoice tests for this value in several modes.
    if (!ADOQuery1->active() || ADOQuery1->recNo() < 0 || ADOQuery1->isEmpty())
        return 0;
    return ADOQuery1->fieldByName(KeyField).asInteger();
}

void Tfrm_SerchCompanyInDoc::UpdateEmptyText()
{
    const bool empty = !ADOQuery1->active() || ADOQuery1->isEmpty();
    Label_empty->setVisible(empty);
}

bool Tfrm_SerchCompanyInDoc::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* viewport = dxDBGrid1DBBandedTableView1->tableWidget()->viewport();
    if (watched == viewport && event->type() == QEvent::Resize)
        Label_empty->setGeometry(viewport->rect().adjusted(0, 8, 0, 0));
    // Enter in the field chooser searches
    if (watched == ui->suiComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cxButtonSearchClick();
            // The key press ends here, so that Enter does not go on to the combo box and the
            // dialog as well.
            return true;
        }
    }
    auto* control = qobject_cast<QWidget*>(watched);
    // Events of the filter box and of all its children are treated as one area.
    if (control && (control == ui->box_menu_filter || ui->box_menu_filter->isAncestorOf(control))) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            ShowFilterHover(true);
        else if (event->type() == QEvent::Leave && !ui->box_menu_filter->underMouse())
            ShowFilterHover(false);
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_SerchCompanyInDoc::ShowFilterHover(bool Hover)
{
    // the box's border colour lights it, its own colour rests it
    static const QColor rest(45, 45, 48);
    const QColor colour = Hover ? ui->box_menu_filter->borderColor() : rest;
    if (MainWindowLink)
        MainWindowLink->HighlightMenuBox(ui->box_menu_filter, nullptr, colour, nullptr, QString());
}

// --- the choice ---

void Tfrm_SerchCompanyInDoc::cxButtonSelectClick()
{
    SelectedCompanyId = 0;
    // Set before ApplyChoice runs and whatever it returns, because for PickMode -1 this field is
    // the whole result. It is 0 when there is no current row.
    SelectedCompanyId = CurrentCompanyId();
    if (ApplyChoice(SelectedCompanyId))
        close();
}

// Returns true when the window may close. False means the choice was refused or failed, a message
// has been shown, and the user can pick again.
bool Tfrm_SerchCompanyInDoc::ApplyChoice(int Id)
{
    switch (PickMode) {
    case 0:
        if (CallerCompanyQuery) {
            // The query is closed before its parameter changes and is then reopened for the chosen
            // counterparty. A data set that is not an ado::Query is merely reopened.
            CallerCompanyQuery->close();
            if (auto* query = qobject_cast<ado::Query*>(CallerCompanyQuery.data()))
                query->paramByName(KeyField).setValue(Id);
            CallerCompanyQuery->open();
        }
        return true;
    case 1:
        // Mode 1 gives the project to the chosen counterparty. The caller's list is reopened only
        // after the update has succeeded, so that it shows the new state.
        if (!MoveRecordToCompany(3, QStringLiteral("LIST_PROJECT_COMPANY"), QStringLiteral("ID_LIST_PROJECT_COMPANY"),
                                 ProjectId, Id))
            return false;
        if (CallerCompanyQuery) {
            CallerCompanyQuery->close();
            CallerCompanyQuery->open();
        }
        return true;
    case 2:
        if (!MoveRecordToCompany(12, QStringLiteral("LIST_ATACH_DOCUMENTS"), QStringLiteral("ID_LIST_ATACH_DOC"),
                                 AttachmentId, Id))
            return false;
        // Mode 2 leaves a closed list closed. For an open one the key of the current attachment is
        // read before the reopening, which then looks for that row again.
        if (CallerCompanyQuery && CallerCompanyQuery->active()) {
            const int current = CallerCompanyQuery->isEmpty()
                                    ? 0
                                    : CallerCompanyQuery->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger();
            DataModule1->ReopenAndLocate(current, CallerCompanyQuery, QStringLiteral("ID_LIST_ATACH_DOC"));
        }
        return true;
    case 3: {
        // Without a row the id edit gets "0" and the name edit is emptied.
        if (AgentIdEdit)
            AgentIdEdit->setText(QString::number(Id));
        if (AgentNameEdit)
            AgentNameEdit->setText(Id > 0 ? ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString() : QString());
        if (auto* query = qobject_cast<ado::Query*>(TargetQuery.data())) {
            query->close();
            // The caller's query gets new SQL that returns the chosen counterparty as a single
            // agent row. The parameter ID_LIST_SPR_AGENT_MONY carries the counterparty's id, while
            // the column of that name in the result is the constant -1. Choosing 15 gives ID_AGENT
            // 15 and ID_LIST_SPR_AGENT_MONY -1.
            query->setSql(QStringLiteral(
                "SELECT COMPANY_NAME AS AGENT_NAME, ID_COMPANY AS ID_AGENT, -1 AS ID_LIST_SPR_AGENT_MONY FROM COMPANY "
                "WHERE ID_COMPANY = :ID_LIST_SPR_AGENT_MONY"));
            query->paramByName(QStringLiteral("ID_LIST_SPR_AGENT_MONY")).setValue(Id);
            query->open();
        }
        return true;
    }
    case 4:
    case 5:
    case 6: {
        // With no row or no target nothing is written, and the window still closes.
        if (Id < 1 || !TargetQuery)
            return true;
        // Modes 4 and 5 write a supplier, which may occur once in the list; mode 6 sets a
        // manufacturer and needs no such check.
        if (PickMode != 6 && RefuseDuplicateSupplier(Id))
            return false;
        ado::DataSet* target = TargetQuery;
        try {
            // Mode 4 adds a supplier row for TovarId, mode 5 replaces the supplier of the current
            // row, and mode 6 changes only the manufacturer of the current row.
            if (PickMode == 4) {
                target->insert();
                target->fieldByName(QStringLiteral("ID_TOVAR")).setValue(TovarId);
                target->fieldByName(KeyField).setValue(Id);
            } else if (PickMode == 5) {
                target->edit();
                target->fieldByName(KeyField).setValue(Id);
                // Mode 5 does not reopen the target, so the name is copied to match the new id; a
                // data set without that column is left with the id alone.
                if (target->fieldIndex(QStringLiteral("COMPANY_NAME")) >= 0)
                    target->fieldByName(QStringLiteral("COMPANY_NAME"))
                        .setValue(ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString());
            } else {
                target->edit();
                target->fieldByName(QStringLiteral("ID_MANUFACTURER")).setValue(Id);
            }
            target->post();
        } catch (const std::exception& e) {
            // the caller's row is left as it was; the user may choose again
            if (target->state() == ado::DataSetState::Edit || target->state() == ado::DataSetState::Insert)
                target->cancel();
            TApplication::ShowException(ExceptionText(e));
            return false;
        }
        // Modes 4 and 6 read the rows again from the database. Mode 5 stays on its row, which
        // already holds the new values.
        if (PickMode != 5) {
            target->close();
            target->open();
        }
        return true;
    }
    default:
        // -1 and every other value: the caller reads SelectedCompanyId
        return true;
    }
}

// Gives one record of Table to counterparty Id, provided the user may edit the record under its
// present owner. Module is the number CanEditRecord expects for this kind of record. Missing
// rights and exceptions are reported here, and false keeps the window open.
bool Tfrm_SerchCompanyInDoc::MoveRecordToCompany(int Module, const QString& Table, const QString& KeyFieldName,
                                                 int Key, int Id)
{
    try {
        // the record's counterparty now decides whether the user may change it
        ado::Query owner(DataModule1->ADOConnection1);
        // Table and column names cannot be bound as parameters, so they are joined into the text;
        // both callers pass fixed names. The key value is bound.
        owner.setSql(QStringLiteral("SELECT ID_COMPANY FROM ") + Table + QStringLiteral(" WHERE ") + KeyFieldName
                     + QStringLiteral(" = :KEY"));
        owner.paramByName(QStringLiteral("KEY")).setValue(Key);
        owner.open();
        // A record that is not found is checked with owner 0.
        const int ownerCompany = owner.isEmpty() ? 0 : owner.fieldByName(KeyField).asInteger();
        owner.close();
        if (!DataModule1->CanEditRecord(Module, CurrentUserId(), CurrentGroupId(), ownerCompany, Key)) {
            DataModule1->ShowInfoMessage(NoRightText);
            return false;
        }
        // Opened only after the rights check, so the early return above leaves no transaction
        // behind.
        ado::Transaction transaction(*DataModule1->ADOConnection1);
        // SET LOCAL lasts until the transaction ends, so it has to be sent inside it, and later
        // statements get the usual limit back. PostgreSQL reads the number as milliseconds: 100000
        // is 100 seconds.
        ADOCommand_ALL->setCommandText(QStringLiteral("SET LOCAL statement_timeout = %1").arg(CommandTimeoutMs));
        ADOCommand_ALL->execute();
        // The same command object is used again, so the parameters are set after the new text is
        // in place.
        ADOCommand_ALL->setCommandText(QStringLiteral("UPDATE ") + Table + QStringLiteral(" SET ID_COMPANY = :ID_COMPANY WHERE ")
                                       + KeyFieldName + QStringLiteral(" = :KEY"));
        ADOCommand_ALL->paramByName(KeyField).setValue(Id);
        ADOCommand_ALL->paramByName(QStringLiteral("KEY")).setValue(Key);
        ADOCommand_ALL->execute();
        transaction.commit();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        return false;
    }
    return true;
}

// Returns true, after a message, when counterparty Id already stands in the supplier list. All
// rows are compared, including the one mode 5 is about to change: if the current row has supplier
// 7, choosing 7 again is refused.
bool Tfrm_SerchCompanyInDoc::RefuseDuplicateSupplier(int Id)
{
    ado::DataSet* suppliers = TargetQuery;
    // A closed list has no rows to compare, so nothing is refused.
    if (!suppliers->active())
        return false;
    const int companyColumn = suppliers->fieldIndex(KeyField);
    bool duplicate = false;
    suppliers->forEachRow([&](int row) {
        // A data set without the column ID_COMPANY has index below 0 and thus never counts as
        // holding a duplicate.
        if (companyColumn >= 0 && suppliers->value(row, companyColumn).toInt() == Id)
            duplicate = true;
    });
    if (!duplicate)
        return false;
    // back on the row that was current
    const QString rowKey = QStringLiteral("ID_LIST_TOVAR_SUPPPLIER");
    if (suppliers->fieldIndex(rowKey) >= 0 && !suppliers->isEmpty()) {
        const QVariant former = suppliers->fieldByName(rowKey).value();
        suppliers->locate(rowKey, former);
    }
    DataModule1->ShowInfoMessage(DuplicateSupplierText);
    return true;
}

// --- the search ---

void Tfrm_SerchCompanyInDoc::cxButtonSearchClick()
{
    const QString text = ui->suiEdit1->text();
    // Searching for empty text ends the search: the list goes back to the stored scope and the
    // clear button disappears.
    if (text.isEmpty()) {
        ui->CheckBox_filtr->setChecked(false);
        ReloadList(m_listScope);
        ui->cxButtonClear->hide();
        return;
    }
    ui->cxButtonClear->show();
    if (ui->suiComboBox1->currentText().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указана область поиска, укажите и повторите поиск."));
        return;
    }
    // the page's conditions number the fields from 1, the name first
    const int field = std::max(ui->suiComboBox1->currentIndex(), 0) + 1;
    // Without a main window the condition is empty, and ReloadList then adds no filter.
    const QString condition = MainWindowLink ? MainWindowLink->BuildCompanyKeywordFilter(field) : QString();
    // every counterparty the user may read, whatever the scope
    ReloadList(-1, condition, text);
    // Ticked by code, which sends no clicked signal, so the list just loaded is not replaced.
    // m_listScope was not touched, so clearing the search leads back to the earlier scope.
    ui->CheckBox_filtr->setChecked(true);
}

void Tfrm_SerchCompanyInDoc::cxButtonClearClick()
{
    ReloadList(m_listScope);
    {
        // Without the blocker, clearing the text would call suiEdit1Change while the box is still
        // ticked, which would enter this method again and load the list a second time.
        const QSignalBlocker blocker(ui->suiEdit1);
        ui->suiEdit1->clear();
    }
    ui->cxButtonClear->hide();
    ui->CheckBox_filtr->setChecked(false);
}

void Tfrm_SerchCompanyInDoc::suiEdit1Change()
{
    // Deleting the text by hand ends an active search just like the clear button; with the box
    // unticked there is no search to undo.
    if (ui->suiEdit1->text().isEmpty() && ui->CheckBox_filtr->isChecked())
        cxButtonClearClick();
}

void Tfrm_SerchCompanyInDoc::suiComboBox1Change()
{
    ui->suiEdit1->setFocus();
}

void Tfrm_SerchCompanyInDoc::CheckBox_filtrClick()
{
    // Unticking drops the search condition but leaves the text in the field, so the search button
    // can run it again.
    if (!ui->CheckBox_filtr->isChecked())
        ReloadList(m_listScope);
}

// --- the bar and the filter menu ---

void Tfrm_SerchCompanyInDoc::dxBarButtonRefreshClick()
{
    if (!ADOQuery1->active())
        return;
    try {
        // Reopens the query with the SQL and parameters it has now, so an active search stays in
        // force; ReloadList would build the text anew. The current key is read before the rows go.
        DataModule1->ReopenAndLocate(CurrentCompanyId(), ADOQuery1, KeyField);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка загрузки списка контрагентов. ") + ExceptionText(e));
    }
}

void Tfrm_SerchCompanyInDoc::dxBarButtonTableClick()
{
    try {
        // The window and its label are looked up by name, so both strings must match that window;
        // an exception on the way is shown as a message.
        TModalWindow chooser(QStringLiteral("Tfrm_SelectVisibleFieldGrid"), true);
        chooser.SetObject("GridView", dxDBGrid1DBBandedTableView1);
        chooser.Component<QLabel>(QStringLiteral("Label1"))->setText(QStringLiteral("Список контрагентов"));
        chooser.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}

void Tfrm_SerchCompanyInDoc::box_menu_filterClick()
{
    // isHidden() tells whether the panel itself was hidden, so each click switches it between
    // shown and hidden.
    ui->_PanelMenuFiter->setVisible(ui->_PanelMenuFiter->isHidden());
}

void Tfrm_SerchCompanyInDoc::ApplyListScope(int Scope)
{
    // Picking the scope already in force does nothing: no reload, and the menu stays open.
    if (Scope == m_listScope)
        return;
    // Stored before the reload, so that later searches return to this scope. Loading without a
    // condition also drops a search that was active.
    m_listScope = Scope;
    ReloadList(Scope);
    ui->_PanelMenuFiter->hide();
    ui->LabelNameOfFilter->setText(ScopeCaption(Scope));
}

namespace counterparties {

void InstallCompanyPicker()
{
    // Ties the window's name to its class and to the global pointer, which the destructor clears.
    InstallWindowHook<Tfrm_SerchCompanyInDoc>(QStringLiteral("Tfrm_SerchCompanyInDoc"), &frm_SerchCompanyInDoc);
}

} // namespace counterparties
