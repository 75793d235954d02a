/*
 * Starts the card-printing window. Font aliases are set up from the executable's folder before the
 * QApplication is created, and the Qt texts are switched to Japanese after it. The window reports
 * warnings through an OK-only message prompt.
 */
#include "CardPaper.h"
#include "gui/QtMessagePrompt.h"
#include "platform/ProgramStart.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

// The card printer. It examines no argument and allows several copies.
int main(int argc, char **argv)
{
    UseInstalledFontAliases(InstallationFolderOfExecutable());
    QApplication application(argc, argv);
    UseJapaneseQtTexts();

    // Declared before the window, so it is destroyed after it and the lambda's reference stays
    // valid for the window's whole life.
    QtMessagePrompt prompt;
    CardPaper window([&prompt](const QString &title, const QString &text) {
        prompt.ask({title, text, MessagePrompt::Icon::Warning, MessagePrompt::Buttons::Ok,
                    MessagePrompt::Answer::Ok});
    });
    window.show();
    QuitOnTerminationSignals();
    return application.exec();
}
