#include "TDataModule1.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "Tfrm_SetQuery.h"
#include "Tfrm_TempMessage.h"
#include <QApplication>
#include <QMessageBox>

TDataModule1* DataModule1 = nullptr;
TMainWindowLink* MainWindowLink = nullptr;

namespace {
TMessageScript* g_script = nullptr;
}

void InstallMessageScript(TMessageScript* script) { g_script = script; }
TMessageScript* CurrentMessageScript() { return g_script; }

TNeighbourServices& NeighbourServices()
{
    static TNeighbourServices services{[] {}};
    return services;
}

TDataModule1::TDataModule1(QObject* Owner)
    : QObject(Owner), m_connection(std::make_unique<ado::Connection>(QStringLiteral("ADOConnection1")))
{
    setObjectName(QStringLiteral("DataModule1"));
    ADOConnection1 = m_connection.get();
    ADOConnection1->setCommandTimeout(300);
    ADOConnection1->setConnectionTimeout(50);
    ADOConnection1->AfterConnect = [this] { ADOConnection1AfterConnect(this); };
    ADOConnection1->BeforeDisconnect = [this] { ADOConnection1BeforeDisconnect(this); };
    ADOConnection1->AfterDisconnect = [this] { ADOConnection1AfterDisconnect(this); };
}

TDataModule1::~TDataModule1()
{
    // the program is ending: close without calling into windows that may be gone
    ADOConnection1->AfterConnect = nullptr;
    ADOConnection1->BeforeDisconnect = nullptr;
    ADOConnection1->AfterDisconnect = nullptr;
    ADOConnection1->close();
}

void TDataModule1::ShowInfoMessage(const QString& Text)
{
    if (g_script) {
        g_script->said.push_back({TMessageScript::Info, Text});
        return;
    }
    frm_TempMessage = new Tfrm_TempMessage(nullptr);
    std::unique_ptr<Tfrm_TempMessage> window(frm_TempMessage);
    window->SetClientSize(350, 220);
    window->AddLine(Text);
    window->exec();
}

bool TDataModule1::AskYesNo(const QString& Text)
{
    if (g_script) {
        g_script->said.push_back({TMessageScript::Question, Text});
        if (g_script->answers.empty())
            return false;
        const bool answer = g_script->answers.front();
        g_script->answers.pop_front();
        return answer;
    }
    frm_SetQuery = new Tfrm_SetQuery(nullptr);
    std::unique_ptr<Tfrm_SetQuery> window(frm_SetQuery);
    window->Memo1Text(Text);
    window->exec();
    return window->Answer;
}

void TDataModule1::ShowPlainMessage(const QString& Text)
{
    if (g_script) {
        g_script->said.push_back({TMessageScript::Plain, Text});
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), Text);
}

void TDataModule1::ADOConnection1AfterConnect(QObject* /*Sender*/)
{
    if (MainWindowLink)
        MainWindowLink->ADOConnection1AfterConnect(this);
}

void TDataModule1::ADOConnection1BeforeDisconnect(QObject* /*Sender*/)
{
    if (MainWindowLink)
        MainWindowLink->ADOConnection1BeforeDisconnect(this);
}

void TDataModule1::ADOConnection1AfterDisconnect(QObject* /*Sender*/)
{
    if (MainWindowLink)
        MainWindowLink->ADOConnection1AfterDisconnect(this);
}
