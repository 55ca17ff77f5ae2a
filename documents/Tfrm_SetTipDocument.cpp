/*
 * Narrows a general reference-list window down to a chooser of active document types. ListShape
 * describes the query, columns and gestures, and the base class receives that description in its
 * constructor. When the user chooses a row, WriteChoice copies its key and name into the document
 * card, which is reached only through the global frm_InsertDoc.
 */
#include "Tfrm_SetTipDocument.h"
#include "Tfrm_InsertDoc.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SetTipDocument.h"

Tfrm_SetTipDocument* frm_SetTipDocument = nullptr;

// Static because the result is an argument of the base constructor, when no member of this class
// exists yet.
TReferenceListShape Tfrm_SetTipDocument::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список типов документов");
    s.SelectSql = QStringLiteral("SELECT * FROM TIP_DOCUMENTS WHERE ENABLED_DOC = 'True' ORDER BY ID_TIP_DOCUMENT");
    s.KeyField = QStringLiteral("ID_TIP_DOCUMENT");
    s.NameField = QStringLiteral("TIP_DOCUMENT");
    const int check = int(grid::EditorKind::CheckBox);
    // The first column takes its field from s.NameField, so that has to be assigned above.
    // WriteChoice finds the name by the same field.
    s.Columns = {{s.NameField, QStringLiteral("Наименование шаблона документа"), 320, 0, true, true},
                 {QStringLiteral("use_word"), QStringLiteral("MS Word"), 70, 0, true, true, check},
                 {QStringLiteral("use_fast"), QStringLiteral("FastReport"), 70, 0, true, true, check},
                 {QStringLiteral("DIR_DOC"), QStringLiteral("Путь к шаблону"), 200, 0, false, true}};
    s.Gated = false;
    s.FindHint = QStringLiteral("<ключевое слово для поиска>");
    s.ChoiceButton = QStringLiteral("ButtonSelect");
    s.EmptyText = QStringLiteral("<Нет данных в списке>");
    s.ContextMenu = false;
    s.FooterCount = false;
    s.SaveButton = false;
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    return s;
}

Tfrm_SetTipDocument::Tfrm_SetTipDocument(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SetTipDocument>())
{
    // The widgets exist only after setupUi, so BindControls has to come later.
    ui->setupUi(this);
    ADOQuery_SELECT->setReadOnly(true);
    BindControls();
}

Tfrm_SetTipDocument::~Tfrm_SetTipDocument()
{
    // Cleared only when it still points here, so deleting an older window leaves a newer one's
    // pointer alone.
    if (frm_SetTipDocument == this)
        frm_SetTipDocument = nullptr;
}

void Tfrm_SetTipDocument::ApplyGate(bool)
{
    // a list to choose from only
    TReferenceListWindow::ApplyGate(false);
}

void Tfrm_SetTipDocument::WriteChoice()
{
    // a list the search emptied offers no row either: the card keeps its type
    grid::TableView* view = cxGrid1DBTableView1;
    // Records and visible rows are numbered separately. If record 7 is focused but the search hid
    // it, rowOfRecord is negative and the record of row 0 is taken instead; with no rows left, -1
    // ends the method.
    int record = view->focusedRecord();
    // the row the user sees focused, also when the search hid the dataset's current one
    if (view->rowOfRecord(record) < 0)
        record = view->rowCount() > 0 ? view->recordOfRow(0) : -1;
    if (record < 0 || !frm_InsertDoc)
        return;
    frm_InsertDoc->DocTypeId = RecordKey(record);
    if (frm_InsertDoc->TypeEditor)
        frm_InsertDoc->TypeEditor->setText(
            view->value(record, view->columnByFieldName(Shape().NameField)).toString());
}
