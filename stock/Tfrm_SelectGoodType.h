#pragma once
// The goods types, LIST_SPR_GOOD_TYPE: kept in list mode, picked with PickMode.
#include "StockNameList.h"
#include <memory>

namespace Ui { class Tfrm_SelectGoodType; }

class Tfrm_SelectGoodType : public TStockNameList {
    Q_OBJECT
public:
    explicit Tfrm_SelectGoodType(QWidget* Owner = nullptr);
    ~Tfrm_SelectGoodType() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectGoodType> ui;
};

extern Tfrm_SelectGoodType* frm_SelectGoodType;
