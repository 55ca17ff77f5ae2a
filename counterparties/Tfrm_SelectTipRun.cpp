/*
 * Asks for the next step and passes the answer on as four boolean properties of InsertDialog. The
 * constructor ties button, hover marker and flag together by their index; a click runs Choose,
 * while eventFilter shows and hides the markers.
 */
#include "Tfrm_SelectTipRun.h"
#include "ui_Tfrm_SelectTipRun.h"
#include <QEvent>

Tfrm_SelectTipRun* frm_SelectTipRun = nullptr;

namespace {
// The order must match the arrays buttons and markers in the constructor.
const char* const Flags[] = {"AddNextRequested", "OpenCardRequested", "CreateTaskRequested", "CloseRequested"};
}

Tfrm_SelectTipRun::Tfrm_SelectTipRun(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectTipRun>())
{
    ui->setupUi(this);
    QAbstractButton* const buttons[] = {ui->ButtonAddNext, ui->ButtonOpenCard, ui->ButtonCreateTask, ui->ButtonClose};
    QWidget* const markers[] = {ui->MarkerAddNext, ui->MarkerOpenCard, ui->MarkerCreateTask, ui->MarkerClose};
    for (int i = 0; i < 4; ++i) {
        const char* flag = Flags[i];
        connect(buttons[i], &QAbstractButton::clicked, this, [this, flag] { Choose(flag); });
        // the marker beside a button while the mouse is over it
        buttons[i]->setProperty("marker", QVariant::fromValue<QObject*>(markers[i]));
        buttons[i]->installEventFilter(this);
        QSizePolicy keep = markers[i]->sizePolicy();
        // A hidden marker keeps its place, so the layout does not jump when the mouse enters a
        // button.
        keep.setRetainSizeWhenHidden(true);
        markers[i]->setSizePolicy(keep);
        markers[i]->setVisible(false);
    }
}

Tfrm_SelectTipRun::~Tfrm_SelectTipRun()
{
    if (frm_SelectTipRun == this)
        frm_SelectTipRun = nullptr;
}

void Tfrm_SelectTipRun::Choose(const char* Flag)
{
    // InsertDialog is a QPointer and turns null when that dialog is destroyed; the window then
    // just closes. For "OpenCardRequested" the four flags become false, true, false, false.
    if (InsertDialog)
        for (const char* f : Flags)
            InsertDialog->setProperty(f, qstrcmp(f, Flag) == 0);
    close();
}

bool Tfrm_SelectTipRun::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Enter || Event->type() == QEvent::Leave)
        if (auto* marker = qobject_cast<QWidget*>(Watched->property("marker").value<QObject*>()))
            marker->setVisible(Event->type() == QEvent::Enter);
    return QDialog::eventFilter(Watched, Event);
}
