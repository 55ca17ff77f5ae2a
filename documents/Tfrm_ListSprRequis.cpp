/*
 * Shows the list of own requisites, opens the card of the chosen one and keeps the mark that makes
 * one the default. The list's shape is handed to the base window, which calls back into the row
 * hooks here for new rows, checks and gestures. The button, the name cell's button, a double click
 * and Enter lead to the same card call. Clicks on the mark column take a separate path with a
 * question and its own storing rule. Closing passes through a check that refuses while sets exist
 * but none is the default.
 */
#include "Tfrm_ListSprRequis.h"
#include "ErrorText.h"
#include "OwnRequisites.h"
#include "ReferenceListMenus.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListSprRequis.h"
#include <QAction>
#include <QMenu>
#include <QPushButton>

Tfrm_ListSprRequis* frm_ListSprRequis = nullptr;

namespace {
const QString Key = QStringLiteral("ID_REQUIS");
const QString Mark = QStringLiteral("USE_DEFAULT");
bool IsMarkColumn(const grid::Column* Column)
{
    return Column && Column->fieldName().compare(Mark, Qt::CaseInsensitive) == 0;
}
} // namespace

TReferenceListShape Tfrm_ListSprRequis::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список реквизитов");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_REQUIS ORDER BY ID_REQUIS");
    s.UpdateTable = QStringLiteral("LIST_SPR_REQUIS");
    s.KeyField = Key;
    s.NameField = QStringLiteral("KR_NAME");
    const int check = int(grid::EditorKind::CheckBox);
    s.Columns = {{s.NameField, QStringLiteral("Краткое наименование"), 260, 0, true, false, int(grid::EditorKind::ButtonEdit)},
                 {QStringLiteral("BANK_NAME"), QStringLiteral("Банк"), 180, 0, true, true},
                 {QStringLiteral("DIR_NAME"), QStringLiteral("Директор"), 160},
                 {QStringLiteral("NDS_DIRECTION"), QStringLiteral("НДС начислять"), 105, 0, true, false, check},
                 {Mark, QStringLiteral("По умолч."), 70, 0, true, false, check}};
    s.Search = false;
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет реквизитов в списке>");
    s.FooterFormat = QStringLiteral("Всего в списке: %1");
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.SaveFailureMessage = false;
    s.DeleteFailureErrorBox = true;
    s.HeaderFilters = false;
    return s;
}

Tfrm_ListSprRequis::Tfrm_ListSprRequis(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListSprRequis>())
{
    ui->setupUi(this);
    BindControls();
    dxBarButtonDetails = ui->dxBarButtonDetails;
    connect(dxBarButtonDetails, &QAbstractButton::clicked, this, [this] { DetailsClick(); });
    connect(ui->ButtonClose, &QPushButton::clicked, this, [this] { close(); });
    // the pop-up menu: "Подробней", "Добавить", "Сохранить", "Удалить", "Обновить"
    documents::OrderPopupMenu(this, {dxBarButtonDetails, dxBarButton1, BarButton_save, dxBarButton3, dxBarButton4});

    grid::TableView* view = cxGrid1DBTableView1;
    grid::Column* name = view->columnByFieldName(QStringLiteral("KR_NAME"));
    // This is a copy of the column's editor settings, so the changes take effect only when they
    // are handed back with setEditor.
    grid::EditorProperties opener = name->editor();
    opener.alwaysShowButton = true;
    opener.onButtonClick = [this](QObject*, int) {
        // The call is queued so that it runs after the grid has finished with the click. The card
        // may re-read the list, which should not happen in the middle of the grid's own handling.
        QMetaObject::invokeMethod(this, [this] { DetailsClick(); }, Qt::QueuedConnection);
    };
    name->setEditor(opener);
    grid::Column* mark = view->columnByFieldName(Mark);
    mark->setSizingAllowed(false);
    view->OnCustomDrawCell = [](grid::TableView*, grid::TableView::CellDraw& cell) {
        if (IsMarkColumn(cell.column) && !cell.focused)
            cell.background = QColor(0xFF, 0xF5, 0xCC);
    };
    // the mark is stored by its own rule, never by the grid
    view->OnEditing = [this](grid::TableView*, grid::Column* column, bool& allow) {
        if (!IsMarkColumn(column))
            return;
        // Refusing the edit keeps the grid from changing the field itself; the click merely starts
        // DefaultMarkClicked once this handler has returned.
        allow = false;
        QMetaObject::invokeMethod(this, [this] { DefaultMarkClicked(); }, Qt::QueuedConnection);
    };
    view->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        // A double click on the mark opens no card from here, since clicks in that column are
        // meant for the mark.
        if (IsMarkColumn(column))
            return;
        handled = true;
        QMetaObject::invokeMethod(this, [this] { DetailsClick(); }, Qt::QueuedConnection);
    };
}

