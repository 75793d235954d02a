// The FTP client against real servers on 127.0.0.1: vsftpd with TLS as web hosts set it up,
// and a plain server where TLS is required.
#include "FtpServer.h"
#include "LocalPorts.h"
#include "McWinFTP.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TLS vsftpd serving a temporary folder on a free local port, or is skipped
// where vsftpd cannot run.
class FtpTlsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!TlsFtpServerAvailable())
            GTEST_SKIP() << "vsftpd (run as root) is missing: run through scripts/test.sh";
        ASSERT_TRUE(StartTlsFtpServer(server, folder.path(), m_port)) << "vsftpd did not start";
    }
    void TearDown() override
    {
        // The trusted authority is cleared so one test's trust does not carry into the next.
        qunsetenv("SSL_CERT_FILE");
        server.terminate();
        server.waitForFinished(5000);
    }
    std::unique_ptr<McWinFTP> client()
    {
        // Every error goes into errors as "number/text", so a failed check can show them all.
        auto ftp = std::make_unique<McWinFTP>(
            [this](long number, const QString &text) { errors << QString::number(number) + '/' + text; });
        ftp->RemoteHost = "127.0.0.1";
        ftp->setInet_FtpPort(m_port);
        return ftp;
    }

    const int m_port = FreeLocalPort(); // the server's control port
    QTemporaryDir folder;
    QProcess server;
    QStringList errors;
};

TEST_F(FtpTlsTest, EveryUploadAndRenameOfASessionGoesThroughWhenDataMustResumeTheSession)
{
    // Only here is the server's own certificate trusted; the next test goes without it.
    qputenv("SSL_CERT_FILE", QFile::encodeName(folder.filePath("cert.pem")));
    const QString page = folder.filePath("page.htm");
    WriteBytes(page, "<html>queue</html>\r\n");
    const auto client = this->client();
    McWinFTP &ftp = *client;
    ftp.TlsRequired = true;
    ASSERT_TRUE(ftp.OpenSession()) << errors.join('\n').toStdString();
    ftp.setCurDir("pub");
    // Each upload opens a data connection; under TLS 1.3 vsftpd refused about half of them.
    for (int round = 0; round < 12; ++round) {
        const QString name = QStringLiteral("page%1").arg(round);
        // Upload under a .tmp name, then rename, twelve times over one session; each round needs a
        // data connection that resumes the TLS session.
        EXPECT_TRUE(ftp.PutFile(page, name + ".tmp", 2)) << round;
        EXPECT_TRUE(ftp.RenameFile(name + ".tmp", name + ".htm")) << round;
    }
    // The listing needs one more data connection after the uploads.
    EXPECT_TRUE(ftp.FindFile("*.*"));
    ftp.CloseSession();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // All twelve renamed pages must be in the served folder.
    EXPECT_EQ(QDir(folder.filePath("root/pub")).entryList({"*.htm"}).size(), 12);
}

TEST_F(FtpTlsTest, AnUntrustedCertificateIsNamedNotTheServersLastReply)
{
    const auto ftp = client(); // the test's own authority is not trusted here
    EXPECT_FALSE(ftp->OpenSession());
    // One failure, one report: the certificate error is not followed by a second error.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("12045/サーバーの証明書を確認できませんでした: "))
        << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains("234")) << errors[0].toStdString(); // "234 Proceed with negotiation."
}

TEST(FtpPlainServerTest, ALoginThatMustGoThroughTlsIsNotSentToAServerWithoutIt)
{
    if (!FtpServerAvailable())
        GTEST_SKIP() << "pyftpdlib is missing: run through scripts/test.sh";
    QTemporaryDir root;
    QProcess server;
    int port = 0;
    ASSERT_TRUE(StartFtpServer(server, root.path(), port, "shop", "secret"));
    // Against a server without TLS: with TLS required the session must fail before the login is
    // sent; without it the login must succeed.
    for (const bool required : {true, false}) {
        QStringList errors;
        McWinFTP ftp(
            [&](long number, const QString &text) { errors << QString::number(number) + '/' + text; });
        ftp.RemoteHost = "127.0.0.1";
        ftp.setInet_FtpPort(port);
        ftp.User = "shop";
        ftp.Password = "secret";
        ftp.TlsRequired = required;
        EXPECT_EQ(ftp.OpenSession(), !required) << errors.join('\n').toStdString();
        if (required) {
            ASSERT_EQ(errors.size(), 1);
            // 12157 names the missing TLS rather than a login failure.
            EXPECT_TRUE(errors[0].startsWith("12157/サーバーが暗号化(TLS)に対応していない"))
                << errors[0].toStdString();
        }
    }
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
