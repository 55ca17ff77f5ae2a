/*
 * Hands the base list window a description of the PRIZNAK_CONTACT table, then adds two hooks to
 * its grid view. ListShape is evaluated before the base constructor runs; setupUi and BindControls
 * follow, and the hooks go on last. The destructor clears the global pointer only if it still
 * refers to this window, so a newer one stays reachable.
 */
#include "Tfrm_SelectPriznakContact.h"
#include "grid/Column.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectPriznakContact.h"

Tfrm_SelectPriznakContact* frm_SelectPriznakContact = nullptr;

TReferenceListShape Tfrm_SelectPriznakContact::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список статусов задач");
    s.SelectSql = QStringLiteral("SELECT * FROM PRIZNAK_CONTACT");
    s.UpdateTable = QStringLiteral("PRIZNAK_CONTACT");
    s.KeyField = QStringLiteral("ID_PRIZNAK_CONTACT");
    s.NameField = QStringLiteral("DISCRIPTION_PRIZNAK_CONTACT");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 300, 0},
                 {QStringLiteral("IS_FINAL"), QStringLiteral("Финальный"), 90, 0, true, false,
                  int(grid::EditorKind::CheckBox)}};
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет признаков контактов в списке>");
    s.DeleteFailureErrorBox = true;
    s.BuiltInKeys = {1, 2};
    return s;
}

Tfrm_SelectPriznakContact::Tfrm_SelectPriznakContact(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectPriznakContact>())
{
    ui->setupUi(this);
    BindControls();
    grid::TableView* view = cxGrid1DBTableView1;
    // The hook can only take permission away, never grant it. With m_editAllowed true, a focused
    // row with key 2 is still refused because BuiltInKeys holds it, while key 3 leaves allow as it
    // came.
    view->OnEditing = [this](grid::TableView* v, grid::Column*, bool& allow) {
        if (!m_editAllowed || Shape().BuiltInKeys.contains(RecordKey(v->focusedRecord())))
            allow = false;
    };
    view->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& cell) {
        // The focused cell is left out so that its focus colour is not painted over.
        if (!cell.focused && RecordKey(cell.record) == 1)
            cell.background = QColor(255, 210, 210);
    };
}

Tfrm_SelectPriznakContact::~Tfrm_SelectPriznakContact()
{
    if (frm_SelectPriznakContact == this)
        frm_SelectPriznakContact = nullptr;
}
