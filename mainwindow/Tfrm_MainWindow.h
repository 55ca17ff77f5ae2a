#pragma once
// The main window of the program, the frame every user works in.
#include "MainWindowLink.h"
#include "MainWindowSql.h"
#include <QMainWindow>
#include <memory>

namespace Ui { class Tfrm_MainWindow; }

class Tfrm_MainWindow : public QMainWindow, public TMainWindowLink, public TMainWindowSqlTexts {
    Q_OBJECT
public:
    explicit Tfrm_MainWindow(QWidget* Owner = nullptr);
    ~Tfrm_MainWindow() override;

    const QString AppVersion = QStringLiteral("8.1.0");
    const QString AppBuildDate = QStringLiteral("19.05.2016");

    void FormShow();
    void ADOConnection1AfterConnect(QObject* Sender) override;
    void ADOConnection1BeforeDisconnect(QObject* Sender) override;
    void ADOConnection1AfterDisconnect(QObject* Sender) override;

    // the base SELECT of a module list, from SETTING_MODULE_SQL
    QString LoadModuleMainSql(int moduleId);

    std::unique_ptr<Ui::Tfrm_MainWindow> ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shownOnce = false;
};

extern Tfrm_MainWindow* frm_MainWindow;
