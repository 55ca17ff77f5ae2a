#pragma once
// "Статусы сделок": the status that the deals page gives the deals marked in its list;
// modal result 1 with SelectedStatusId, 2 when there is no row. Names are edited in
// place only with the reference-list right.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectDealState; }

class Tfrm_SelectDealState : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(int SelectedStatusId MEMBER SelectedStatusId)
public:
    explicit Tfrm_SelectDealState(QWidget* Owner = nullptr);
    ~Tfrm_SelectDealState() override;
    static TReferenceListShape ListShape();

    int SelectedStatusId = 0;

    void ChooseClick() override;

    std::unique_ptr<Ui::Tfrm_SelectDealState> ui;
};

extern Tfrm_SelectDealState* frm_SelectDealState;
