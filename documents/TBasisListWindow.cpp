/*
 * Builds a list window for signatory bases in two variants, chosen by one flag that selects the
 * table, its key and the lines of the detail card. BasisShape describes the list before the window
 * exists, and the constructor hands that shape to the base class. BindBasisControls then adds the
 * menu and a vertical grid on the same data source as the list, so the card follows the focused
 * row. Edits in the card are saved through the list's own SaveClick.
 */
#include "TBasisListWindow.h"
#include "CardDialogSupport.h"
#include "ReferenceListMenus.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include <QAbstractButton>
#include <QHeaderView>
#include <QLayout>
#include <QTreeView>

namespace {
struct DetailLine {
    const char* Field;
    const char* Caption;
    bool Date = false;
};
// These lines appear in both variants; the firm's own bases add the passport lines after them,
// which makes 13 rows instead of 9.
const DetailLine SignerLines[] = {
    {"DIR_NAME", "Ф.И.О."},
    {"DIR_NAME_1", "Ф.И.О. [Падеж][Родительный]"},
    {"DIR_NAME_2", "Ф.И.О. [Падеж][Дательный]"},
    {"DIR_NAME_3", "Фамилия [И].[О]."},
    {"DIR_STATUS", "Должность"},
    {"DIR_STATUS_1", "Должность [Падеж][Родительный]"},
    {"DIR_STATUS_2", "Должность [Падеж][Дательный]"},
    {"DEYSTV", "Окончания дествущ[ий][ая]"},
    {"DEYSTV1", "Окончания дествущ[его][ая]"},
};
const DetailLine PassportLines[] = {
    {"PASS_SERIAL", "Серия паспорта"},
    {"PASS_NUMBER", "Номер паспорта"},
    {"PASS_ISSUED_BY", "Кем выдан паспорта"},
    {"PASS_DATE_OF_ISSUE", "Дата выдачи паспорта", true},
};
} // namespace

TReferenceListShape TBasisListWindow::BasisShape(bool Own)
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список документов на основании");
    if (Own) {
        s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_OSNOV_DOC ORDER BY ID_LIST_SPR_OSNOV_DOC");
        s.UpdateTable = QStringLiteral("LIST_SPR_OSNOV_DOC");
        s.KeyField = QStringLiteral("ID_LIST_SPR_OSNOV_DOC");
    } else {
        // The ID_COMPANY parameter gets no value here; it has to be set before the query is
        // opened.
        s.SelectSql = QStringLiteral("SELECT * FROM LIST_SPR_OSNOV_DOC_COMPANY WHERE ID_COMPANY = :ID_COMPANY "
                                     "ORDER BY ID_LIST_SPR_OSNOV_DOC_COMPANY");
        s.UpdateTable = QStringLiteral("LIST_SPR_OSNOV_DOC_COMPANY");
        s.KeyField = QStringLiteral("ID_LIST_SPR_OSNOV_DOC_COMPANY");
    }
    s.NameField = QStringLiteral("LIST_OSNOV");
    s.Gated = Own;
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 400}};
    s.FindHint = Own ? QStringLiteral("<ключевое слово для поиска>") : QStringLiteral("<Ключевое слово для поиска>");
    s.ChoicePanel = false;
    s.EmptyText = QStringLiteral("<Нет документов в списке>");
    s.FooterFormat = QStringLiteral("Всего в списке: %1");
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.DoubleClick = Own ? TReferenceListShape::Gesture::Always : TReferenceListShape::Gesture::None;
    s.SaveFailureMessage = Own;
    s.DeleteFailureErrorBox = true;
    s.HeaderFilters = false;
    return s;
}

TBasisListWindow::TBasisListWindow(TReferenceListShape Shape, bool Own, QWidget* Owner)
    : TReferenceListWindow(std::move(Shape), Owner), m_own(Own)
{
}

TBasisListWindow::~TBasisListWindow() = default;

void TBasisListWindow::BindBasisControls()
{
    BindControls();
    // the pop-up menu: "Добавить", "Сохранить", "Удалить", "Обновить"
    documents::OrderPopupMenu(this, {dxBarButton1, BarButton_save, dxBarButton3, dxBarButton4});

    QWidget* place = findChild<QWidget*>(QStringLiteral("PanelDetail"));
    cxGridDetail = new grid::VerticalGrid(place ? place : this);
    cxGridDetail->setObjectName(QStringLiteral("cxGridDetail"));
    if (place && place->layout())
        place->layout()->addWidget(cxGridDetail);
    auto add = [this](const DetailLine& line) {
        const QString field = QLatin1String(line.Field);
        grid::VerticalGridRow* row = cxGridDetail->addEditorRow(nullptr, QStringLiteral("cxGridDetailRow_") + field);
        row->setFieldName(field);
        // Captions hold Cyrillic text in UTF-8 and need fromUtf8, while the field names are plain
        // ASCII and can go through QLatin1String.
        row->setCaption(QString::fromUtf8(line.Caption));
        if (line.Date) {
            grid::EditorProperties editor;
            editor.kind = grid::EditorKind::Date;
            editor.displayFormat = QStringLiteral("dd.MM.yyyy");
            row->setEditor(editor);
        }
    };
    for (const DetailLine& line : SignerLines)
        add(line);
    if (m_own)
        for (const DetailLine& line : PassportLines)
            add(line);
    cxGridDetail->setDataSource(DataSource1);
    cxGridDetail->treeWidget()->header()->resizeSection(0, 240);
    // Enter in a line's editor stores the row, as in the list
    RunOnCardViewEnter(cxGridDetail, this, [this] {
        if (QWidget* editor = cxGridDetail->activeEditor())
            editor->clearFocus();   // the open editor writes its value
        // Tested after the focus is cleared, because a value still held by the editor would leave
        // the row in Browse, and Enter would then save nothing.
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse)
            SaveClick();
    });
}

void TBasisListWindow::ApplyGate(bool Allowed)
{
    // The gate covers the detail card as well as the list, since both edit the same row.
    // cxGridDetail is created in BindBasisControls, so that must have run before the gate is
    // applied.
    TReferenceListWindow::ApplyGate(Allowed);
    cxGridDetail->setEditing(Allowed);
}
