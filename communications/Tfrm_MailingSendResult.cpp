/*
 * Fills a table with one row per mailing recipient and a total below it. SetOutcomes does all the
 * work in one pass, counting the sent messages while it builds the cells.
 */
#include "Tfrm_MailingSendResult.h"
#include "ui_Tfrm_MailingSendResult.h"
#include <QHeaderView>
#include <QPushButton>

Tfrm_MailingSendResult* frm_MailingSendResult = nullptr;

Tfrm_MailingSendResult::Tfrm_MailingSendResult(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_MailingSendResult>())
{
    ui->setupUi(this);
    ui->TableResult->setColumnWidth(0, 220);
    ui->TableResult->setColumnWidth(1, 200);
    connect(ui->ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

Tfrm_MailingSendResult::~Tfrm_MailingSendResult()
{
    if (frm_MailingSendResult == this)
        frm_MailingSendResult = nullptr;
}

void Tfrm_MailingSendResult::SetOutcomes(const QList<communications::MailingSendOutcome>& Outcomes)
{
    QTableWidget* t = ui->TableResult;
    // A repeated call resizes the table and then replaces every cell, so no earlier outcome stays.
    t->setRowCount(int(Outcomes.size()));
    int sent = 0;
    for (int r = 0; r < Outcomes.size(); ++r) {
        const auto& o = Outcomes.at(r);
        sent += o.Sent ? 1 : 0;
        const QString cells[] = {o.Name, o.Email, o.Result};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (!o.Sent)
                item->setForeground(QColor(0xb0, 0x00, 0x20));
            // The table takes ownership of the item and deletes the one it replaces.
            t->setItem(r, c, item);
        }
    }
    // With three outcomes, two of them sent, this reads "Отправлено 2 из 3."
    ui->LabelTotal->setText(QStringLiteral("Отправлено %1 из %2.").arg(sent).arg(Outcomes.size()));
}
