// SIGTERM as a close request: the settings are saved as by Exit, also when a message
// box is open at that moment; and the real program saves on SIGTERM and SIGINT.
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "support/main_window_support.h"
#include "ui/main/close_signals.h"
#include "ui/main/frm_main.h"

namespace {

class CloseSignalsTest : public MainWindowTest {};

// True once the process has a handler for the signal (its start-up got that far).
bool catches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    }
    return false;
}

TEST_F(CloseSignalsTest, TermDismissesAnOpenMessageBoxThenClosesAndSaves) {
    auto w = start();
    CloseSignals_Watch(w.get(), [&w] { w->requestClose(); });
    QTimer::singleShot(20, [] { std::raise(SIGTERM); });
    QMessageBox box(QMessageBox::Question, QStringLiteral("KORBEL"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No, w.get());
    box.exec();  // returns once the signal has dismissed it
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
    EXPECT_FALSE(storeValue(QStringLiteral("Main_Width")).isEmpty());
    EXPECT_FALSE(storeValue(QStringLiteral("OldDir_In")).isEmpty());
}

TEST_F(CloseSignalsTest, TheProgramSavesOnTermAndInt) {
    const QString program = QStringLiteral(VELMORA_BIN_DIR "/velmora");
    if (!QFile::exists(program))
        GTEST_SKIP() << "velmora is not built in " VELMORA_BIN_DIR;
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QFile::remove(platformDir() + QStringLiteral("/KORBEL.INI"));
        QProcess velmora;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), host(QStringLiteral("config")));
        velmora.setProcessEnvironment(env);
        velmora.start(program, {});
        ASSERT_TRUE(velmora.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return catches(velmora.processId(), sig); }, 10000));
        ::kill(static_cast<pid_t>(velmora.processId()), sig);
        ASSERT_TRUE(velmora.waitForFinished(10000));
        EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(velmora.exitCode(), 0);
        // The store is written only by the close sequence.
        EXPECT_EQ(storeValue(QStringLiteral("Main_WindowState")), QStringLiteral("0"));
        EXPECT_EQ(storeValue(QStringLiteral("Font_Name")), QStringLiteral("ＭＳ 明朝"));
    }
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
