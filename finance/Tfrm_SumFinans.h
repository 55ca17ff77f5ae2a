#pragma once
// "Итоги": six tiles with the totals of the main window's payments list, which the
// main window writes into their value lines before the show: income and expense in
// the base currency and in currency, and their sums.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_SumFinans; }

class Tfrm_SumFinans : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_SumFinans(QWidget* Owner = nullptr);
    ~Tfrm_SumFinans() override;
    std::unique_ptr<Ui::Tfrm_SumFinans> ui;
};

extern Tfrm_SumFinans* frm_SumFinans;
