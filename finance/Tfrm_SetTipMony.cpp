/*
 * Lets the user pick the type of a new payment and passes it to the open payment card. The three
 * buttons lead to Choose, which sets the type on frm_InsertMany and closes the dialog. Separately,
 * an event filter on the same buttons shows and hides their pictures as the mouse enters and
 * leaves.
 */
#include "Tfrm_SetTipMony.h"
#include "Tfrm_InsertMany.h"
#include "ui_Tfrm_SetTipMony.h"
#include <QEvent>
#include <QStyle>

Tfrm_SetTipMony* frm_SetTipMony = nullptr;

namespace {
const char* PictureProperty = "picture";
}

Tfrm_SetTipMony::Tfrm_SetTipMony(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SetTipMony>())
{
    ui->setupUi(this);
    const std::pair<QAbstractButton*, QStyle::StandardPixmap> pictures[] = {
        {ui->ToolButton1, QStyle::SP_ArrowDown}, {ui->cxButton1, QStyle::SP_ArrowUp}, {ui->cxButton2, QStyle::SP_BrowserReload}};
    for (const auto& [button, picture] : pictures) {
        // The icon is stored as a property of the button and not set on it, so the button starts
        // without a picture and ShowPicture can bring it back at any time.
        button->setProperty(PictureProperty, QVariant::fromValue(style()->standardIcon(picture)));
        button->setIconSize(QSize(32, 32));
        button->installEventFilter(this);
    }
    connect(ui->ToolButton1, &QAbstractButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ui->cxButton1, &QAbstractButton::clicked, this, [this] { cxButton1Click(); });
    connect(ui->cxButton2, &QAbstractButton::clicked, this, [this] { cxButton2Click(); });
}

Tfrm_SetTipMony::~Tfrm_SetTipMony()
{
    if (frm_SetTipMony == this)
        frm_SetTipMony = nullptr;
}

void Tfrm_SetTipMony::Choose(int Type)
{
    // Without an open card there is nothing to set, and the dialog just closes.
    if (frm_InsertMany)
        frm_InsertMany->SetOperationType(Type);
    close();
}

void Tfrm_SetTipMony::ToolButton1Click() { Choose(Tfrm_InsertMany::Income); }
void Tfrm_SetTipMony::cxButton1Click() { Choose(Tfrm_InsertMany::Expense); }
void Tfrm_SetTipMony::cxButton2Click() { Choose(Tfrm_InsertMany::Transfer); }

void Tfrm_SetTipMony::ShowPicture(QAbstractButton* Button, bool On)
{
    // An empty QIcon removes the picture; the stored property is untouched, so the next entry
    // finds it again.
    Button->setIcon(On ? Button->property(PictureProperty).value<QIcon>() : QIcon());
}

void Tfrm_SetTipMony::ToolButton1MouseMove() { ShowPicture(ui->ToolButton1, true); }
void Tfrm_SetTipMony::cxButton1MouseMove() { ShowPicture(ui->cxButton1, true); }
void Tfrm_SetTipMony::cxButton2MouseMove() { ShowPicture(ui->cxButton2, true); }
void Tfrm_SetTipMony::ToolButton1MouseLeave() { ShowPicture(ui->ToolButton1, false); }
void Tfrm_SetTipMony::cxButton1MouseLeave() { ShowPicture(ui->cxButton1, false); }
void Tfrm_SetTipMony::cxButton2MouseLeave() { ShowPicture(ui->cxButton2, false); }

bool Tfrm_SetTipMony::eventFilter(QObject* Watched, QEvent* Event)
{
    // Entering and moving count alike, so a move restores the picture even if no enter event came
    // first.
    const bool enter = Event->type() == QEvent::Enter || Event->type() == QEvent::MouseMove;
    const bool leave = Event->type() == QEvent::Leave;
    if (enter || leave) {
        if (Watched == ui->ToolButton1)
            enter ? ToolButton1MouseMove() : ToolButton1MouseLeave();
        else if (Watched == ui->cxButton1)
            enter ? cxButton1MouseMove() : cxButton1MouseLeave();
        else if (Watched == ui->cxButton2)
            enter ? cxButton2MouseMove() : cxButton2MouseLeave();
    }
    // The event is only observed and goes on to the base class, so the buttons still react to the
    // mouse as usual.
    return QDialog::eventFilter(Watched, Event);
}
