/*
 * Shows lines of text in a memo until the user closes the window. The opener gives the size, adds
 * the lines in order and can read the whole text back.
 */
#include "Tfrm_TempMessage.h"
#include "ui_Tfrm_TempMessage.h"
#include <QGuiApplication>
#include <QScreen>

Tfrm_TempMessage* frm_TempMessage = nullptr;

Tfrm_TempMessage::Tfrm_TempMessage(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_TempMessage>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->cxButton4, &QPushButton::clicked, this, &Tfrm_TempMessage::dxBarLargeButton1Click);
    ui->cxButton4->setFocus();
}

Tfrm_TempMessage::~Tfrm_TempMessage()
{
    // the global names only a window that exists
    if (frm_TempMessage == this)
        frm_TempMessage = nullptr;
}

void Tfrm_TempMessage::SetClientSize(int width, int height)
{
    // Resized first, as the centring uses the new rect(): on a free area of 1920 by 1040 at 0,0 a
    // 400 by 300 window moves to 760,370.
    resize(width, height);
    // centred on the screen
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tfrm_TempMessage::AddLine(const QString& text) { ui->cxMemo1->appendPlainText(text); }

QString Tfrm_TempMessage::MemoText() const { return ui->cxMemo1->toPlainText(); }

void Tfrm_TempMessage::dxBarLargeButton1Click() { accept(); }
