/*
 * Asks for a configuration name and has a stored procedure create the configuration for the
 * current user. The constructor prepares the procedure once; the add handler fills its parameters,
 * runs it, keeps the returned id and then has the master's list refreshed. The user id comes from
 * the session fields of the login window.
 */
#include "Tfrm_SaveConfig.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ui_Tfrm_SaveConfig.h"
#include <QGuiApplication>
#include <QScreen>

Tfrm_SaveConfig* frm_SaveConfig = nullptr;

Tfrm_SaveConfig::Tfrm_SaveConfig(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SaveConfig>())
{
    ui->setupUi(this);
    // the length of NAME_CONFIG
    ui->NameEdit->setMaxLength(100);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ADOStoredProc1 = new ado::StoredProc(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOStoredProc1->setObjectName(QStringLiteral("ADOStoredProc1"));
    ADOStoredProc1->setProcedureName(QStringLiteral("GET_ID_CONFIG"));
    connect(ui->AddButton, &QPushButton::clicked, this, &Tfrm_SaveConfig::AddButtonClick);
    // Enter in the name box runs the same handler as the button, so both pass the check for an
    // empty name.
    connect(ui->NameEdit, &QLineEdit::returnPressed, this, &Tfrm_SaveConfig::AddButtonClick);
    connect(ui->CancelButton, &QPushButton::clicked, this, &Tfrm_SaveConfig::CancelButtonClick);
}

Tfrm_SaveConfig::~Tfrm_SaveConfig()
{
    if (frm_SaveConfig == this)
        frm_SaveConfig = nullptr;
}

void Tfrm_SaveConfig::AddButtonClick()
{
    // Blanks alone count as no name and leave the dialog open, while " A " is sent as "A".
    const QString name = ui->NameEdit->text().trimmed();
    if (name.isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Вы не ввели название конфигурации!"));
        return;
    }
    try {
        ADOStoredProc1->paramByName(QStringLiteral("ID_MANAGER"))
            .setValue(frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0);
        ADOStoredProc1->paramByName(QStringLiteral("NAME_CONFIG")).setValue(name);
        ADOStoredProc1->execProc();
        // Set before the refresh below, so the new id is already there when the master's list
        // reloads.
        NewConfigId = ADOStoredProc1->paramByName(QStringLiteral("@RETURN_VALUE")).value().toInt();
        if (NeighbourServices().RefreshFormConfigMaster)
            NeighbourServices().RefreshFormConfigMaster();
    } catch (const std::exception&) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка при попытке добавления новой конфигурации!"));
    }
    accept();
}

void Tfrm_SaveConfig::CancelButtonClick() { reject(); }
