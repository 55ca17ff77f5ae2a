#pragma once
// The firm's own signatory bases. Documents find an own basis by its name, so a name
// another basis already has is refused before every post.
#include "TBasisListWindow.h"
#include <memory>

namespace Ui { class Tfrm_SelectListSprOsnovDoc; }
namespace ado { class Query; }

class Tfrm_SelectListSprOsnovDoc : public TBasisListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectListSprOsnovDoc(QWidget* Owner = nullptr);
    ~Tfrm_SelectListSprOsnovDoc() override;
    std::unique_ptr<Ui::Tfrm_SelectListSprOsnovDoc> ui;
    ado::Query* ADOQuery_COUNT_TWINS = nullptr;   // other bases with the name, COUNT_TWINS

    static const QString TwinText;

protected:
    void CheckRow(ado::DataSet& Row) override;
};

extern Tfrm_SelectListSprOsnovDoc* frm_SelectListSprOsnovDoc;