Tfrm_ListSprRequis::~Tfrm_ListSprRequis()
{
    // The global is cleared only if it points to this window, so destroying one instance does not
    // drop the pointer to another.
    if (frm_ListSprRequis == this)
        frm_ListSprRequis = nullptr;
}

void Tfrm_ListSprRequis::ApplyGate(bool Allowed)
{
    TReferenceListWindow::ApplyGate(Allowed);
    documents::EnableListCommand(dxBarButtonDetails, Allowed);
}

void Tfrm_ListSprRequis::OnNewRow(ado::DataSet& Row)
{
    Row.fieldByName(QStringLiteral("KR_NAME")).setValue(QStringLiteral("..."));
}

void Tfrm_ListSprRequis::CheckRow(ado::DataSet& Row)
{
    // An empty text means the row is accepted. Otherwise the exception carries the text that
    // explains what is wrong.
    const QString wrong = documents::OwnRequisitesInputError(Row);
    if (!wrong.isEmpty())
        throw ado::Error(wrong);
}

void Tfrm_ListSprRequis::OnDoubleClick() { DetailsClick(); }
void Tfrm_ListSprRequis::OnEnterOnRow() { DetailsClick(); }

void Tfrm_ListSprRequis::DetailsClick()
{
    if (!m_editAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // a pending edit is written first, so that the card's re-reading does not drop it
    if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
        return;
    // The key is read after the save, so it belongs to the row as stored.
    const int key = ADOQuery_SELECT->fieldByName(Key).asInteger();
    try {
        TModalWindow card(QStringLiteral("Tfrm_Requis"), true);
        card.SetObject("ListQuery", ADOQuery_SELECT).Set("RequisId", key);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_ListSprRequis::DefaultMarkClicked()
{
    if (!m_editAllowed || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    const int key = ADOQuery_SELECT->fieldByName(Key).asInteger();
    const QString stored = ADOQuery_SELECT->fieldByName(Mark).asString();
    // An empty mark counts as not set, just like "False" in any letter case; any other text means
    // the click removes the mark. Only setting it asks for confirmation.
    const bool marking = stored.isEmpty() || stored.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0;
    if (marking && !DataModule1->AskYesNo(documents::OwnDefaultQuestion))
        return;   // the mark stays as it was; nothing is written
    if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
        return;
    try {
        if (marking) {
            documents::SetOwnRequisitesDefault(key);
            // The default is stored outside this data set, so the list is read again to show it,
            // and the cursor returns to the same key.
            DataModule1->ReopenAndLocate(key, ADOQuery_SELECT, Key);
        } else {
            ADOQuery_SELECT->edit();
            ADOQuery_SELECT->fieldByName(Mark).setValue(QStringLiteral("False"));
            ADOQuery_SELECT->post();
        }
    } catch (const std::exception& e) {
        // If the post fails, the row would stay in edit mode with the unsaved mark; cancelling
        // restores it before the message appears.
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse)
            ADOQuery_SELECT->cancel();
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_ListSprRequis::done(int result)
{
    // no default set: the list stays open until one is marked; with no set at all there is
    // nothing to mark, and the list may close
    int defaults = 1;
    try {
        defaults = documents::OwnRequisitesDefaultCount();
        if (defaults == 0 && documents::OwnRequisitesCount() == 0)
            defaults = 1;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    if (defaults == 0) {
        DataModule1->ShowInfoMessage(documents::NoOwnDefaultText);
        // Returning without calling the base leaves the window open.
        return;
    }
    TReferenceListWindow::done(result);
}
