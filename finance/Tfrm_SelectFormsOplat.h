#pragma once
// The payment forms (cash, bank transfer, ...); a form that payments use is kept by the
// database.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectFormsOplat; }

class Tfrm_SelectFormsOplat : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectFormsOplat(QWidget* Owner = nullptr);
    ~Tfrm_SelectFormsOplat() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectFormsOplat> ui;
};

extern Tfrm_SelectFormsOplat* frm_SelectFormsOplat;
