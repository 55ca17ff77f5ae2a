#pragma once
// The states of stock documents: a name, a colour mark and the "final" flag (the
// document is posted and closed). In the choosing mode (PickMode) the window hands back
// SelectedStateId with result 1; with no row it closes with result 2.
#include "StockNameList.h"
#include <memory>

namespace Ui { class Tfrm_SelectStockDocState; }

class Tfrm_SelectStockDocState : public TStockNameList {
    Q_OBJECT
    Q_PROPERTY(int SelectedStateId MEMBER SelectedStateId)
public:
    explicit Tfrm_SelectStockDocState(QWidget* Owner = nullptr);
    ~Tfrm_SelectStockDocState() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectStockDocState> ui;

    int SelectedStateId = 0;

    // the number of states marked final
    int FinalStateCount() const;

protected:
    void ChooseRow() override;
    void AfterRowPosted() override;
};

extern Tfrm_SelectStockDocState* frm_SelectStockDocState;
