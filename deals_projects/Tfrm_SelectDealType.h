#pragma once
// "Типы сделок": the deal types, edited in place; in pick mode the bottom button reads
// "Выбрать" and hands the current type back (modal result 1, 2 without a row).
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectDealType; }

class Tfrm_SelectDealType : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(bool PickMode READ pickMode WRITE setPickMode)
    Q_PROPERTY(int SelectedTypeId MEMBER SelectedTypeId)
public:
    explicit Tfrm_SelectDealType(QWidget* Owner = nullptr);
    Tfrm_SelectDealType(bool PickMode, QWidget* Owner);
    ~Tfrm_SelectDealType() override;
    static TReferenceListShape ListShape();

    bool PickMode = false;
    int SelectedTypeId = 0;

    void ChooseClick() override;

    std::unique_ptr<Ui::Tfrm_SelectDealType> ui;

protected:
    void OnNewRow(ado::DataSet& Data) override;
    void AfterRowPosted() override;
    void OnEnterOnRow() override;

private:
    bool pickMode() const { return PickMode; }
    void setPickMode(bool On);
};

extern Tfrm_SelectDealType* frm_SelectDealType;
