/*
 * Maintains the list of project templates on the shared reference list window and adds opening,
 * copying and a guarded delete. Adding a template or double-clicking one leads to DetailsClick(),
 * which stores a pending edit, runs the editor modally and then refreshes the list. Ticking the
 * strict-order column passes through a question before it is stored. All of these work on the
 * current row of ADOQuery_SELECT, so that row must be the intended one when a command starts.
 */
#include "Tfrm_SelectTipProject.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectTipProject.h"
#include <QAbstractButton>
#include <QAction>
#include <QMenu>

Tfrm_SelectTipProject* frm_SelectTipProject = nullptr;

namespace {

const QString StrictOrderQuestion = QStringLiteral(
    "Установка отметки означает, что [этапы выполнения] проекта должны выполняться строго по указанному порядку. "
    "Порядок выполнения проекта указан в таблице этапов, поле [№ П.П.]. Установить данную отметку ?");

} // namespace

TReferenceListShape Tfrm_SelectTipProject::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Шаблоны процессов");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_PROJECT");
    s.UpdateTable = QStringLiteral("LIST_SPR_PROJECT");
    s.KeyField = QStringLiteral("ID_LIST_SPR_PROJECT");
    s.NameField = QStringLiteral("NAME_PROJECT");
    s.Columns = {{s.NameField, QStringLiteral("Наименование вида заказа"), 360, 0},
                 {QStringLiteral("USE_N_PP"), QStringLiteral("Учесть № П.П. "), 110, 10, true, false,
                  int(grid::EditorKind::CheckBox)}};
    s.Search = false;
    s.ChoicePanel = false;
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.FooterFormat = QStringLiteral("Всего в списке: %1");
    s.EmptyText = QStringLiteral("<Нет шаблонов в списке>");
    return s;
}

Tfrm_SelectTipProject::Tfrm_SelectTipProject(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectTipProject>())
{
    ui->setupUi(this);
    BindControls();
    ADOQueryCheckRemove = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQueryCheckRemove->setObjectName(QStringLiteral("ADOQueryCheckRemove"));
    // Only existence matters, so one row is enough: a template used by 40 projects still returns a
    // single record.
    ADOQueryCheckRemove->setSql(QStringLiteral(
        "SELECT ID_LIST_PROJECT_COMPANY FROM LIST_PROJECT_COMPANY WHERE ID_LIST_SPR_PROJECT = :ID_LIST_SPR_PROJECT "
        "LIMIT 1"));
    ADOQueryCheckRemove->setReadOnly(true);
    ADOStoredProc_copy = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc_copy->setObjectName(QStringLiteral("ADOStoredProc_copy"));
    ADOStoredProc_copy->setProcedureName(QStringLiteral("PR_CREATE_COPY_PROJECT"));

    dxBarButtonDetails = ui->dxBarButtonDetails;
    dxBarButtonCopy = ui->dxBarButtonCopy;
    connect(dxBarButtonDetails, &QAbstractButton::clicked, this, [this] { DetailsClick(); });
    connect(dxBarButtonCopy, &QAbstractButton::clicked, this, [this] { CopyClick(); });
    // a template added is opened in the editor at once
    if (dxBarButton1) {
        // The null slot matches every connection from this signal to this window, including
        // lambdas that have it as context. It must run before the connect below, or it would
        // remove that one too.
        disconnect(dxBarButton1, SIGNAL(clicked(bool)), this, nullptr);
        connect(dxBarButton1, &QAbstractButton::clicked, this, [this] { AddAndOpenClick(); });
    }
    // the context menu holds the bar's commands too
    if (PopupMenu1) {
        // Makes a menu twin for a bar button and inserts it before the twin of another button.
        // Triggering it clicks the button, so both share one handler, and a disabled button
        // ignores the click. The action is kept in the menuAction property, where ApplyGate()
        // finds it; if the other button has no action, the new one goes to the end.
        auto item = [this](QAbstractButton* b, QAbstractButton* before) {
            auto* a = new QAction(b->text(), PopupMenu1);
            a->setObjectName(b->objectName() + QStringLiteral("Menu"));
            connect(a, &QAction::triggered, b, &QAbstractButton::click);
            PopupMenu1->insertAction(qobject_cast<QAction*>(before->property("menuAction").value<QObject*>()), a);
            b->setProperty("menuAction", QVariant::fromValue<QObject*>(a));
        };
        item(dxBarButtonDetails, BarButton_save);
        item(dxBarButtonCopy, dxBarButton4);
    }
    cxGrid1DBTableView1->setFilterRow(true);
    cxGrid1DBTableView1->setFilterRowHint(QStringLiteral("Нажмите, чтобы задать поиск"));
    // Called before an edited cell is posted; post tells the grid whether to go on. Columns other
    // than USE_N_PP leave it untouched.
    cxGrid1DBTableView1->OnEditValuePosting = [this](grid::TableView*, grid::Column* column, bool& post) {
        if (column && column->fieldName().compare(QStringLiteral("USE_N_PP"), Qt::CaseInsensitive) == 0)
            StrictOrderPosting(post);
    };
}

