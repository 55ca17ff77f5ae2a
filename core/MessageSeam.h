#pragma once
// The seam through which tests take the place of the user at the message
// windows: when a script is installed, ShowInfoMessage, ShowPlainMessage and
// AskYesNo record what they would say and AskYesNo takes its answer from the
// script instead of showing a modal window.
#include <QString>
#include <QStringList>
#include <deque>

struct TMessageScript {
    enum Kind { Info, Plain, Question };
    struct Said { Kind kind; QString text; };
    std::deque<bool> answers;     // AskYesNo answers, taken from the front; empty = "Нет"
    std::deque<QString> files;    // file dialog answers (TFileDialog), from the front; "" or none = cancelled
    std::vector<Said> said;       // everything said, in order
    QStringList texts() const {   // everything said, of every kind
        QStringList out;
        for (const Said& s : said)
            out << s.text;
        return out;
    }
    QStringList texts(Kind kind) const {
        QStringList out;
        for (const Said& s : said)
            if (s.kind == kind)
                out << s.text;
        return out;
    }
};

// installs a script (nullptr restores the real windows)
void InstallMessageScript(TMessageScript* script);
TMessageScript* CurrentMessageScript();
