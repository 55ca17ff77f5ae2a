// Small commands of the main window: the click on the tray icon, the close button of
// the counterparties' restricted-hits strip, "Открыть по ссылке" of the attached files
// and the text colour of the information library.
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/editors/ColorEdit.h"
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

void Tfrm_MainWindow::BuildSmallCommands()
{
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            TrayIcon1Click();
    });
    connect(ui->cxButton7, &QToolButton::clicked, this, [this] { cxButton7Click(); });
    // "Открыть по ссылке" on the attached files' bar and in their grid menu
    ui->dxBarButton245->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarAttachList")))
        bar->addAction(ui->dxBarButton245);
    ui->BarPopupMenuAttachDoc->addAction(ui->dxBarButton245);
    connect(ui->dxBarButton245, &QAction::triggered, this, [this] { dxBarButton245Click(); });
    connect(ui->dxColorEdit1, &views::ColorEdit::colorChanged, this, [this] { dxColorEdit1PropertiesChange(); });
}

void Tfrm_MainWindow::TrayIcon1Click()
{
    if (TrayIconIndex > 0) {
        // unread messages: the window comes to the front with the messenger open
        show();
        raise();
        activateWindow();
        dxStart_CommunityClick();
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Tfrm_MainWindow::cxButton7Click() { ui->cxGroupBox4->hide(); }

void Tfrm_MainWindow::dxBarButton245Click()
{
    ado::Query* files = ADOQuery_LIST_ATTACH_DOC;
    const bool row = files->active() && !files->isEmpty();
    DataModule1->OpenAttachmentFile(row ? files->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger() : 0,
                                    row ? files->fieldByName(QStringLiteral("DIR_DOC")).asString() : QString());
}

// The editor's own text colour: every part of the text without a colour of its own.
void Tfrm_MainWindow::dxColorEdit1PropertiesChange()
{
    QPalette palette = ui->RichEdit_info_base->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, ui->dxColorEdit1->color());
    ui->RichEdit_info_base->setPalette(palette);
}
