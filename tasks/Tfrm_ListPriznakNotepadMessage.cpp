/*
 * Sets up the window that maintains the message statuses. ListShape describes the table, its
 * columns and its texts to the base class, while the constructor adds a visible key column and a
 * delete command of its own. Deletion is split in two: BeforeDelete refuses the built-in keys, and
 * DeleteRow runs the command for the current row and reloads the list.
 */
#include "Tfrm_ListPriznakNotepadMessage.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListPriznakNotepadMessage.h"

Tfrm_ListPriznakNotepadMessage* frm_ListPriznakNotepadMessage = nullptr;

TReferenceListShape Tfrm_ListPriznakNotepadMessage::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Статусы сообщений");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_PRIZNAK_NOTEPAD_MESSAGE");
    s.UpdateTable = QStringLiteral("LIST_PRIZNAK_NOTEPAD_MESSAGE");
    s.KeyField = QStringLiteral("ID_PRIZNAK_NOTEPAD_MESSAGE");
    s.NameField = QStringLiteral("PRIZNAK_NOTEPAD_MESSAGE");
    // The first column takes its field from s.NameField, which therefore has to be set before this
    // line.
    s.Columns = {{s.NameField, QStringLiteral("Статус сообщения"), 300, 255},
                 {QStringLiteral("COLOR_SCHLURER"), QStringLiteral("Метка цветом"), 120, 0, true, false,
                  int(grid::EditorKind::Color)}};
    s.Search = false;
    s.FooterFormat = QStringLiteral("Всего в списке: %1");
    s.EmptyText = QStringLiteral("<Нет статусов сообщений>");
    s.SaveButton = false;
    s.DeleteQuestion = QStringLiteral("Удалить запись?");
    // BeforeDelete tests the same two keys as literals; a change in one place needs the same
    // change in the other.
    s.BuiltInKeys = {1, 2};
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_ListPriznakNotepadMessage::Tfrm_ListPriznakNotepadMessage(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListPriznakNotepadMessage>())
{
    ui->setupUi(this);
    BindControls();
    // the key is shown, read-only and right-aligned, under a blank caption
    if (grid::Column* key = cxGrid1DBTableView1->columnByFieldName(Shape().KeyField)) {
        key->setVisible(true);
        key->setReadOnly(true);
        key->setCaption(QString());
        key->setWidth(50);
        key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // With no data module the command is given a null connection instead of reading through a null
    // pointer.
    ADOCommand_DELETE = std::make_unique<ado::Command>(DataModule1 ? DataModule1->ADOConnection1 : nullptr);
    ADOCommand_DELETE->setCommandText(QStringLiteral(
        "DELETE FROM LIST_PRIZNAK_NOTEPAD_MESSAGE WHERE ID_PRIZNAK_NOTEPAD_MESSAGE = :ID_PRIZNAK_NOTEPAD_MESSAGE"));
}

Tfrm_ListPriznakNotepadMessage::~Tfrm_ListPriznakNotepadMessage()
{
    // The global is cleared only by the window it points to, so destroying another instance leaves
    // it intact.
    if (frm_ListPriznakNotepadMessage == this)
        frm_ListPriznakNotepadMessage = nullptr;
}

bool Tfrm_ListPriznakNotepadMessage::BeforeDelete()
{
    const int key = ADOQuery_SELECT->fieldByName(Shape().KeyField).value().toInt();
    if (key == 1 || key == 2) {
        if (DataModule1)
            DataModule1->ShowPlainMessage(QStringLiteral(
                "Признак 'ПРОЧИТАНО','НЕ ПРОЧИТАНО' является признаком по умолчанию и не подлежит удалению!"));
        return false;
    }
    return true;
}

void Tfrm_ListPriznakNotepadMessage::DeleteRow()
{
    // The key is read from the current row before the query is closed; the reopening then drops
    // the deleted row from the list.
    ADOCommand_DELETE->paramByName(Shape().KeyField).setValue(ADOQuery_SELECT->fieldByName(Shape().KeyField).value());
    ADOCommand_DELETE->execute();
    ADOQuery_SELECT->close();
    ADOQuery_SELECT->open();
}
