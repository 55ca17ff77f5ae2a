#pragma once
// The statuses of internal messages with their colour marks, kept for maintenance only.
// Statuses 1 (read) and 2 (unread) are built in and cannot be deleted. Rows are posted
// as the grid leaves them or by Enter in a cell editor; a row is deleted by its key.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListPriznakNotepadMessage; }
namespace ado { class Command; }

class Tfrm_ListPriznakNotepadMessage : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListPriznakNotepadMessage(QWidget* Owner = nullptr);
    ~Tfrm_ListPriznakNotepadMessage() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListPriznakNotepadMessage> ui;
    std::unique_ptr<ado::Command> ADOCommand_DELETE;

protected:
    bool BeforeDelete() override;
    void DeleteRow() override;
};

extern Tfrm_ListPriznakNotepadMessage* frm_ListPriznakNotepadMessage;
