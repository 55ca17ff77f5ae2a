/*
 * Asks for one of five kinds and returns the answer as a number plus a dialog result. Each button
 * stores its number and raises m_chosen before closing. The overridden done() uses that flag to
 * tell a real choice from any other way of closing.
 */
#include "Tfrm_SetStockDocEntity.h"
#include "TReferenceListWindow.h"
#include "ui_Tfrm_SetStockDocEntity.h"
#include <QEvent>
#include <QPushButton>
#include <QStyle>

Tfrm_SetStockDocEntity::Tfrm_SetStockDocEntity(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::Tfrm_SetStockDocEntity>())
{
    ui->setupUi(this);
    setWindowTitle(QString());
    const QList<QPushButton*> buttons = KindButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons[i];
        b->installEventFilter(this);
        b->setIconSize(QSize(16, 16));
        // The kind is captured by value from the button's place in KindButtons(), so the third
        // button gives 3. Reordering that list changes the numbers callers receive.
        connect(b, &QPushButton::clicked, this, [this, kind = i + 1] {
            Entity = kind;
            m_chosen = true;
            done(QDialog::Accepted);
        });
    }
}

Tfrm_SetStockDocEntity::~Tfrm_SetStockDocEntity() = default;

QList<QPushButton*> Tfrm_SetStockDocEntity::KindButtons() const
{
    return {ui->cxButtonIncome, ui->cxButtonOutcome, ui->cxButtonMove, ui->cxButtonRemains, ui->cxButtonReserve};
}

void Tfrm_SetStockDocEntity::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreInsideScreen(this);
    ui->cxButtonIncome->setFocus();
}

void Tfrm_SetStockDocEntity::done(int result)
{
    // only a kind button gives result 1
    if (!m_chosen) {
        // Escape and the window's close button also arrive here, through reject(), and a kind left
        // from an earlier run must not survive.
        Entity = 0;
        result = 2;
    }
    // Cleared so that a dialog shown a second time needs a new click.
    m_chosen = false;
    QDialog::done(result);
}

bool Tfrm_SetStockDocEntity::eventFilter(QObject* watched, QEvent* event)
{
    // the picture shows while the mouse is over its button
    if (auto* b = qobject_cast<QPushButton*>(watched)) {
        if (event->type() == QEvent::Enter)
            b->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        else if (event->type() == QEvent::Leave)
            b->setIcon(QIcon());
    }
    return QDialog::eventFilter(watched, event);
}
