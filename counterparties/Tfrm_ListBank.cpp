/*
 * Shows the bank directory as a reference list, narrows it by a search on the server and copies
 * the chosen bank into a requisites row. ListShape hands the base window its query, columns and
 * gestures, and the constructor then wires the search, export and menu controls to the methods
 * below. SearchClick and EndSearch swap the SQL of the one ADOQuery_SELECT that ChooseClick later
 * reads, so a choice comes from whatever list is open at that moment. The caller sets
 * OwnRequisites, or RequisitesKind with RequisitesQuery, before a bank is chosen, since these
 * decide which row receives it.
 */
#include "Tfrm_ListBank.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListBank.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

Tfrm_ListBank* frm_ListBank = nullptr;

namespace {

// Shared by ListShape and EndSearch, so ending a search brings back the very query the list starts
// with.
const QString AllBanks = QStringLiteral("SELECT * FROM BANKS_SPR");

// the search areas and the column each searches
struct Area { const char* caption; const char* column; };
// The order matters: the constructor preselects an area by its index here. The column names go
// straight into the SQL text, so they must be real columns of BANKS_SPR.
const Area Areas[] = {{"Наименование", "NAME_BANK"}, {"Адрес", "ADDRESS"}, {"БИК", "BIK"}, {"КС", "KOR_S"},
                      {"Лиц.С", "LIC"}};

} // namespace

// Static because the constructor calls it to build the base class, when no member of this class
// exists yet.
TReferenceListShape Tfrm_ListBank::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список банков");
    s.SelectSql = AllBanks;
    s.UpdateTable = QStringLiteral("BANKS_SPR");
    s.KeyField = QStringLiteral("ID_BANK_SPR");
    s.NameField = QStringLiteral("NAME_BANK");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 220, 255},
                 {QStringLiteral("CITY_BANK"), QStringLiteral("Город"), 110, 255},
                 {QStringLiteral("INDEX_BANK"), QStringLiteral("Индекс"), 70, 50},
                 {QStringLiteral("ADDRESS"), QStringLiteral("Адрес"), 180, 255},
                 {QStringLiteral("TELEPHONE"), QStringLiteral("Телефон"), 100, 100},
                 {QStringLiteral("BIK"), QStringLiteral("БИК"), 90, 20},
                 {QStringLiteral("KOR_S"), QStringLiteral("КС"), 150, 50},
                 {QStringLiteral("LIC"), QStringLiteral("Лиц.С."), 80, 50}};
    s.FindHint = QStringLiteral("<Ключевое слово для поиска]>");
    s.FooterFormat = QStringLiteral("Всего в списке: %1");
    s.DoubleClick = TReferenceListShape::Gesture::WhileChoiceEnabled;
    s.EnterOnRow = TReferenceListShape::Gesture::WhileChoiceEnabled;
    s.InsertKeyAdds = true;
    s.EmptyText = QStringLiteral("<Нет банков>");
    return s;
}

Tfrm_ListBank::Tfrm_ListBank(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListBank>())
{
    ui->setupUi(this);
    BindControls();
    // The row count sits under the city column; the test covers a grid without that column.
    if (grid::Column* city = cxGrid1DBTableView1->columnByFieldName(QStringLiteral("CITY_BANK")))
        city->setFooterSummary(grid::SummaryKind::Count);
    for (const Area& a : Areas)
        ui->ComboBox_area->addItem(QString::fromUtf8(a.caption), QString::fromUtf8(a.column));
    // Counted from zero in Areas: 0 is NAME_BANK, 1 is ADDRESS, 2 is BIK.
    ui->ComboBox_area->setCurrentIndex(2);   // "БИК"
    ui->Panel_search->hide();
    ChoiceButton->setEnabled(false);
    connect(ui->ButtonFindSearch, &QAbstractButton::clicked, this, [this] { SearchClick(); });
    connect(ui->ButtonEdit_find, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    connect(ui->ButtonFindClear, &QAbstractButton::clicked, this, [this] { ClearKeyword(); });
    connect(ui->CheckBox_search, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            EndSearch();
    });
    connect(ui->dxBarButton5, &QAbstractButton::clicked, this, [this] { ExportClick(); });
    if (PopupMenu1) {
        QAction* excel = PopupMenu1->addAction(ui->dxBarButton5->text());
        excel->setObjectName(QStringLiteral("dxBarButton5Menu"));
        // The menu item clicks the button instead of exporting by itself, and Qt ignores click()
        // on a disabled button, so both obey the same gate.
        connect(excel, &QAction::triggered, ui->dxBarButton5, &QAbstractButton::click);
        ui->dxBarButton5->setProperty("menuAction", QVariant::fromValue<QObject*>(excel));
        ui->dxBarButton5->installEventFilter(this);
    }
}

Tfrm_ListBank::~Tfrm_ListBank()
{
    // Another window may have taken the global pointer since, so it is cleared only while it still
    // points here.
    if (frm_ListBank == this)
        frm_ListBank = nullptr;
}

QObject* Tfrm_ListBank::requisitesQuery() const { return RequisitesQuery.data(); }
// An object that is not a data set becomes null here, and the QPointer also turns null when the
// data set is destroyed; ChooseClick tests for both.
void Tfrm_ListBank::setRequisitesQuery(QObject* o) { RequisitesQuery = qobject_cast<ado::DataSet*>(o); }

