/*
 * Sets up the shared reference-list window for the message types: ListShape supplies the table,
 * its one column and the built-in key, and the rest is left to the base class.
 */
#include "Tfrm_ListTipNotepadMessage.h"
#include "ui_Tfrm_ListTipNotepadMessage.h"

Tfrm_ListTipNotepadMessage* frm_ListTipNotepadMessage = nullptr;

TReferenceListShape Tfrm_ListTipNotepadMessage::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список типов сообщений");
    s.SelectSql = QStringLiteral("SELECT * FROM LIST_TIP_NOTEPAD_MESSAGE");
    s.UpdateTable = QStringLiteral("LIST_TIP_NOTEPAD_MESSAGE");
    s.KeyField = QStringLiteral("ID_TIP_LOCAL_MESSAGE");
    s.NameField = QStringLiteral("NAME_LOCAL_MESSAGE");
    s.Columns = {{s.NameField, QStringLiteral("Наименование"), 400, 255}};
    s.EmptyText = QStringLiteral("<Нет типов сообщений>");
    s.BuiltInKeys = {1};
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_ListTipNotepadMessage::Tfrm_ListTipNotepadMessage(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListTipNotepadMessage>())
{
    ui->setupUi(this);
    // Comes after setupUi, which creates the form's widgets.
    BindControls();
}

Tfrm_ListTipNotepadMessage::~Tfrm_ListTipNotepadMessage()
{
    // Only the instance the global points to resets it, so the global does not outlive its window.
    if (frm_ListTipNotepadMessage == this)
        frm_ListTipNotepadMessage = nullptr;
}
