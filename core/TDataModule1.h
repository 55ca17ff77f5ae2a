#pragma once
// The shared non-visual module of the program: the one database connection,
// the session-wide state and the standard message and question windows.
#include "ado/Connection.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* Owner = nullptr);
    ~TDataModule1() override;

    // the only database connection of the program
    ado::Connection* ADOConnection1 = nullptr;

    // --- session-wide state ---
    bool CustomFieldsBuilt = false;
    QStringList CustomFieldsError;
    std::array<QString, 8> ReadFilters;  // modules 1, 2, 3, 4, 5, 6, 13, 20
    QString StockDocFinalStateIds;
    int ColorScheme = 1;
    bool LoadRam = false;
    int HiddenModulesMask = 0;
    int UserMarkerColor = 0;
    bool ShowCurrentProjects = false;
    bool TaskCardOpen = false;
    bool CompanyCardOpen = false;
    int FinalProjectStateId = 0;
    int FinalDocumentStateId = 0;
    int SessionRowId = 0;

    // --- message windows ---
    void ShowInfoMessage(const QString& Text);
    bool AskYesNo(const QString& Text);
    void ShowPlainMessage(const QString& Text);

    // --- connection events, forwarded to the main window ---
    void ADOConnection1AfterConnect(QObject* Sender);
    void ADOConnection1BeforeDisconnect(QObject* Sender);
    void ADOConnection1AfterDisconnect(QObject* Sender);

private:
    std::unique_ptr<ado::Connection> m_connection;
};

extern TDataModule1* DataModule1;
