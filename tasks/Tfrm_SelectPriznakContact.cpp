#include "Tfrm_SelectPriznakContact.h"
#include "grid/Column.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QAbstractButton>
#include <QAction>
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
    return s;
}

Tfrm_SelectPriznakContact::Tfrm_SelectPriznakContact(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectPriznakContact>())
{
    ui->setupUi(this);
    BindControls();
    grid::TableView* view = cxGrid1DBTableView1;
    connect(view, &grid::TableView::focusedRecordChanged, this, [this] { FocusedRowChanged(); });
    view->OnEditing = [this](grid::TableView* v, grid::Column*, bool& allow) {
        if (!m_editAllowed || RecordState(v->focusedRecord()) == 1 || RecordState(v->focusedRecord()) == 2)
            allow = false;
    };
    view->OnCustomDrawCell = [this](grid::TableView*, grid::TableView::CellDraw& cell) {
        if (!cell.focused && RecordState(cell.record) == 1)
            cell.background = QColor(255, 210, 210);
    };
}

Tfrm_SelectPriznakContact::~Tfrm_SelectPriznakContact()
{
    if (frm_SelectPriznakContact == this)
        frm_SelectPriznakContact = nullptr;
}

int Tfrm_SelectPriznakContact::RecordState(int Record) const
{
    grid::Column* key = cxGrid1DBTableView1->columnByFieldName(Shape().KeyField);
    if (Record < 0 || !key)
        return 0;
    return cxGrid1DBTableView1->value(Record, key).toInt();
}

bool Tfrm_SelectPriznakContact::FocusedRowBuiltIn() const
{
    const int state = RecordState(cxGrid1DBTableView1->focusedRecord());
    return state == 1 || state == 2;
}

void Tfrm_SelectPriznakContact::AfterOpen()
{
    FocusedRowChanged();
}

void Tfrm_SelectPriznakContact::ApplyGate(bool Allowed)
{
    TReferenceListWindow::ApplyGate(Allowed);
    FocusedRowChanged();
}

void Tfrm_SelectPriznakContact::FocusedRowChanged()
{
    if (!dxBarButton3)
        return;
    const bool enabled = m_editAllowed && !FocusedRowBuiltIn();
    dxBarButton3->setEnabled(enabled);
    if (auto* a = dxBarButton3->property("menuAction").value<QObject*>())
        static_cast<QAction*>(a)->setEnabled(enabled);
}
