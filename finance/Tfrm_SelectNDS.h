#pragma once
// The VAT rates; also the document card's rate picker. In pick mode the bottom button
// reads "Выбрать" and hands the current rate back (modal result 1, or 2 when the list
// has no row); otherwise it reads "Закрыть".
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectNDS; }

class Tfrm_SelectNDS : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(bool PickMode READ pickMode WRITE setPickMode)
    Q_PROPERTY(int SelectedId MEMBER SelectedId)
    Q_PROPERTY(float SelectedRate MEMBER SelectedRate)
public:
    explicit Tfrm_SelectNDS(QWidget* Owner = nullptr, bool PickMode = false);
    ~Tfrm_SelectNDS() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectNDS> ui;

    bool PickMode = false;
    int SelectedId = 0;          // ID of the row taken by the bottom button; 0: none
    float SelectedRate = 0;      // its rate; 0: none

    bool pickMode() const { return PickMode; }
    void setPickMode(bool On);
    Q_INVOKABLE void ChooseClick() override;

protected:
    void OnNewRow(ado::DataSet& Data) override;
    void OnEnterOnRow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Tfrm_SelectNDS* frm_SelectNDS;