void Tfrm_ListBank::ApplyGate(bool Allowed)
{
    TReferenceListWindow::ApplyGate(Allowed);
    ui->dxBarButton5->setEnabled(Allowed);
    // Comes after the base call so that a plain list ends with choosing switched off, whatever the
    // gate allowed.
    if (ListOnly == 1)
        ChoiceButton->setEnabled(false);
}

void Tfrm_ListBank::SearchClick()
{
    // An empty keyword changes nothing: a search already in force stays.
    const QString keyword = ui->ButtonEdit_find->text();
    if (keyword.isEmpty())
        return;
    if (ui->ComboBox_area->currentIndex() < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не указана область поиска, укажите и повторите поиск."));
        return;
    }
    // the column comes from the fixed list of areas, the keyword travels as a parameter
    const QString column = ui->ComboBox_area->currentData().toString();
    try {
        ADOQuery_SELECT->close();
        // SQL parameters can stand for values but not for column names, hence arg(). For the BIK
        // area the text becomes: SELECT * FROM BANKS_SPR WHERE BIK LIKE :KEYWORD ESCAPE '\'.
        ADOQuery_SELECT->setSql(QStringLiteral("SELECT * FROM BANKS_SPR WHERE %1 LIKE :KEYWORD ESCAPE '\\'").arg(column));
        ADOQuery_SELECT->paramByName(QStringLiteral("KEYWORD")).setValue(LiteralLikePattern(keyword));
        ADOQuery_SELECT->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // Reached only when the query has opened, so a failed search never sets the flag.
    m_searching = true;
    ui->Panel_search->show();
    const QSignalBlocker block(ui->CheckBox_search);
    ui->CheckBox_search->setChecked(true);
}

void Tfrm_ListBank::EndSearch()
{
    try {
        ADOQuery_SELECT->close();
        ADOQuery_SELECT->setSql(AllBanks);
        ADOQuery_SELECT->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    m_searching = false;
    ui->Panel_search->hide();
}

void Tfrm_ListBank::ClearKeyword()
{
    // Clears the box and the grid's own filter but not the query, so a server search lasts until
    // its check box is unticked.
    ui->ButtonEdit_find->clear();
    cxGrid1DBTableView1->setRecordFilter({});
}

void Tfrm_ListBank::ExportClick()
{
    // The method can also be invoked without the button, so the gate is checked here again.
    if (!ui->dxBarButton5->isEnabled())
        return;
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(cxGrid1DBTableView1, QStringLiteral("BankList.xlsx"));
}

void Tfrm_ListBank::ChooseClick()
{
    if (!ChoiceEnabled() || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    try {
        auto bank = [this](const char* f) { return ADOQuery_SELECT->fieldByName(QLatin1String(f)).asString(); };
        auto copy = [](ado::DataSet* target, const QList<std::pair<const char*, QString>>& values) {
            // A row already being edited or inserted is left in that state; only a browsed one has
            // to be switched to editing before its fields can be set.
            if (target->state() == ado::DataSetState::Browse)
                target->edit();
            for (const auto& [field, value] : values)
                target->fieldByName(QLatin1String(field)).setValue(value);
        };
        // Own requisites win over RequisitesKind when both are set. With no target given at all,
        // nothing is copied and the window simply closes.
        if (OwnRequisites) {
            QDialog* requis = WindowGlobal(QStringLiteral("Tfrm_Requis"));
            auto* target = requis ? requis->findChild<ado::DataSet*>(QStringLiteral("ADOQuery_SELECT")) : nullptr;
            // Caught below like any other failure: the message is shown and the list stays open
            // for another try.
            if (!target)
                throw TWindowError(QStringLiteral("Окно реквизитов Вашего предприятия не открыто."));
            copy(target, {{"BANK_NAME", bank("NAME_BANK")}, {"KS", bank("KOR_S")}, {"BIK", bank("BIK")}});
        } else if (RequisitesKind == 1 && RequisitesQuery) {
            copy(RequisitesQuery, {{"BANK_NAME", bank("NAME_BANK")}, {"ADRES_BANK", bank("ADDRESS")},
                                   {"GOROD_BANKA", bank("CITY_BANK")}, {"KS", bank("KOR_S")}, {"BIK", bank("BIK")}});
        } else if (RequisitesKind == 2 && RequisitesQuery) {
            // The private person's row takes the same five values as the legal one, under
            // different field names: BIK goes to BIK_BANK, for example.
            copy(RequisitesQuery, {{"BANK_NAME_REQUIS_FIZ", bank("NAME_BANK")}, {"ADRES_BANK_FIZ", bank("ADDRESS")},
                                   {"GOROD_BANKA_FIZ", bank("CITY_BANK")}, {"KS_REQUIS_FIZ", bank("KOR_S")},
                                   {"BIK_BANK", bank("BIK")}});
        }
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    close();
}

void Tfrm_ListBank::OnDoubleClick()
{
    if (ChoiceEnabled())
        ChooseClick();
}

void Tfrm_ListBank::OnEnterOnRow()
{
    if (ChoiceEnabled())
        ChooseClick();
}
