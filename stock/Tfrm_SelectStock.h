#pragma once
// The warehouses, LIST_SPR_STOCK: kept in list mode, picked with PickMode.
#include "StockNameList.h"
#include <memory>

namespace Ui { class Tfrm_SelectStock; }

class Tfrm_SelectStock : public TStockNameList {
    Q_OBJECT
public:
    explicit Tfrm_SelectStock(QWidget* Owner = nullptr);
    ~Tfrm_SelectStock() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectStock> ui;
};

extern Tfrm_SelectStock* frm_SelectStock;
