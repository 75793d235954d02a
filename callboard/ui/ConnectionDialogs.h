#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class MessagePrompt;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "接続先設定": chooses the ticket machine's shared folder ("HOST") or removes the link.
class Table_Network : public QDialog
{
    Q_OBJECT
public:
    // `chooseFolder` shows the folder chooser and answers the chosen folder, "" on cancel.
    Table_Network(const QString &installationFolder, MessagePrompt &prompt,
                  std::function<QString()> chooseFolder, QWidget *parent = nullptr);

private:
    void browse();
    void accept() override;
    void unlink();
    void refuse();

    QString m_settings;
    MessagePrompt &m_prompt;
    std::function<QString()> m_chooseFolder;
    QLineEdit *m_folder;
    QPushButton *m_ok;
    QPushButton *m_unlink;
};

// "しばらくお待ち下さい...": waits until the shared folder named by "HOST" is reachable.
class Network_Wait : public QDialog
{
    Q_OBJECT
public:
    // The bar moves one step every `stepMs`.
    Network_Wait(const QString &installationFolder, int stepMs, QWidget *parent = nullptr);
    int progress() const;

private:
    void tick();

    QString m_settings;
    QProgressBar *m_bar;
    QTimer m_timer;
    int m_stepMs;
    int m_counter = 10;
};

// "ポート番号": the ports of the notifier's mail servers.
class Mail_Port : public QDialog
{
    Q_OBJECT
public:
    explicit Mail_Port(const QString &installationFolder, QWidget *parent = nullptr);

private:
    void accept() override;

    QString m_settings;
    QLineEdit *m_smtp;
    QLineEdit *m_pop3;
};

// "呼出設定": the first-use notice.
class First_Info : public QDialog
{
    Q_OBJECT
public:
    explicit First_Info(const QString &installationFolder, QWidget *parent = nullptr);
};
