#pragma once
// The types of internal messages, kept for maintenance only (no choice is handed back).
// Type 1 is built in: "Удалить" is off on it.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListTipNotepadMessage; }

class Tfrm_ListTipNotepadMessage : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_ListTipNotepadMessage(QWidget* Owner = nullptr);
    ~Tfrm_ListTipNotepadMessage() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListTipNotepadMessage> ui;
};

extern Tfrm_ListTipNotepadMessage* frm_ListTipNotepadMessage;
