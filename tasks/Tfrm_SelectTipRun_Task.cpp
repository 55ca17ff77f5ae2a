/*
 * Asks a two-way question and reports the answer twice: as the modal result and, when
 * MainWindowLink is set, as its NextTaskChoice flag. Each way out writes the flag before calling
 * done, so the flag is already valid when the modal call returns. An event filter on the two
 * buttons drives the pictures beside them.
 */
#include "Tfrm_SelectTipRun_Task.h"
#include "MainWindowLink.h"
#include "ui_Tfrm_SelectTipRun_Task.h"
#include <QStyle>

Tfrm_SelectTipRun_Task* frm_SelectTipRun_Task = nullptr;

Tfrm_SelectTipRun_Task::Tfrm_SelectTipRun_Task(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectTipRun_Task>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // the pictures beside the buttons show while the mouse is over their button
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(24, 24));
    ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(24, 24));
    for (QWidget* picture : {ui->Image1, ui->Image2}) {
        // A hidden widget normally gives up its place in the layout; keeping its size stops the
        // buttons from shifting each time a picture appears or goes.
        QSizePolicy keep = picture->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        picture->setSizePolicy(keep);
        picture->hide();
    }
    ui->cxButton1->installEventFilter(this);
    ui->cxButton4->installEventFilter(this);
    connect(ui->cxButton1, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(ui->cxButton4, &QPushButton::clicked, this, [this] { cxButton4Click(); });
}

Tfrm_SelectTipRun_Task::~Tfrm_SelectTipRun_Task()
{
    if (frm_SelectTipRun_Task == this)
        frm_SelectTipRun_Task = nullptr;
}

bool Tfrm_SelectTipRun_Task::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave) {
        // Any other watched object gives a null picture and is passed on untouched.
        QWidget* picture = Watched == ui->cxButton1 ? ui->Image1 : Watched == ui->cxButton4 ? ui->Image2 : nullptr;
        if (picture)
            picture->setVisible(Event->type() == QEvent::Enter);
    }
    // The event is still handed on, so the buttons keep their own hover behaviour.
    return QDialog::eventFilter(Watched, Event);
}

void Tfrm_SelectTipRun_Task::cxButton1Click()
{
    if (MainWindowLink)
        MainWindowLink->NextTaskChoice = true;
    done(1);
}

void Tfrm_SelectTipRun_Task::cxButton4Click()
{
    if (MainWindowLink)
        MainWindowLink->NextTaskChoice = false;
    done(2);
}

// Ends with 2 instead of the usual QDialog rejection result 0, so a caller needs to tell only 1
// from 2.
void Tfrm_SelectTipRun_Task::reject()
{
    // the close box and Escape: no next task
    if (MainWindowLink)
        MainWindowLink->NextTaskChoice = false;
    done(2);
}
