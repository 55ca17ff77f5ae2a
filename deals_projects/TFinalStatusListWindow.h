#pragma once
// The status lists whose "Это финал" marks the status that completes or closes a row
// of another list (project steps, projects, documents): a tick asks first, every post
// and every closing counts the final statuses, and the window stays open while there
// is none.
#include "TReferenceListWindow.h"

struct TFinalStatusRules {
    QString FinalField = QStringLiteral("FINAL");
    QString TickQuestion;          // asked before a status is marked final
    bool ReopenAfterTick = false;  // the list is read again after a confirmed tick
    QString NoFinalAfterPost;      // said after a post leaves no final status
    QString NoFinalOnClose;        // said when the window would close without one
};

class TFinalStatusListWindow : public TReferenceListWindow {
    Q_OBJECT
public:
    // the shape the status lists share: the whole table, its name, "Метка цветом" and
    // "Это финал" columns, the bottom button closing the window
    static TReferenceListShape StatusShape(const QString& Caption, const QString& Table, const QString& Key,
                                           const QString& Name, int NameLength, const QString& ColourField,
                                           int ColourLength, const QString& EmptyText);
    // the number of final statuses the table holds
    int FinalCount() const;
    // what the project and step status lists say without a final status
    static const QString NoProjectFinalText;
    const TFinalStatusRules& Rules() const { return m_rules; }

protected:
    TFinalStatusListWindow(TReferenceListShape Shape, TFinalStatusRules Rules, QWidget* Owner);
    // after BindControls: the final mark's handling in the grid
    void BindFinalMark();
    void AfterRowPosted() override;
    void done(int result) override;

private:
    void FinalMarkPosting(bool& post);
    TFinalStatusRules m_rules;
    bool m_reopening = false;
};
