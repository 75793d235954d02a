#pragma once
// The keypad window in a test process: an installation with settings, the keypad opened
// with a scripted prompt, and presses of its buttons.
#include "Rudodo_Bango.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"
#include "platform/ProgramStart.h"
#include "settings/IniRedWrt.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class KeypadFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(settings,
                   "[USER INFOMATION]\r\nTODAY=261212\r\nK_ANNAI=1\r\n[RUDODO1 INFOMATION]\r\nFIRST NO=1\r\n"
                   "[DISPLAY INFOMATION]\r\nTOUCH IMAGE=3\r\nMACHI=1\r\nTIME CALC= 6\r\n");
        WriteBytes(folder.filePath("barred.wav"), "RIFF");
        QDir(folder.path()).mkdir("temp");
    }

    std::unique_ptr<Rudodo_Bango> openPad()
    {
        auto pad = std::make_unique<Rudodo_Bango>(Rudodo_Bango::Services{
            folder.path(), &prompt, [this](const QString &path) { played << QFileInfo(path).fileName(); }});
        pad->show();
        return pad;
    }

    void press(Rudodo_Bango &pad, const QString &name) { pad.findChild<QPushButton *>(name)->click(); }
    void pressDigits(Rudodo_Bango &pad, const QString &digits)
    {
        for (QChar digit : digits)
            press(pad, QStringLiteral("cmdDigit") + digit);
    }
    QByteArray handedOver() const { return ReadBytes(folder.filePath("hkcode.tmp")); }

    QTemporaryDir folder;
    QString settings = SettingsPathOf(folder.path());
    // The keypad works beside a running station (held here by its single-instance lock).
    std::optional<SingleInstance> station{std::in_place, folder.path(), QStringLiteral("callboard")};
    ScriptedPrompt prompt;
    QStringList played;
};