Tfrm_SelectTipProject::~Tfrm_SelectTipProject()
{
    if (frm_SelectTipProject == this)
        frm_SelectTipProject = nullptr;
}

// The buttons are null until the constructor assigns them, and a menu action exists only when
// there is a popup menu, so both are tested. Button and action are switched together to keep the
// menu in step with the bar.
void Tfrm_SelectTipProject::ApplyGate(bool UseSpr)
{
    TReferenceListWindow::ApplyGate(UseSpr);
    for (QAbstractButton* b : {dxBarButtonDetails, dxBarButtonCopy}) {
        if (!b)
            continue;
        b->setEnabled(UseSpr);
        if (auto* a = b->property("menuAction").value<QObject*>())
            static_cast<QAction*>(a)->setEnabled(UseSpr);
    }
}

// A new template starts without strict order, so adding one does not raise the question.
void Tfrm_SelectTipProject::OnNewRow(ado::DataSet& Data)
{
    Data.fieldByName(QStringLiteral("USE_N_PP")).setValue(QStringLiteral("False"));
}

void Tfrm_SelectTipProject::StrictOrderPosting(bool& post)
{
    // the box was ticked when its new value is the mark: the user asks for a strict order
    if (!grid::isChecked(ADOQuery_SELECT->fieldByName(QStringLiteral("USE_N_PP")).value()))
        return;   // clearing it posts at once
    // The grid's own post is held back because the answer decides: yes posts the row here, no
    // cancels its pending edit, which takes the tick back.
    post = false;
    if (DataModule1->AskYesNo(StrictOrderQuestion))
        ADOQuery_SELECT->post();
    else
        ADOQuery_SELECT->cancel();
}

// Returning false keeps the row. The use check asks the database each time, so it also sees
// projects made since the list was opened.
bool Tfrm_SelectTipProject::BeforeDelete()
{
    if (ADOQuery_SELECT->state() == ado::DataSetState::Insert)
        return true;   // a row never stored is used by nothing
    bool used = false;
    try {
        // A query left open by a check that failed halfway is closed before the parameter changes.
        ADOQueryCheckRemove->close();
        ADOQueryCheckRemove->paramByName(QStringLiteral("ID_LIST_SPR_PROJECT"))
            .setValue(ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_SPR_PROJECT")).value());
        ADOQueryCheckRemove->open();
        used = !ADOQueryCheckRemove->isEmpty();
        ADOQueryCheckRemove->close();
    } catch (const std::exception& e) {
        // a template whose use cannot be checked is kept
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return false;
    }
    if (used) {
        DataModule1->ShowInfoMessage(QStringLiteral("Невозможно удалить шаблон, так как имеются связанные с ним "
                                                    "проекты. Удалите проекты и попробуйте еще раз."));
        return false;
    }
    return true;
}

// The shape enables the gesture for everyone, so the right to edit is tested here.
void Tfrm_SelectTipProject::OnDoubleClick()
{
    if (EditAllowed())
        DetailsClick();
}

void Tfrm_SelectTipProject::AddAndOpenClick()
{
    // The count shows whether AddClick() really added a row: 5 before and 6 after opens the
    // editor, 5 and 5 does not. A closed query gives -1, which rules the editor out. The Browse
    // test also holds it back while the row is still being edited.
    const int before = ADOQuery_SELECT->active() ? ADOQuery_SELECT->recordCount() : -1;
    AddClick();
    // the row written (strict order off, no name yet) goes to the editor
    if (before >= 0 && ADOQuery_SELECT->active() && ADOQuery_SELECT->recordCount() > before
        && ADOQuery_SELECT->state() == ado::DataSetState::Browse)
        DetailsClick();
}

void Tfrm_SelectTipProject::DetailsClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // an edit typed in the grid is stored first
    if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
        return;
    // The editor receives only the key, not the dataset, hence the refresh after it closes. That
    // refresh also runs when opening the editor failed.
    const int templateId = ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_SPR_PROJECT")).asInteger();
    try {
        TModalWindow editor(QStringLiteral("Tfrm_ProjectTemplate"), true);
        editor.Set("TemplateId", templateId);
        editor.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
    // a name changed in the editor shows
    RefreshKeepPosition(cxGrid1DBTableView1, ADOQuery_SELECT, QStringLiteral("ID_LIST_SPR_PROJECT"));
}

void Tfrm_SelectTipProject::CopyClick()
{
    if (!ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Хотите сделать копию шаблона данного проекта ?")))
        return;
    try {
        ADOStoredProc_copy->paramByName(QStringLiteral("ID_LIST_SPR_PROJECT"))
            .setValue(ADOQuery_SELECT->fieldByName(QStringLiteral("ID_LIST_SPR_PROJECT")).value());
        ADOStoredProc_copy->execProc();
        // The procedure makes the copy in the database, so the list has to be read again to show
        // it. If the call throws, these steps are skipped and the open list stays as it was.
        ADOQuery_SELECT->close();
        ADOQuery_SELECT->open();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral(" Запись не добавлена описание ошибки -  ") + ExceptionText(e));
    }
}
