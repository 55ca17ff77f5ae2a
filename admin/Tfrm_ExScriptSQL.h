#pragma once
// "SQL": the administrator runs SQL scripts against the program's database, a script
// typed into the memo or a list of script files one after another, batch by batch, with
// a log. Everything one run does waits in one transaction until the administrator
// commits or rolls it back; a failing script is undone whole and ends the run. Runs
// only while the group's rights row grants USE_RUN_SQL, read before each run.
#include "ScriptRunner.h"
#include <QDialog>
#include <memory>

class QTreeWidget;
namespace Ui { class Tfrm_ExScriptSQL; }

class Tfrm_ExScriptSQL : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ExScriptSQL(QWidget* Owner = nullptr);
    ~Tfrm_ExScriptSQL() override;

    std::unique_ptr<Ui::Tfrm_ExScriptSQL> ui;
    QTreeWidget* cxGridFiles = nullptr;   // the file list: one column "Скрипт", full paths

    // the listed paths in the list's order
    QStringList ListedFiles() const;
    // the log's lines
    QStringList LogLines() const;
    // whether the work of a run waits for "Зафиксировать" or "Откатить"
    bool WorkPending() const;

public Q_SLOTS:
    void Button_runClick();          // "Выполнить"
    void Button_commitClick();       // "Зафиксировать"
    void Button_rollbackClick();     // "Откатить"
    void dxBarButtonSelectClick();   // "Выбрать"
    void dxBarButtonAddClick();      // "Добавить"
    void dxBarButtonClearClick();    // "Очистить"

protected:
    void done(int Result) override;

private:
    // the session, connected, its transaction begun; null with the reason in the log
    admin::TScriptSession* StartRun(bool ClearLog);
    void RunMemo();
    void RunFiles();
    // after a run: the decision offered when work waits, else the transaction ended
    void FinishRun();
    void AddLog(const QString& Line);
    void AddFiles(const QStringList& Paths, bool Replace);
    void UpdateCommands();

    std::unique_ptr<admin::TScriptSession> m_session;
    QStringList m_doneFiles;   // files whose work waits for the decision
};

extern Tfrm_ExScriptSQL* frm_ExScriptSQL;
