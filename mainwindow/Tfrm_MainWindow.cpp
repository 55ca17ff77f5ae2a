#include "Tfrm_MainWindow.h"
#include "Tfrm_ConectWindow.h"
#include "ui_Tfrm_MainWindow.h"
#include <QShowEvent>
#include <QTimer>

Tfrm_MainWindow* frm_MainWindow = nullptr;

Tfrm_MainWindow::Tfrm_MainWindow(QWidget* Owner) : QMainWindow(Owner), ui(std::make_unique<Ui::Tfrm_MainWindow>())
{
    ui->setupUi(this);
}

Tfrm_MainWindow::~Tfrm_MainWindow() = default;

void Tfrm_MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        // the login window comes up once the main window is on the screen
        QTimer::singleShot(0, this, &Tfrm_MainWindow::FormShow);
    }
}

void Tfrm_MainWindow::FormShow()
{
    setWindowTitle(QStringLiteral("Quillary ") + AppVersion + QStringLiteral(" от ") + AppBuildDate);
    if (frm_ConectWindow)
        frm_ConectWindow->exec();
}

void Tfrm_MainWindow::ADOConnection1AfterConnect(QObject* /*Sender*/) {}

void Tfrm_MainWindow::ADOConnection1BeforeDisconnect(QObject* /*Sender*/) {}

void Tfrm_MainWindow::ADOConnection1AfterDisconnect(QObject* /*Sender*/) {}
