#pragma once
// The picker of a document's type: the active types, read-only, searched by name. A
// choice ("Выбрать", a double click, Enter) writes the type's key and name into the open
// document card frm_InsertDoc and closes; closing otherwise, or an empty list, leaves the
// card's type as it was.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SetTipDocument; }

class Tfrm_SetTipDocument : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SetTipDocument(QWidget* Owner = nullptr);
    ~Tfrm_SetTipDocument() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SetTipDocument> ui;

protected:
    void ApplyGate(bool UseSpr) override;
    void WriteChoice() override;
};

extern Tfrm_SetTipDocument* frm_SetTipDocument;
