#pragma once

#include <QLatin1String>
#include <QString>

// Every key of "rudodo.ini" this system reads or writes, one line each: its section and
// its name as the Windows programs spell them (their spelling, "INFOMATION" included, is
// what the files hold). Code names a key through this catalogue only.

// Sections of "rudodo.ini".
namespace Section {
inline const QString User = QStringLiteral("USER INFOMATION");
inline const QString Rudodo1 = QStringLiteral("RUDODO1 INFOMATION");
inline const QString Print1 = QStringLiteral("PRINT1 INFOMATION");
inline const QString Display = QStringLiteral("DISPLAY INFOMATION");
inline const QString Mail = QStringLiteral("MAIL INFOMATION");
inline const QString Ftp = QStringLiteral("FTP INFOMATION");
inline const QString Table = QStringLiteral("TABLE INFOMATION");
inline const QString Tashin = QStringLiteral("TASHIN INFOMATION");
// The notifier's own keys, which no Windows program reads.
inline const QString Notifier = QStringLiteral("NOTIFIER");
// The ticket issuer's own keys.
inline const QString Ticketer = QStringLiteral("TICKETER");
// The approach-notice watcher's own keys.
inline const QString Turnwatch = QStringLiteral("TURNWATCH");
} // namespace Section

struct SettingKey
{
    const QString &section;
    QLatin1String name;

    QString key() const { return QString(name); }
};

