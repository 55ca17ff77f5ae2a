/*
 * Maintains the table VID_COMPANY and lets the user pick one row of it. ReturnChoice splits the
 * two uses: at 1 ApplyGate turns the window into a pure chooser and ChooseClick stores the id
 * here, otherwise the id goes to the main window. Around the base window's editing, BeforeDelete
 * can refuse a deletion, ReportDeleteFailure words a failed one, and AfterRowPosted rereads the
 * table after a saved row.
 */
#include "Tfrm_SelectTipCompany.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include "ui_Tfrm_SelectTipCompany.h"

Tfrm_SelectTipCompany* frm_SelectTipCompany = nullptr;

TReferenceListShape Tfrm_SelectTipCompany::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список типов контрагентов");
    s.SelectSql = QStringLiteral("SELECT * FROM VID_COMPANY");
    s.UpdateTable = QStringLiteral("VID_COMPANY");
    s.KeyField = QStringLiteral("ID_VID_COMPANY");
    s.NameField = QStringLiteral("DISCRIPTION");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 100},
                 {QStringLiteral("ID_CH_VID"), QStringLiteral("Авто-маркер"), 90, 10, true, false,
                  int(grid::EditorKind::CheckBox)}};
    s.ChoiceButton = QStringLiteral("ToolButtonSelect");
    s.DoubleClick = TReferenceListShape::Gesture::WhileChoiceEnabled;
    s.IncrementalSearch = false;
    s.GroupByBox = true;
    s.EmptyText = QStringLiteral("<Нет типов в списке>");
    return s;
}

Tfrm_SelectTipCompany::Tfrm_SelectTipCompany(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectTipCompany>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_SelectTipCompany::~Tfrm_SelectTipCompany()
{
    if (frm_SelectTipCompany == this)
        frm_SelectTipCompany = nullptr;
}

void Tfrm_SelectTipCompany::ApplyGate(bool Allowed)
{
    // The base runs first, so that with ReturnChoice 1 the settings below have the last word
    // whatever Allowed was.
    TReferenceListWindow::ApplyGate(Allowed);
    if (ReturnChoice == 1) {
        if (ChoiceButton)
            ChoiceButton->setText(QStringLiteral("Выбрать"));
        cxGrid1DBTableView1->setEditing(false);
        if (ToolBarPanel)
            ToolBarPanel->hide();
    }
}

bool Tfrm_SelectTipCompany::BeforeDelete()
{
    // Returning false refuses the deletion before the database is asked.
    if (ADOQuery_SELECT->fieldByName(QStringLiteral("ID_VID_COMPANY")).asInteger() == 1) {
        DataModule1->ShowPlainMessage(QStringLiteral("Тип с кодом №1 является константным и не подлежит удалению "));
        return false;
    }
    return true;
}

// a type still given to a counterparty is refused by the database as a broken
// reference; any other failure (a lost connection among them) says its own error
void Tfrm_SelectTipCompany::ReportDeleteFailure(const QString& Message, const QString& SqlState)
{
    // 23503 is PostgreSQL's SQLSTATE for a foreign key violation.
    if (SqlState == QLatin1String("23503"))
        DataModule1->ShowPlainMessage(QStringLiteral("Запись не удалена имеются активные связи"));
    else
        TReferenceListWindow::ReportDeleteFailure(Message, SqlState);
}

void Tfrm_SelectTipCompany::AfterRowPosted()
{
    // the row as the table now holds it
    if (m_rereading)
        return;
    // The flag makes a nested call return at once, should the reread below lead back here.
    m_rereading = true;
    try {
        // The key is read before requery(), which replaces the rows; locate() then returns to the
        // same record.
        const QVariant key = ADOQuery_SELECT->fieldByName(QStringLiteral("ID_VID_COMPANY")).value();
        ADOQuery_SELECT->requery();
        ADOQuery_SELECT->locate(QStringLiteral("ID_VID_COMPANY"), key);
    } catch (...) {
        // Without this reset, one failed reread would stop every later one.
        m_rereading = false;
        throw;
    }
    m_rereading = false;
}

void Tfrm_SelectTipCompany::ChooseClick()
{
    const bool hasRow = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty();
    const int id = hasRow ? ADOQuery_SELECT->fieldByName(QStringLiteral("ID_VID_COMPANY")).asInteger() : 0;
    if (ReturnChoice == 1) {
        // With no row to choose the window stays open and SelectedTypeId keeps its value.
        if (!hasRow)
            return;
        SelectedTypeId = id;
    } else if (hasRow && MainWindowLink) {
        // Without a row ChosenCompanyTypeId is left alone, but the window still closes with result
        // 1.
        MainWindowLink->ChosenCompanyTypeId = id;
    }
    done(1);
}
