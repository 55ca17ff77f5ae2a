#pragma once
// The signatory bases ("Список документов на основании"): a list of names, each with a
// detail card of the signer's lines below it, edited in place, searched literally. The
// firm's own bases and one counterparty's bases differ only in table, rights, checks
// and closing gestures (see the two member windows).
#include "TReferenceListWindow.h"

namespace grid { class VerticalGrid; }

class TBasisListWindow : public TReferenceListWindow {
    Q_OBJECT
public:
    ~TBasisListWindow() override;
    grid::VerticalGrid* cxGridDetail = nullptr;   // the signer's lines of the focused row
    void ChooseClick() override { close(); }

protected:
    // Own: the firm's bases with the passport lines; else one counterparty's
    TBasisListWindow(TReferenceListShape Shape, bool Own, QWidget* Owner);
    static TReferenceListShape BasisShape(bool Own);
    // after the member's setupUi: the grid, the detail card and the menu
    void BindBasisControls();
    void ApplyGate(bool Allowed) override;

private:
    bool m_own;
};