namespace Key {
namespace User {
inline const SettingKey Form{Section::User, QLatin1String("FORM")};
inline const SettingKey FstDsp{Section::User, QLatin1String("FST_DSP")};
inline const SettingKey Height{Section::User, QLatin1String("HEIGHT")};
inline const SettingKey KAnnai{Section::User, QLatin1String("K_ANNAI")};
inline const SettingKey Mlock{Section::User, QLatin1String("MLOCK")};
inline const SettingKey MAnnai{Section::User, QLatin1String("M_ANNAI")};
inline const SettingKey MConct{Section::User, QLatin1String("M_CONCT")};
inline const SettingKey Plock{Section::User, QLatin1String("PLOCK")};
inline const SettingKey Rudodo1{Section::User, QLatin1String("RUDODO 1")};
inline const SettingKey Slock{Section::User, QLatin1String("SLOCK")};
inline const SettingKey SDown{Section::User, QLatin1String("S_DOWN")};
inline const SettingKey SExit{Section::User, QLatin1String("S_EXIT")};
inline const SettingKey Today{Section::User, QLatin1String("TODAY")};
inline const SettingKey UserTime{Section::User, QLatin1String("USER TIME")};
inline const SettingKey Width{Section::User, QLatin1String("WIDTH")};
inline const SettingKey WConct{Section::User, QLatin1String("W_CONCT")};
} // namespace User
namespace Rudodo1 {
inline const SettingKey BarCode{Section::Rudodo1, QLatin1String("BAR CODE")};
inline const SettingKey CallTalk{Section::Rudodo1, QLatin1String("CALL TALK")};
inline const SettingKey FirstClea{Section::Rudodo1, QLatin1String("FIRST CLEA")};
inline const SettingKey FirstNo{Section::Rudodo1, QLatin1String("FIRST NO")};
inline const SettingKey Mssg1{Section::Rudodo1, QLatin1String("MSSG 1")};
inline const SettingKey Mssg2{Section::Rudodo1, QLatin1String("MSSG 2")};
inline const SettingKey Mssg3{Section::Rudodo1, QLatin1String("MSSG 3")};
inline const SettingKey Mssg4{Section::Rudodo1, QLatin1String("MSSG 4")};
inline const SettingKey Mssg5{Section::Rudodo1, QLatin1String("MSSG 5")};
inline const SettingKey Mssg6{Section::Rudodo1, QLatin1String("MSSG 6")};
inline const SettingKey Page{Section::Rudodo1, QLatin1String("PAGE")};
inline const SettingKey ShopColor{Section::Rudodo1, QLatin1String("SHOP COLOR")};
inline const SettingKey UserName{Section::Rudodo1, QLatin1String("USER NAME")};
} // namespace Rudodo1
namespace Print1 {
inline const SettingKey CardPrinter{Section::Print1, QLatin1String("CARD PRINTER")};
} // namespace Print1
namespace Display {
inline const SettingKey CallSound{Section::Display, QLatin1String("CALL SOUND")};
inline const SettingKey CallTime{Section::Display, QLatin1String("CALL TIME")};
inline const SettingKey Counter{Section::Display, QLatin1String("COUNTER")};
inline const SettingKey MachCont{Section::Display, QLatin1String("MACH CONT")};
inline const SettingKey Machi{Section::Display, QLatin1String("MACHI")};
inline const SettingKey MachiTime{Section::Display, QLatin1String("MACHI TIME")};
inline const SettingKey Mssg1{Section::Display, QLatin1String("MSSG 1")};
inline const SettingKey Mssg2{Section::Display, QLatin1String("MSSG 2")};
inline const SettingKey Mssg3{Section::Display, QLatin1String("MSSG 3")};
inline const SettingKey News{Section::Display, QLatin1String("NEWS")};
inline const SettingKey Numb{Section::Display, QLatin1String("NUMB")};
inline const SettingKey ShukeiPrint{Section::Display, QLatin1String("SHUKEI PRINT")};
inline const SettingKey TalkSelect{Section::Display, QLatin1String("TALK SELECT")};
inline const SettingKey TimeCalc{Section::Display, QLatin1String("TIME CALC")};
inline const SettingKey TouchImage{Section::Display, QLatin1String("TOUCH IMAGE")};
inline const SettingKey Type{Section::Display, QLatin1String("TYPE")};
} // namespace Display
namespace Mail {
inline const SettingKey CcMail{Section::Mail, QLatin1String("CC MAIL")};
inline const SettingKey CcType{Section::Mail, QLatin1String("CC TYPE")};
inline const SettingKey Domain{Section::Mail, QLatin1String("DOMAIN")};
inline const SettingKey MailAuto{Section::Mail, QLatin1String("MAIL AUTO")};
inline const SettingKey MailSender{Section::Mail, QLatin1String("MAIL SENDER")};
inline const SettingKey Mssg1{Section::Mail, QLatin1String("MSSG 1")};
inline const SettingKey Mssg2{Section::Mail, QLatin1String("MSSG 2")};
inline const SettingKey Mssg3{Section::Mail, QLatin1String("MSSG 3")};
inline const SettingKey Mssg4{Section::Mail, QLatin1String("MSSG 4")};
inline const SettingKey PortPop3{Section::Mail, QLatin1String("PORT POP3")};
inline const SettingKey PortSmpt{Section::Mail, QLatin1String("PORT SMPT")};
inline const SettingKey QrMssg{Section::Mail, QLatin1String("QR MSSG")};
inline const SettingKey UserCode{Section::Mail, QLatin1String("USER CODE")};
inline const SettingKey UserId{Section::Mail, QLatin1String("USER ID")};
} // namespace Mail
namespace Ftp {
inline const SettingKey Domain{Section::Ftp, QLatin1String("DOMAIN")};
inline const SettingKey FtpBack{Section::Ftp, QLatin1String("FTP BACK")};
inline const SettingKey FtpCode{Section::Ftp, QLatin1String("FTP CODE")};
inline const SettingKey FtpMode{Section::Ftp, QLatin1String("FTP MODE")};
inline const SettingKey FtpMssg0{Section::Ftp, QLatin1String("FTP MSSG0")};
inline const SettingKey FtpMssg1{Section::Ftp, QLatin1String("FTP MSSG1")};
inline const SettingKey FtpMssg2{Section::Ftp, QLatin1String("FTP MSSG2")};
inline const SettingKey FtpMssg3{Section::Ftp, QLatin1String("FTP MSSG3")};
inline const SettingKey FtpMssg4{Section::Ftp, QLatin1String("FTP MSSG4")};
inline const SettingKey FtpMssg5{Section::Ftp, QLatin1String("FTP MSSG5")};
inline const SettingKey FtpMssge{Section::Ftp, QLatin1String("FTP MSSGE")};
inline const SettingKey FtpPort{Section::Ftp, QLatin1String("FTP PORT")};
inline const SettingKey FtpUser{Section::Ftp, QLatin1String("FTP USER")};
} // namespace Ftp
namespace Table {
inline const SettingKey Host{Section::Table, QLatin1String("HOST")};
} // namespace Table
namespace Tashin {
inline const SettingKey Shinsatsu{Section::Tashin, QLatin1String("SHINSATSU")};
} // namespace Tashin
namespace Notifier {
inline const SettingKey PlainLogin{Section::Notifier, QLatin1String("PLAIN LOGIN")};
} // namespace Notifier
namespace Ticketer {
// "DAY": the day key under which the last ticket was issued (a new day restarts the numbers).
inline const SettingKey Day{Section::Ticketer, QLatin1String("DAY")};
inline const SettingKey Device{Section::Ticketer, QLatin1String("DEVICE")};
inline const SettingKey Mode{Section::Ticketer, QLatin1String("MODE")};
inline const SettingKey Output{Section::Ticketer, QLatin1String("OUTPUT")};
inline const SettingKey Paper{Section::Ticketer, QLatin1String("PAPER")};
inline const SettingKey Pin{Section::Ticketer, QLatin1String("PIN")};
inline const SettingKey Printer{Section::Ticketer, QLatin1String("PRINTER")};
inline const SettingKey WebQr{Section::Ticketer, QLatin1String("WEB QR")};
} // namespace Ticketer
namespace Turnwatch {
// "PERIOD": seconds between notifier runs that take in registrations by mail (default 60).
inline const SettingKey Period{Section::Turnwatch, QLatin1String("PERIOD")};
} // namespace Turnwatch

// The ticket's six message lines, "MSSG 1" to "MSSG 6" of "RUDODO1 INFOMATION".
inline const SettingKey &TicketMessage(int line)
{
    static const SettingKey *const lines[] = {&Rudodo1::Mssg1, &Rudodo1::Mssg2, &Rudodo1::Mssg3,
                                              &Rudodo1::Mssg4, &Rudodo1::Mssg5, &Rudodo1::Mssg6};
    return *lines[line];
}

// The web page's six text lines, "FTP MSSG0" to "FTP MSSG5".
inline const SettingKey &FtpPageText(int line)
{
    static const SettingKey *const lines[] = {&Ftp::FtpMssg0, &Ftp::FtpMssg1, &Ftp::FtpMssg2,
                                              &Ftp::FtpMssg3, &Ftp::FtpMssg4, &Ftp::FtpMssg5};
    return *lines[line];
}
} // namespace Key

// The bits of "FORM": which of the station's windows are open.
enum class FormBit : int {
    Keypad = 2, // the keypad (callpad)
    Display = 4 // the number display (callboard)
};

// The bits of "MACHI": which waiting figure the display shows.
enum class MachiBit : int {
    WaitingTime = 1, // the estimated waiting time
    WaitingCount = 2 // the number of people waiting (with a linked ticket machine)
};

// Whether a key's numeric value has the bit.
template <typename Bit> constexpr bool HasBit(long long value, Bit bit)
{
    return (value & static_cast<long long>(bit)) != 0;
}

// The lock keys of the day list, in [USER INFOMATION] (their rules: ListLock.h).
namespace LockKey {
inline const QString Station = QString(Key::User::Mlock.name);
inline const QString Notifier = QString(Key::User::Slock.name);
inline const QString Pad = QString(Key::User::Plock.name);
} // namespace LockKey
